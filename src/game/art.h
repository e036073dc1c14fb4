#pragma once

#include <cstddef>
#include <span>

// The pictures and the overlay font, built into the executable.
namespace art {

std::span<const std::byte> GramaBmp();
std::span<const std::byte> DesertoBmp();
std::span<const std::byte> HeroiBmp();
std::span<const std::byte> NpcBmp();
std::span<const std::byte> TreeBmp();
std::span<const std::byte> OverlayFontBold();
std::span<const std::byte> WindowIconBmp();

}  // namespace art
