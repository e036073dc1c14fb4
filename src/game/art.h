#pragma once

#include <cstddef>
#include <span>

#include "platform/bitmap_font.h"

// The pictures and the overlay font, built into the executable.
namespace art {

std::span<const std::byte> GramaBmp();
std::span<const std::byte> DesertoBmp();
std::span<const std::byte> HeroiBmp();
std::span<const std::byte> NpcBmp();
std::span<const std::byte> TreeBmp();
// DejaVu Sans Bold at 10 points and 96 pixels per inch, rasterized ahead of time
// (src/game/overlay_face.cpp, made by kelmoran-bake-font).
extern const platform::TBitmapFace OverlayFaceBold10;
std::span<const platform::TBitmapFace> OverlayFaces();
std::span<const std::byte> WindowIconBmp();

}  // namespace art
