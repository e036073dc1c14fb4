#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "object.h"

struct SDL_Surface;

namespace platform {

// Colours as 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

// The TrueType files a font draws with, as bytes held by the program. A style without a face
// of its own is drawn from the regular face, emboldened or slanted by the renderer.
struct TFontFaces {
  std::span<const std::byte> Regular;
  std::span<const std::byte> Bold;
};

class TFont {
 public:
  TColor Color = clBlack;
  TFontStyles Style = 0;
  int Size = 8;  // points
  int PixelsPerInch = 96;
  TFontFaces Faces;
};

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TSize {
  int cx = 0;
  int cy = 0;
};

class TDirectDrawSurface;

// Text on a drawing surface. With a solid brush each text is drawn on an opaque box of its
// own extent in the brush colour.
class TCanvas {
 public:
  explicit TCanvas(TDirectDrawSurface& surface);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;
  TBrush Brush;

  TSize TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  void TextOut(int x, int y, std::string_view text);
  // Hands the surface back for showing; drawing through the canvas may go on afterwards.
  void Release() {}

 private:
  class TTextRenderer;
  TTextRenderer& Renderer();

  TDirectDrawSurface& surface_;
  std::unique_ptr<TTextRenderer> renderer_;
};

}  // namespace platform
