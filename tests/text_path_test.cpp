// The canvas draws shaded text without SDL_ttf's per-text surfaces; what lands on the surface
// must be what SDL_ttf's own shaded rendering blitted there would be, pixel for pixel.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "art.h"
#include "platform/canvas.h"
#include "platform/dx_draw.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using platform::TColor;

// Also the row length by which ExpectSame turns a pixel index back into x and y.
constexpr int SurfaceWidth = 200;
constexpr int SurfaceHeight = 60;

// TColor keeps red in its lowest byte: 0x3366CC becomes red 0xCC, green 0x66, blue 0x33. Alpha is
// fixed at opaque.
SDL_Color ToSdl(TColor color) {
  return SDL_Color{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                   static_cast<Uint8>((color >> 16) & 0xFF), 255};
}

// A background that differs at every pixel, so a box one pixel too large or too small shows.
void PaintBackground(SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    // Rows are stepped in bytes by the pitch, which may be larger than four times the width.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // Neighbours differ by 37 across and 101 down. The largest value on a 200 by 60 surface is
      // 199 * 37 + 59 * 101 = 13322, so the mask cuts nothing off there and the top byte stays
      // zero.
      row[x] = static_cast<std::uint32_t>((x * 37 + y * 101) & 0xFFFFFF);
    }
  }
}

// SDL_ttf's own rendering of the same text with the same face, as the canvas drew it before.
class Reference {
 public:
  // The font reads from the face's bytes without copying them, so they must outlive this object.
  // The argument 1 hands the stream over to SDL_ttf, which closes it with the font.
  Reference(std::span<const std::byte> face, int size) {
    EXPECT_EQ(TTF_Init(), 0);
    SDL_RWops* bytes = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
    font_ = TTF_OpenFontDPIRW(bytes, 1, size, 96, 96);
    EXPECT_NE(font_, nullptr) << TTF_GetError();
  }
  // The font must be closed before TTF_Quit. SDL_ttf counts its initialisations, so this call only
  // balances the one in the constructor and leaves other users of the library running.
  ~Reference() {
    if (font_) TTF_CloseFont(font_);
    TTF_Quit();
  }
  // A copy would close the same font twice and call TTF_Quit once too often.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void SetStyle(int style) { TTF_SetFontStyle(font_, style); }

  void Draw(SDL_Surface* target, int x, int y, const std::string& text, TColor fore,
            TColor back) {
    SDL_Surface* rendered = TTF_RenderUTF8_Shaded(font_, text.c_str(), ToSdl(fore), ToSdl(back));
    // SDL_ttf gives no surface for text of zero width, such as "". The target then keeps its
    // background, and the canvas is expected to leave its own untouched as well.
    if (!rendered) return;
    SDL_Rect place{x, y, rendered->w, rendered->h};
    // The blit clips to the target, which is what makes negative and overhanging positions usable
    // as a reference.
    SDL_BlitSurface(rendered, nullptr, target, &place);
    SDL_FreeSurface(rendered);
  }

  platform::TSize Size(const std::string& text) {
    platform::TSize size;
    EXPECT_EQ(TTF_SizeUTF8(font_, text.c_str(), &size.cx, &size.cy), 0);
    return size;
  }

 private:
  TTF_Font* font_ = nullptr;
};

// Scans row by row and returns y * width + x of the first mismatch, or -1 when all pixels agree.
// On a surface 200 wide, a mismatch at (3, 2) gives 403.
int FirstDifference(const platform::TDirectDrawSurface& drawn, SDL_Surface* expected) {
  for (int y = 0; y < expected->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(expected->pixels) + y * expected->pitch);
    for (int x = 0; x < expected->w; ++x) {
      // The top byte of an XRGB pixel carries no colour, so it is masked off before comparing.
      if (drawn.Pixel(x, y) != (row[x] & 0xFFFFFF)) return y * expected->w + x;
    }
  }
  return -1;
}

struct TextCase {
  std::string text;
  int x, y;
};

