#include "shown_frame.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace platform {

bool TShownFrame::Record(const SDL_Surface& surface, int windowWidth, int windowHeight) {
  const auto rowBytes = static_cast<std::size_t>(surface.w) * surface.format->BytesPerPixel;
  const auto* pixels = static_cast<const unsigned char*>(surface.pixels);
  const auto row = [&](int y) { return pixels + static_cast<std::size_t>(y) * surface.pitch; };
  const auto recordedRow = [&](int y) {
    return pixels_.data() + static_cast<std::size_t>(y) * rowBytes;
  };
  // Bytes past a row's width only pad it to the pitch and are never shown.
  bool same = recorded_ && surface.w == width_ && surface.h == height_ &&
              surface.format->format == format_ && windowWidth == windowWidth_ &&
              windowHeight == windowHeight_;
  for (int y = 0; same && y < surface.h; ++y) {
    same = std::memcmp(row(y), recordedRow(y), rowBytes) == 0;
  }
  if (same) return false;
  recorded_ = true;
  width_ = surface.w;
  height_ = surface.h;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  format_ = surface.format->format;
  pixels_.resize(rowBytes * static_cast<std::size_t>(surface.h));
  for (int y = 0; y < surface.h; ++y) std::memcpy(recordedRow(y), row(y), rowBytes);
  return true;
}

void TShownFrame::Forget() { recorded_ = false; }

}  // namespace platform
