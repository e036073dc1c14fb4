#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace platform {

// The pixels last shown in a window, so that a frame just like them need not be shown again.
class TShownFrame {
 public:
  // True when the surface's pixels, size or format, or the size of the window it goes to,
  // differ from those recorded, which they then replace. A window that changed size has lost
  // what it showed.
  bool Record(const SDL_Surface& surface, int windowWidth, int windowHeight);
  // The next frame counts as new, whatever it holds: the window no longer shows the last one.
  void Forget();

 private:
  bool recorded_ = false;
  int width_ = 0;
  int height_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  std::uint32_t format_ = 0;
  std::vector<unsigned char> pixels_;
};

}  // namespace platform