// The overlay's own lines and what they can become, texts with kerned pairs and marks, and
// places that clip the box at every edge.
const std::vector<TextCase>& Cases() {
  // Negative positions cut the box at the left and top, while SurfaceWidth - 3 leaves three
  // columns for it and SurfaceHeight - 2 two rows. The text with an embedded NUL is built with its
  // length, 10, because the plain constructor would stop at the NUL. The stray bytes 0xC3 and 0xFF
  // are invalid UTF-8, which both renderers must treat alike.
  static const std::vector<TextCase> cases = {
      {"Bloco: 255.0", 0, 0},
      {"Pos: 75.75 Mod: -7.16", 0, 16},
      {"Bloqueado", 0, 32},
      {"Bloco: 3.2", 0, 0},
      {"Pos: 1.1 Mod: 0.16", 0, 16},
      {"Pos: 20.20 Mod: -19.-14", 3, 5},
      {"Pos: 0.0 Mod: 0.0", 0, 16},
      {"0123456789", 10, 20},
      {"9876543210 .:-", 1, 1},
      {"X", 0, 0},
      {"AVAWAT To Ty Yo LT P. F, r. y.", 2, 30},
      {"affinity office flow", 5, 10},
      {"fj jj // \\\\ y, T, _j gj Wj Yj ff", 1, 12},
      {"Ação é já, über naïve", 0, 40},
      {"  leading and trailing  ", 4, 4},
      {" ", 0, 0},
      {"Bloco: 255.0", -7, -5},
      {"Pos: 75.75 Mod: -7.16", 120, 50},
      {"Bloqueado", SurfaceWidth - 3, 10},
      {"Bloqueado", 10, SurfaceHeight - 2},
      {"Bloqueado", -300, 0},
      {std::string("cut\0hidden", 10), 0, 0},
      {"bad \xC3 byte \xFF here", 0, 20},
      {"", 0, 0},
  };
  return cases;
}

// Holds two surfaces of the same size: the canvas under test draws on one, Reference on the other.
// A test first sets font and colours with Canvas, builds a Reference to match, then passes both to
// ExpectSame for each case.
class TextPathTest : public testing::Test {
 protected:
  void SetUp() override {
    HeadlessApplication();
    drawn_.Recreate(SurfaceWidth, SurfaceHeight);
    // The 32-bit format lets PaintBackground and FirstDifference address each pixel as one
    // std::uint32_t.
    expected_ = SDL_CreateRGBSurfaceWithFormat(0, SurfaceWidth, SurfaceHeight, 32,
                                               SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(expected_, nullptr);
  }
  // SDL_FreeSurface accepts null, so this also holds after a SetUp that failed to create the
  // surface.
  void TearDown() override { SDL_FreeSurface(expected_); }

  // The canvas belongs to drawn_ and keeps these settings until the next call. Only the bold face
  // is supplied, so the styles passed in all include fsBold.
  platform::TCanvas& Canvas(int size, platform::TFontStyles style, TColor fore, TColor back) {
    platform::TCanvas& canvas = drawn_.Canvas();
    canvas.Font.Faces.Bold = art::OverlayFontBold();
    canvas.Font.Style = style;
    canvas.Font.Size = size;
    canvas.Font.Color = fore;
    canvas.Brush.Color = back;
    // A solid brush fills the text box with the back colour, as shaded rendering does.
    canvas.Brush.Style = platform::TBrushStyle::bsSolid;
    return canvas;
  }

  void ExpectSame(platform::TCanvas& canvas, Reference& reference, const TextCase& c,
                  TColor fore, TColor back) {
    // Both surfaces are repainted for each case, so no earlier text can hide or cause a
    // difference.
    PaintBackground(drawn_.Handle());
    PaintBackground(expected_);
    canvas.TextOut(c.x, c.y, c.text);
    // The reference text ends at the first NUL, so "cut\0hidden" is expected to look like "cut".
    // The canvas receives the whole string and has to stop there by itself.
    reference.Draw(expected_, c.x, c.y, std::string(c.text.c_str()), fore, back);
    const int difference = FirstDifference(drawn_, expected_);
    EXPECT_EQ(difference, -1) << "first differing pixel at (" << difference % SurfaceWidth
                              << ", " << difference / SurfaceWidth << ")";
  }

  platform::TDirectDrawSurface drawn_;
  SDL_Surface* expected_ = nullptr;
};

TEST_F(TextPathTest, OverlayTextIsDrawnExactlyAsSdlTtfShadesIt) {
  platform::TCanvas& canvas = Canvas(10, platform::fsBold, platform::clRed, platform::clWhite);
  Reference reference(art::OverlayFontBold(), 10);
  // Twice over: the first pass fills the glyph store, the second draws from it.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << " \"" << c.text << "\" at " << c.x
                                      << "," << c.y);
      ExpectSame(canvas, reference, c, platform::clRed, platform::clWhite);
    }
  }
}

