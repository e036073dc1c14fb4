#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "bitmap_font.h"
#include "object.h"

namespace platform {

// Colours as 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;

class TFont {
 public:
  TColor Color = clBlack;
  TFontStyles Style = 0;
  int Size = 8;  // points
  int PixelsPerInch = 96;
  // Text takes the face of its size, bold and italic; underline and strike-out are not drawn.
  std::span<const TBitmapFace> Faces;
};

class TBrush {
 public:
  TColor Color = clWhite;
};

struct TSize {
  int cx = 0;
  int cy = 0;
};

class TDirectDrawSurface;

// Each text on an opaque box of its own extent in the brush colour.
class TCanvas {
 public:
  explicit TCanvas(TDirectDrawSurface& surface) : surface_(surface) {}

  TFont Font;
  TBrush Brush;

  TSize TextExtent(std::string_view text);
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  void TextOut(int x, int y, std::string_view text);

  // Told of each text drawn, with the box it covers; the game sets none (tests watch through it).
  std::function<void(int x, int y, TSize size, std::string_view text)> OnTextOut;

 private:
  TDirectDrawSurface& surface_;
};

}  // namespace platform
