#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;

namespace platform {

// Whether a window already shows a frame, so that a frame just like the last one need not be
// shown again: showing costs far more than comparing, as the display server copies every pixel.
// A window of the frame's format still holds the pixels it last showed, so they are compared
// there; for a window of another format (the browser's) the frame last shown is kept as drawn.
class ShownFrame {
 public:
  // True when the frame is to be shown at place in the window's surface: its pixels differ
  // from those shown there, or the window has lost its picture since (Forget, another surface
  // or one of another size). The frame then counts as shown. A frame of the same picture
  // number as the last has the same pixels, which are then not compared.
  bool Record(const SDL_Surface& frame, std::uint64_t picture, const SDL_Surface& window,
              const SDL_Rect& place);
  // The next frame is shown, whatever it holds: the window no longer shows the last one.
  void Forget();

 private:
  // Whether the window shows the frame's pixels at place.
  bool Shows(const SDL_Surface& window, const SDL_Surface& frame, const SDL_Rect& place) const;
  void Keep(const SDL_Surface& frame, const SDL_Rect& place);

  // The frame last shown in a window of another format, its rows packed, and where it went.
  std::vector<unsigned char> kept_;
  int keptX_ = 0, keptY_ = 0, keptWidth_ = 0, keptHeight_ = 0;
  bool recorded_ = false;
  std::uint64_t picture_ = 0;
  int placeX_ = 0, placeY_ = 0;
  const SDL_Surface* window_ = nullptr;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
};

}  // namespace platform
