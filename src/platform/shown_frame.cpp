#include "shown_frame.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// Whether the window's surface holds the frame's pixels at place; bytes past a row's width only
// pad it to the pitch and are never shown.
bool Holds(const SDL_Surface& window, const SDL_Surface& frame, const SDL_Rect& place) {
  if (window.format->format != frame.format->format || place.x < 0 || place.y < 0 ||
      place.x + frame.w > window.w || place.y + frame.h > window.h) {
    return false;
  }
  const std::size_t pixel = frame.format->BytesPerPixel;
  const auto* shown = static_cast<const unsigned char*>(window.pixels) +
                      static_cast<std::ptrdiff_t>(place.y) * window.pitch + place.x * pixel;
  const auto* drawn = static_cast<const unsigned char*>(frame.pixels);
  for (int y = 0; y < frame.h; ++y, shown += window.pitch, drawn += frame.pitch) {
    if (std::memcmp(shown, drawn, static_cast<std::size_t>(frame.w) * pixel) != 0) return false;
  }
  return true;
}

}  // namespace

bool ShownFrame::Record(const SDL_Surface& frame, const SDL_Surface& window,
                         const SDL_Rect& place) {
  const bool same = recorded_ && &window == window_ && window.w == windowWidth_ &&
                    window.h == windowHeight_ && !SDL_MUSTLOCK(&window) &&
                    Holds(window, frame, place);
  recorded_ = true;
  window_ = &window;
  windowWidth_ = window.w;
  windowHeight_ = window.h;
  return !same;
}

void ShownFrame::Forget() { recorded_ = false; }

}  // namespace platform
