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
  if (a.shown == 0) return true;
  for (int y = 0; y < height; ++y, a.first += a.pitch, b.first += b.pitch) {
    if (std::memcmp(a.first, b.first, a.shown) != 0) return false;
  }
  return true;
}

std::size_t RowBytes(const SDL_Surface& frame) {
  return static_cast<std::size_t>(frame.w) * static_cast<std::size_t>(frame.format->BytesPerPixel);
}

Rows RowsOf(const SDL_Surface& frame) {
  return {static_cast<const unsigned char*>(frame.pixels), frame.pitch, RowBytes(frame)};
}

}  // namespace

bool ShownFrame::Shows(const SDL_Surface& window, const SDL_Surface& frame,
                       const SDL_Rect& place) const {
  if (place.x < 0 || place.y < 0 || place.x + frame.w > window.w || place.y + frame.h > window.h) {
    return false;
  }
  if (window.format->format == frame.format->format) {
    const int pixel = window.format->BytesPerPixel;
    const Rows shown{static_cast<const unsigned char*>(window.pixels) +
                         static_cast<std::ptrdiff_t>(place.y) * window.pitch + place.x * pixel,
                     window.pitch, RowBytes(frame)};
    return SameRows(shown, RowsOf(frame), frame.h);
  }
  // Converting each frame to the window's format to compare it there would cost more than all
  // the rest of a tick in the browser.
  const std::size_t rowBytes = RowBytes(frame);
  return place.x == keptX_ && place.y == keptY_ && frame.w == keptWidth_ &&
         frame.h == keptHeight_ &&
         SameRows({kept_.data(), static_cast<int>(rowBytes), rowBytes}, RowsOf(frame), frame.h);
}

void ShownFrame::Keep(const SDL_Surface& frame, const SDL_Rect& place) {
  const std::size_t rowBytes = RowBytes(frame);
  kept_.resize(rowBytes * static_cast<std::size_t>(frame.h > 0 ? frame.h : 0));
  const auto* row = static_cast<const unsigned char*>(frame.pixels);
  for (int y = 0; rowBytes > 0 && y < frame.h; ++y, row += frame.pitch) {
    std::memcpy(kept_.data() + static_cast<std::size_t>(y) * rowBytes, row, rowBytes);
  }
  keptX_ = place.x, keptY_ = place.y, keptWidth_ = frame.w, keptHeight_ = frame.h;
}

bool ShownFrame::Record(const SDL_Surface& frame, std::uint64_t picture,
                        const SDL_Surface& window, const SDL_Rect& place) {
  const bool samePicture = picture == picture_ && place.x == placeX_ && place.y == placeY_;
  const bool same = recorded_ && &window == window_ && window.w == windowWidth_ &&
                    window.h == windowHeight_ &&
                    (samePicture || (!SDL_MUSTLOCK(&window) && Shows(window, frame, place)));
  if (!same && window.format->format != frame.format->format) Keep(frame, place);
  recorded_ = true;
  picture_ = picture;
  placeX_ = place.x, placeY_ = place.y;
  window_ = &window;
  windowWidth_ = window.w;
  windowHeight_ = window.h;
  return !same;
}

void ShownFrame::Forget() { recorded_ = false; }

}  // namespace platform
