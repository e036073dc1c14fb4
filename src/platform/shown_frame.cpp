#include "shown_frame.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// Rows of pixels: where the first starts, the bytes from one row to the next, and the bytes a
// row shows; bytes past them only pad a row to the pitch and are never shown.
struct Rows {
  const unsigned char* first;
  int pitch;
  std::size_t shown;
};

bool SameRows(Rows a, Rows b, int height) {
  for (int y = 0; y < height; ++y, a.first += a.pitch, b.first += b.pitch) {
    if (std::memcmp(a.first, b.first, a.shown) != 0) return false;
  }
  return true;
}

}  // namespace

bool ShownFrame::Holds(const SDL_Surface& window, const SDL_Surface& frame, const SDL_Rect& place) {
  if (place.x < 0 || place.y < 0 || place.x + frame.w > window.w || place.y + frame.h > window.h) {
    return false;
  }
  const int pixel = window.format->BytesPerPixel;
  const std::size_t rowBytes = static_cast<std::size_t>(frame.w) * static_cast<std::size_t>(pixel);
  const Rows shown{static_cast<const unsigned char*>(window.pixels) +
                       static_cast<std::ptrdiff_t>(place.y) * window.pitch + place.x * pixel,
                   window.pitch, rowBytes};
  if (window.format->format == frame.format->format) {
    return SameRows(shown, {static_cast<const unsigned char*>(frame.pixels), frame.pitch, rowBytes},
                    frame.h);
  }
  // A window of another format (the browser's is one) holds the frame as the blit that showed
  // it converted it: the frame is converted the same way to be compared.
  if (rowBytes == 0 || frame.h <= 0) return true;
  converted_.resize(rowBytes * static_cast<std::size_t>(frame.h));
  const int pitch = static_cast<int>(rowBytes);
  if (SDL_ConvertPixels(frame.w, frame.h, frame.format->format, frame.pixels, frame.pitch,
                        window.format->format, converted_.data(), pitch) != 0) {
    return false;
  }
  return SameRows(shown, {converted_.data(), pitch, rowBytes}, frame.h);
}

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
