#pragma once

#include <cstdint>
#include <span>

namespace platform {

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

// One character as the TrueType renderer drew it.
struct TBitmapGlyph {
  char32_t CodePoint = 0;
  std::int32_t Advance = 0;  // pen advance in 1/64 pixel
  // The box as the renderer measures it, from the pen on the baseline.
  std::int16_t BoxLeft = 0;
  std::int16_t BoxWidth = 0;
  std::int16_t BoxTop = 0;
  std::int16_t BoxRows = 0;
  // Inked pixels from the pen on the line's top row: Width x Height bytes from Coverage on.
  std::int16_t Left = 0;
  std::int16_t Top = 0;
  std::int16_t Width = 0;
  std::int16_t Height = 0;
  std::uint32_t Coverage = 0;
};

// A typeface at one size and style, rasterized ahead of time so that text needs no font renderer
// at run time. Text lays out by advances alone (the baker refuses a face whose pairs would shape
// otherwise); a character the face lacks is drawn as Missing.
struct TBitmapFace {
  int Size = 0;  // points
  int PixelsPerInch = 0;
  TFontStyles Style = 0;  // fsBold and fsItalic only
  int Ascent = 0;
  int Height = 0;
  TBitmapGlyph Missing;
  std::span<const TBitmapGlyph> Glyphs;  // ascending by CodePoint
  std::span<const std::uint8_t> Coverage;
};

}  // namespace platform
