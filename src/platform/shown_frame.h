#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;

namespace platform {

// Whether a window already shows a frame, so that a frame just like the last is not shown again:
// the display server copies every pixel shown, which costs far more than comparing them.
class ShownFrame {
 public:
  // True when the frame is to be shown at place in the window's surface, and it then counts as
  // shown: its pixels differ from those shown there, or the window lost its picture since
  // (Forget, another surface, another size). Pixels are not compared for the picture number
  // last shown.
  bool Record(const SDL_Surface& frame, std::uint64_t picture, const SDL_Surface& window,
              const SDL_Rect& place);
  void Forget() { recorded_ = false; }

 private:
  bool Shows(const SDL_Surface& frame, const SDL_Surface& window, const SDL_Rect& place) const;

  bool recorded_ = false;
  std::uint64_t picture_ = 0;
  const SDL_Surface* window_ = nullptr;
  int windowWidth_ = 0, windowHeight_ = 0;
  int placeX_ = 0, placeY_ = 0, placeWidth_ = 0, placeHeight_ = 0;
  // A window of another format (the browser's) is not read back: converting every frame to
  // compare it there would cost more than the rest of a tick. The frame shown is kept instead.
  std::vector<unsigned char> kept_;
};

}  // namespace platform
