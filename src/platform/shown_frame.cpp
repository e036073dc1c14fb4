/*
 * Remembers what was last put in a window, so that a frame which would change nothing can be
 * recognised. Record compares the new frame with that memory through Shows, updates it and returns
 * true when the frame differs. The window's own pixels serve as the memory where the formats
 * match, and a packed copy in kept_ where they do not.
 */
#include "shown_frame.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// Bytes past a row's shown pixels only pad it to the pitch, and are not compared.
bool SameRows(const unsigned char* a, int pitchA, const unsigned char* b, int pitchB,
              std::size_t rowBytes, int rows) {
  // No bytes means equal, and keeps memcmp away from pointers that may be null.
  if (rowBytes == 0) return true;
  for (int y = 0; y < rows; ++y, a += pitchA, b += pitchB) {
    if (std::memcmp(a, b, rowBytes) != 0) return false;
  }
  return true;
}

}  // namespace

bool ShownFrame::Shows(const SDL_Surface& frame, const SDL_Surface& window,
                       const SDL_Rect& place) const {
  const int pixelBytes = frame.format->BytesPerPixel;
  const std::size_t rowBytes = static_cast<std::size_t>(frame.w) * pixelBytes;
  const auto* rows = static_cast<const unsigned char*>(frame.pixels);
  if (window.format->format != frame.format->format) {
    // Nothing is kept while the window has the frame's format, and a surface may reuse an address.
    return kept_.size() == rowBytes * static_cast<std::size_t>(frame.h) &&
           SameRows(kept_.data(), static_cast<int>(rowBytes), rows, frame.pitch, rowBytes, frame.h);
  }
  // A frame partly outside the window cannot be compared in full, and a surface that needs locking
  // has no pixels to read here; both count as not shown.
  if (place.x < 0 || place.y < 0 || place.x + frame.w > window.w || place.y + frame.h > window.h ||
      SDL_MUSTLOCK(&window)) {
    return false;
  }
  // At place (2, 3) with a pitch of 2560 and 4-byte pixels, the offset is 7680 + 8 = 7688.
  const auto* shown = static_cast<const unsigned char*>(window.pixels) +
                      static_cast<std::ptrdiff_t>(place.y) * window.pitch + place.x * pixelBytes;
  return SameRows(shown, window.pitch, rows, frame.pitch, rowBytes, frame.h);
}

bool ShownFrame::Record(const SDL_Surface& frame, std::uint64_t picture,
                        const SDL_Surface& window, const SDL_Rect& place) {
  const bool samePlace = recorded_ && &window == window_ && window.w == windowWidth_ &&
                         window.h == windowHeight_ && place.x == placeX_ && place.y == placeY_ &&
                         frame.w == placeWidth_ && frame.h == placeHeight_;
  // An equal picture number settles it without reading pixels; a new number may still bring
  // identical ones.
  const bool same = samePlace && (picture == picture_ || Shows(frame, window, place));
  if (!same && window.format->format == frame.format->format) kept_.clear();
  if (!same && window.format->format != frame.format->format) {
    const std::size_t rowBytes = static_cast<std::size_t>(frame.w) * frame.format->BytesPerPixel;
    // Rows are stored without padding: 100 pixels of 4 bytes take 400 here even if the frame's
    // pitch is 416.
    kept_.resize(rowBytes * static_cast<std::size_t>(frame.h));
    const auto* row = static_cast<const unsigned char*>(frame.pixels);
    for (int y = 0; rowBytes > 0 && y < frame.h; ++y, row += frame.pitch) {
      std::memcpy(kept_.data() + static_cast<std::size_t>(y) * rowBytes, row, rowBytes);
    }
  }
  recorded_ = true;
  // Stored even for an unchanged frame, so the same number next time skips the comparison.
  picture_ = picture;
  window_ = &window;
  windowWidth_ = window.w, windowHeight_ = window.h;
  placeX_ = place.x, placeY_ = place.y, placeWidth_ = frame.w, placeHeight_ = frame.h;
  return !same;
}

}  // namespace platform