TEST_F(TextPathTest, OtherSizesAndColoursAreDrawnExactlyAsSdlTtfShadesThem) {
  // 0x3366CC and 0x102030 have three different channels, so swapping red and blue would show; the
  // other colours here read the same either way round.
  const struct {
    int size;
    TColor fore, back;
  } fonts[] = {{8, platform::clBlack, platform::clWhite},
               {12, 0x3366CC, 0x102030},
               {24, platform::clWhite, platform::clBlack},
               {10, 0x00FF00, 0xFF00FF}};
  for (const auto& f : fonts) {
    platform::TCanvas& canvas = Canvas(f.size, platform::fsBold, f.fore, f.back);
    // The point size is fixed when the font is opened, so each row needs its own Reference.
    Reference reference(art::OverlayFontBold(), f.size);
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << "size " << f.size << " colours " << f.fore << "/"
                                      << f.back << " \"" << c.text << "\" at " << c.x << ","
                                      << c.y);
      ExpectSame(canvas, reference, c, f.fore, f.back);
    }
  }
}

// Styles the renderer draws itself (a slanted or underlined face) are SDL_ttf's throughout.
TEST_F(TextPathTest, StylesTheRendererAddsAreDrawnExactlyAsSdlTtfShadesThem) {
  // ttfStyle leaves bold out because the face itself is already bold; TTF_STYLE_BOLD would thicken
  // it a second time.
  const struct {
    platform::TFontStyles style;
    int ttfStyle;
  } styles[] = {{platform::fsBold | platform::fsItalic, TTF_STYLE_ITALIC},
                {platform::fsBold | platform::fsUnderline, TTF_STYLE_UNDERLINE},
                {platform::fsBold | platform::fsStrikeOut, TTF_STYLE_STRIKETHROUGH}};
  for (const auto& s : styles) {
    platform::TCanvas& canvas = Canvas(10, s.style, platform::clRed, platform::clWhite);
    Reference reference(art::OverlayFontBold(), 10);
    reference.SetStyle(s.ttfStyle);
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << "style " << int{s.style} << " \"" << c.text << "\"");
      ExpectSame(canvas, reference, c, platform::clRed, platform::clWhite);
    }
  }
}

TEST_F(TextPathTest, TextExtentIsSdlTtfsSize) {
  const int sizes[] = {10, 8, 24};
  for (const int size : sizes) {
    platform::TCanvas& canvas = Canvas(size, platform::fsBold, platform::clRed, platform::clWhite);
    Reference reference(art::OverlayFontBold(), size);
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << "size " << size << " \"" << c.text << "\"");
      const platform::TSize expected = reference.Size(std::string(c.text.c_str()));
      // Asked twice, so an answer that changes once the text has been measured would show.
      for (int pass = 0; pass < 2; ++pass) {
        const platform::TSize extent = canvas.TextExtent(c.text);
        EXPECT_EQ(extent.cx, expected.cx);
        EXPECT_EQ(extent.cy, expected.cy);
      }
    }
  }
}

// The overlay's text box for "X" is 16 pixels high at 10 points and 96 dots per inch.
TEST_F(TextPathTest, TheOverlayFontIsSixteenPixelsHigh) {
  platform::TCanvas& canvas = Canvas(10, platform::fsBold, platform::clRed, platform::clWhite);
  // A literal is used instead of a Reference, so a change of face that moved both renderers
  // together would still be noticed.
  EXPECT_EQ(canvas.TextHeight("X"), 16);
}

}  // namespace
}  // namespace kelmoran_test
