#pragma once

#include <vector>

struct SDL_Surface;
struct SDL_Rect;

namespace platform {

// Whether a window already shows a frame, so that a frame just like the last one need not be
// shown again: showing costs far more than comparing, as the display server copies every pixel.
// The window's surface still holds the pixels it last showed, so they are compared there.
class ShownFrame {
 public:
  // True when the frame is to be shown at place in the window's surface: its pixels differ
  // from those there, or the window has lost its picture since (Forget, another surface or
  // one of another size). The frame then counts as shown.
  bool Record(const SDL_Surface& frame, const SDL_Surface& window, const SDL_Rect& place);
  // The next frame is shown, whatever it holds: the window no longer shows the last one.
  void Forget();

 private:
  // Whether the window's surface holds the frame's pixels at place.
  bool Holds(const SDL_Surface& window, const SDL_Surface& frame, const SDL_Rect& place);

  std::vector<unsigned char> converted_;  // the frame in the window's format, when that differs
  bool recorded_ = false;
  const SDL_Surface* window_ = nullptr;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
};

}  // namespace platform
