#include "canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "dx_draw.h"

namespace platform {

namespace {

SDL_Color ToSdl(TColor color) {
  return SDL_Color{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                   static_cast<Uint8>((color >> 16) & 0xFF), 255};
}

}  // namespace

// Opens the TrueType face the font asks for, and reopens it only when the font changes.
class TCanvas::TTextRenderer {
 public:
  TTextRenderer() {
    if (TTF_Init() != 0) throw EPlatformError(std::string("cannot start text: ") + TTF_GetError());
  }
  ~TTextRenderer() {
    if (font_) TTF_CloseFont(font_);
    TTF_Quit();
  }
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;

  TTF_Font* FontFor(const TFont& font) {
    const bool ownBold = (font.Style & fsBold) && !font.Faces.Bold.empty();
    const std::span<const std::byte> face =
        ownBold || font.Faces.Regular.empty() ? font.Faces.Bold : font.Faces.Regular;
    if (face.empty()) throw EPlatformError("the canvas font has no typeface");
    if (!font_ || face.data() != face_.data() || font.Size != size_ ||
        font.PixelsPerInch != pixelsPerInch_) {
      Open(face, font.Size, font.PixelsPerInch);
    }
    int style = TTF_STYLE_NORMAL;
    if ((font.Style & fsBold) && face.data() != font.Faces.Bold.data()) style |= TTF_STYLE_BOLD;
    if (font.Style & fsItalic) style |= TTF_STYLE_ITALIC;
    if (font.Style & fsUnderline) style |= TTF_STYLE_UNDERLINE;
    if (font.Style & fsStrikeOut) style |= TTF_STYLE_STRIKETHROUGH;
    if (TTF_GetFontStyle(font_) != style) TTF_SetFontStyle(font_, style);
    return font_;
  }

 private:
  void Open(std::span<const std::byte> face, int size, int pixelsPerInch) {
    SDL_RWops* bytes = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
    const auto dpi = static_cast<unsigned>(pixelsPerInch);
    TTF_Font* opened = bytes ? TTF_OpenFontDPIRW(bytes, 1, size, dpi, dpi) : nullptr;
    if (!opened) throw EPlatformError(std::string("cannot open the font: ") + TTF_GetError());
    if (font_) TTF_CloseFont(font_);
    font_ = opened;
    face_ = face;
    size_ = size;
    pixelsPerInch_ = pixelsPerInch;
  }

  TTF_Font* font_ = nullptr;
  std::span<const std::byte> face_;
  int size_ = 0;
  int pixelsPerInch_ = 0;
};

TCanvas::TCanvas(TDirectDrawSurface& surface) : surface_(surface) {}

TCanvas::~TCanvas() = default;

TCanvas::TTextRenderer& TCanvas::Renderer() {
  if (!renderer_) renderer_ = std::make_unique<TTextRenderer>();
  return *renderer_;
}

TSize TCanvas::TextExtent(std::string_view text) {
  TTF_Font* font = Renderer().FontFor(Font);
  const std::string copy(text);
  TSize size;
  if (TTF_SizeUTF8(font, copy.c_str(), &size.cx, &size.cy) != 0) return TSize{};
  return size;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty() || !surface_.Handle()) return;
  TTF_Font* font = Renderer().FontFor(Font);
  const std::string copy(text);
  SDL_Surface* rendered =
      Brush.Style == TBrushStyle::bsSolid
          ? TTF_RenderUTF8_Shaded(font, copy.c_str(), ToSdl(Font.Color), ToSdl(Brush.Color))
          : TTF_RenderUTF8_Blended(font, copy.c_str(), ToSdl(Font.Color));
  if (!rendered) return;
  SDL_Rect place{x, y, rendered->w, rendered->h};
  SDL_BlitSurface(rendered, nullptr, surface_.Handle(), &place);
  SDL_FreeSurface(rendered);
}

}  // namespace platform
