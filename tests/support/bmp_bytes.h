#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kelmoran_test {

// A picture whose every pixel has its own colour, never black: (x, y) -> 0x80xxyy.
inline std::uint32_t CodedPixel(int x, int y) {
  return 0x800000u | (static_cast<std::uint32_t>(x) << 8) | static_cast<std::uint32_t>(y);
}

// A picture keyed on black, the colour key, on a third of its pixels; the others coded.
inline std::uint32_t KeyedPixel(int x, int y) {
  return (x + 2 * y) % 3 == 0 ? 0 : CodedPixel(x, y) | 0x400000u;
}

// A 32-bit BMP file of the given size; colour(x, y) gives 0x00RRGGBB.
inline std::vector<std::byte> BmpBytes(int width, int height,
                                       const std::function<std::uint32_t(int, int)>& colour) {
  std::vector<std::byte> file;
  const auto put = [&file](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
  };
  const auto pixelBytes = static_cast<std::uint32_t>(width * height * 4);
  put('B' | ('M' << 8), 2);
  put(54 + pixelBytes, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(32, 2);
  put(0, 4);
  put(pixelBytes, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) put(colour(x, y) & 0xFFFFFF, 4);
  }
  return file;
}

}  // namespace kelmoran_test
