// The canvas draws text from faces rasterized ahead of time; what lands on the surface must be
// what SDL_ttf's own shaded rendering of the TrueType face, blitted there, would be, pixel for
// pixel.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "art.h"
#include "platform/canvas.h"
#include "platform/dx_draw.h"
#include "well_formed.h"
#include "font_baker.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using platform::TColor;

// The edge cases in Cases() are placed relative to these sizes, and ExpectSame divides by the
// width to turn a pixel index back into coordinates.
constexpr int SurfaceWidth = 240;
constexpr int SurfaceHeight = 60;

// TColor keeps red in its lowest byte and blue in its third, the reverse of the usual RGB
// notation: 0x3366CC becomes r = 0xCC, g = 0x66, b = 0x33. Alpha is fixed at opaque.
SDL_Color ToSdl(TColor color) {
  return SDL_Color{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                   static_cast<Uint8>((color >> 16) & 0xFF), 255};
}

// The TrueType file the game's face was rasterized from.
std::span<const std::byte> TrueTypeBytes() {
  // Read once and kept for the whole run: SDL_RWFromConstMem does not copy, so a Reference's font
  // goes on reading these bytes for as long as it is open.
  static const std::vector<char> bytes = [] {
    std::ifstream in(KELMORAN_FONT_FILE, std::ios::binary);
    return std::vector<char>{std::istreambuf_iterator<char>(in), {}};
  }();
  return std::as_bytes(std::span(bytes));
}

// Faces of other sizes, rasterized here as the build rasterizes the game's; each is kept for
// the whole run, as the canvas keeps pointing at the face it drew with.
std::span<const platform::TBitmapFace> BakedFaces(int size) {
  struct KeptFace {
    platform::BakedFace Baked;
    platform::TBitmapFace Face;
  };
  static std::map<int, KeptFace> kept;
  auto found = kept.find(size);
  if (found == kept.end()) {
    KeptFace made{platform::BakeFace(TrueTypeBytes(), size, 96, platform::fsBold,
                                  platform::LatinCharacters()),
               {}};
    found = kept.emplace(size, std::move(made)).first;
    // The face views the vectors inside Baked, so it is taken only once they have reached their
    // final place in the map. Map nodes do not move, so spans returned earlier stay valid when
    // another size is added.
    found->second.Face = found->second.Baked.Face();
  }
  return {&found->second.Face, 1};
}

// A background that differs at every pixel, so a box one pixel too large or too small shows.
void PaintBackground(SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    // Rows are found through the pitch, in bytes, because a surface may pad its rows beyond w * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // Neighbours differ by 37 across and 101 down: pixel (2, 1) gets 74 + 101 = 175. The mask
      // keeps the unused top byte zero.
      row[x] = static_cast<std::uint32_t>((x * 37 + y * 101) & 0xFFFFFF);
    }
  }
}

// SDL_ttf's own rendering of the same text from the TrueType face.
class Reference {
 public:
  Reference(std::span<const std::byte> face, int size) {
    EXPECT_EQ(TTF_Init(), 0);
    SDL_RWops* bytes = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
    // The 1 hands the stream to SDL_ttf, which closes it along with the font. The resolution of 96
    // has to match the one BakedFaces bakes at, or the sizes would not agree.
    font_ = TTF_OpenFontDPIRW(bytes, 1, size, 96, 96);
    EXPECT_NE(font_, nullptr) << TTF_GetError();
  }
  // The font is closed before TTF_Quit, while the library it depends on is still running. SDL_ttf
  // counts its starts, so each TTF_Init needs this one TTF_Quit; AFailedBakeLeavesSdlTtfStopped
  // asserts at its start that the count is back at zero.
  ~Reference() {
    if (font_) TTF_CloseFont(font_);
    TTF_Quit();
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void SetStyle(int style) { TTF_SetFontStyle(font_, style); }

  void Draw(SDL_Surface* target, int x, int y, const std::string& text, TColor fore, TColor back) {
    SDL_Surface* rendered = TTF_RenderUTF8_Shaded(font_, text.c_str(), ToSdl(fore), ToSdl(back));
    // SDL_ttf gives no surface for text of zero width, such as "". The background then stays as it
    // was, and the canvas is held to drawing nothing as well.
    if (!rendered) return;
    // The blit uses only x and y of this rectangle and clips to the target, so negative or
    // overhanging positions need no handling here.
    SDL_Rect place{x, y, rendered->w, rendered->h};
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

// Gives the index y * width + x of the first pixel that differs in row order, or -1 when the
// pictures agree. On a surface 240 wide, pixel (5, 2) gives 485, which ExpectSame turns back into
// 485 % 240 = 5 and 485 / 240 = 2.
int FirstDifference(const platform::TDirectDrawSurface& drawn, SDL_Surface* expected) {
  for (int y = 0; y < expected->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(expected->pixels) + y * expected->pitch);
    for (int x = 0; x < expected->w; ++x) {
      // The top byte of XRGB8888 carries no colour, so it is masked off before comparing.
      if (drawn.Pixel(x, y) != (row[x] & 0xFFFFFF)) return y * expected->w + x;
    }
  }
  return -1;
}

struct TextCase {
  std::string text;
  int x, y;
};

// The overlay's own lines and what they can become, pairs that fonts often kern, marks, and
// places that clip the box at every edge.
const std::vector<TextCase>& Cases() {
  // "Bloqueado" at SurfaceWidth - 3 leaves three columns of its box in view, and at SurfaceHeight
  // - 2 two rows. The explicit length of 10 keeps the null and the "hidden" after it in the
  // string, which a plain literal would lose.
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

// Holds two surfaces of equal size: drawn_ receives the canvas's text and expected_ SDL_ttf's.
// Canvas() sets the font and brush, then ExpectSame draws one case on both and compares them.
class TextPathTest : public testing::Test {
 protected:
  void SetUp() override {
    HeadlessApplication();
    drawn_.Recreate(SurfaceWidth, SurfaceHeight);
    // PaintBackground and FirstDifference read this surface as 32-bit words, so the format must
    // stay at four bytes a pixel.
    expected_ = SDL_CreateRGBSurfaceWithFormat(0, SurfaceWidth, SurfaceHeight, 32,
                                               SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(expected_, nullptr);
  }
  // SDL_FreeSurface does nothing on null, so this also holds when the assertion in SetUp has
  // failed.
  void TearDown() override { SDL_FreeSurface(expected_); }

  // The size must be one that the given faces hold, and the faces must be bold; otherwise drawing
  // and measuring throw, as AFontWithoutAFaceOfItsSizeOrStyleIsRefused shows. The colours are
  // independent of the faces.
  platform::TCanvas& Canvas(std::span<const platform::TBitmapFace> faces, int size, TColor fore,
                            TColor back) {
    platform::TCanvas& canvas = drawn_.Canvas();
    canvas.Font.Faces = faces;
    canvas.Font.Style = platform::fsBold;
    canvas.Font.Size = size;
    canvas.Font.Color = fore;
    canvas.Brush.Color = back;
    return canvas;
  }

  void ExpectSame(platform::TCanvas& canvas, Reference& reference, const TextCase& c, TColor fore,
                  TColor back) {
    // Both surfaces are repainted for every case, so nothing is left from the one before, and a
    // stray pixel outside the text box counts as a difference too.
    PaintBackground(drawn_.Picture());
    PaintBackground(expected_);
    canvas.TextOut(c.x, c.y, c.text);
    // The reference gets the text only up to its first null, while the canvas got the whole
    // string. "cut\0hidden" therefore matches only if the canvas stops at the null by itself.
    reference.Draw(expected_, c.x, c.y, std::string(c.text.c_str()), fore, back);
    const int difference = FirstDifference(drawn_, expected_);
    EXPECT_EQ(difference, -1) << "first differing pixel at (" << difference % SurfaceWidth << ", "
                              << difference / SurfaceWidth << ")";
  }

  platform::TDirectDrawSurface drawn_;
  SDL_Surface* expected_ = nullptr;
};

TEST_F(TextPathTest, OverlayTextIsDrawnExactlyAsSdlTtfShadesIt) {
  platform::TCanvas& canvas = Canvas(art::OverlayFaces(), 10, platform::clRed, platform::clWhite);
  Reference reference(TrueTypeBytes(), 10);
  // The second pass repeats every case on the same canvas, so a result that depended on what was
  // drawn earlier would show up.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message()
                   << "pass " << pass << " \"" << c.text << "\" at " << c.x << "," << c.y);
      ExpectSame(canvas, reference, c, platform::clRed, platform::clWhite);
    }
  }
}

TEST_F(TextPathTest, OtherSizesAndColoursAreDrawnExactlyAsSdlTtfShadesThem) {
  const struct {
    int size;
    // The last pair are complements in each channel: from back to fore, red climbs from 0x01 to
    // 0xFE, blue falls from 0xFE to 0x01 and green moves a single step, from 0x7F to 0x80.
    // Rounding in the blend is thus tested in both directions.
    TColor fore, back;
  } fonts[] = {{8, platform::clBlack, platform::clWhite},
               {12, 0x3366CC, 0x102030},
               {24, platform::clWhite, platform::clBlack},
               {10, 0x00FF00, 0xFF00FF},
               {10, 0x0180FE, 0xFE7F01}};
  for (const auto& f : fonts) {
    platform::TCanvas& canvas = Canvas(BakedFaces(f.size), f.size, f.fore, f.back);
    Reference reference(TrueTypeBytes(), f.size);
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << "size " << f.size << " colours " << f.fore << "/" << f.back
                                      << " \"" << c.text << "\" at " << c.x << "," << c.y);
      ExpectSame(canvas, reference, c, f.fore, f.back);
    }
  }
}

// Any mix of the rasterized characters, in any colours: advances, shades and boxes all agree.
TEST_F(TextPathTest, RandomTextsAreDrawnExactlyAsSdlTtfShadesThem) {
  std::vector<char32_t> characters;
  for (const platform::TBitmapGlyph& glyph : art::OverlayFaces()[0].Glyphs) {
    characters.push_back(glyph.CodePoint);
  }
  // At least the 95 characters from 0x20 to 0x7E must be there. This also keeps the modulo below
  // from dividing by zero.
  ASSERT_GE(characters.size(), 0x7Eu - 0x20u + 1);
  // The fixed seed gives the same texts, colours and places on every run, so a failure can be
  // repeated. Adding or reordering calls to random() changes all the cases after them.
  std::mt19937 random(20261217);
  platform::TCanvas& canvas = Canvas(art::OverlayFaces(), 10, 0, 0);
  Reference reference(TrueTypeBytes(), 10);
  for (int round = 0; round < 300; ++round) {
    // One to 24 characters, so the text is never empty here; Cases() covers that.
    std::u32string points(1 + random() % 24, U' ');
    for (char32_t& point : points) point = characters[random() % characters.size()];
    std::string text;
    for (const char32_t point : points) {
      if (point < 0x80) {
        text += static_cast<char>(point);
      } else if (point < 0x800) {
        // Two bytes hold 11 bits: U+00E9 becomes 0xC0 | 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9.
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
      } else {
        // Three bytes hold 16 bits, so the characters must not go beyond U+FFFF. The replacement
        // character U+FFFD becomes EF BF BD.
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
      }
    }
    const TColor fore = random() & 0xFFFFFF, back = random() & 0xFFFFFF;
    canvas.Font.Color = fore;
    canvas.Brush.Color = back;
    SCOPED_TRACE(testing::Message() << "\"" << text << "\" colours " << fore << "/" << back);
    ExpectSame(
        canvas, reference,
        TextCase{text, static_cast<int>(random() % 40) - 20, static_cast<int>(random() % 60) - 10},
        fore, back);
    const platform::TSize expected = reference.Size(text);
    const platform::TSize extent = canvas.TextExtent(text);
    EXPECT_EQ(extent.cx, expected.cx);
    EXPECT_EQ(extent.cy, expected.cy);
  }
}

// Characters the face does not hold come out as SDL_ttf draws them: the missing-glyph box.
TEST_F(TextPathTest, CharactersTheFaceLacksAreDrawnAsItsMissingGlyphBox) {
  platform::TCanvas& canvas = Canvas(art::OverlayFaces(), 10, platform::clRed, platform::clWhite);
  Reference reference(TrueTypeBytes(), 10);
  // EE 80 80 is U+E000 in the private use area. The literal is split before the B because a hex
  // escape takes in every hex digit that follows, and \x80B would be read as one escape.
  for (const TextCase& c : {TextCase{"A\xEE\x80\x80"
                                     "B",
                                     3, 3},
                            TextCase{"\xEE\x80\x81\xEE\x80\x81 T\xEE\x80\x82o", 0, 20}}) {
    SCOPED_TRACE(c.text);
    ExpectSame(canvas, reference, c, platform::clRed, platform::clWhite);
  }
}

TEST_F(TextPathTest, TextExtentIsSdlTtfsSize) {
  // Size 10 is baked here instead of taken from art::OverlayFaces(), so a face made at run time is
  // measured at the overlay's size as well.
  const int sizes[] = {10, 8, 24};
  for (const int size : sizes) {
    platform::TCanvas& canvas = Canvas(BakedFaces(size), size, platform::clRed, platform::clWhite);
    Reference reference(TrueTypeBytes(), size);
    for (const TextCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << "size " << size << " \"" << c.text << "\"");
      const platform::TSize expected = reference.Size(std::string(c.text.c_str()));
      const platform::TSize extent = canvas.TextExtent(c.text);
      EXPECT_EQ(extent.cx, expected.cx);
      EXPECT_EQ(extent.cy, expected.cy);
    }
  }
}

// The overlay's text box for "X" is 16 pixels high at 10 points and 96 dots per inch.
TEST_F(TextPathTest, TheOverlayFontIsSixteenPixelsHigh) {
  platform::TCanvas& canvas = Canvas(art::OverlayFaces(), 10, platform::clRed, platform::clWhite);
  EXPECT_EQ(canvas.TextHeight("X"), 16);
}

// A size or style the font has no face for is a clear error, not text in another size.
TEST_F(TextPathTest, AFontWithoutAFaceOfItsSizeOrStyleIsRefused) {
  platform::TCanvas& canvas = Canvas(art::OverlayFaces(), 11, platform::clRed, platform::clWhite);
  // EXPECT_THROW looks only at the type, so the inner handler checks the message and throws the
  // error on to it.
  EXPECT_THROW(
      {
        try {
          canvas.TextOut(0, 0, "X");
        } catch (const platform::EPlatformError& error) {
          EXPECT_STREQ(error.what(), "the canvas font has no face of 11 points bold");
          throw;
        }
      },
      platform::EPlatformError);
  canvas.Font.Size = 10;
  // The size is valid again, so the italic bit alone must cause the refusal.
  canvas.Font.Style = platform::fsBold | platform::fsItalic;
  EXPECT_THROW(canvas.TextExtent("X"), platform::EPlatformError);
  // Underline needs no face of its own: bold with underline finds the bold face and measures the
  // same 16 pixels.
  canvas.Font.Style = platform::fsBold | platform::fsUnderline;
  EXPECT_EQ(canvas.TextHeight("X"), 16);
  canvas.Font.Faces = {};
  EXPECT_THROW(canvas.TextExtent("X"), platform::EPlatformError);
}

// A face whose tables point outside its coverage, or whose glyphs are out of order, is refused
// by the check every face passes when it is baked and tested.
TEST(FaceCheckTest, ADamagedFaceIsRefused) {
  const platform::TBitmapFace& good = art::OverlayFaces()[0];
  ASSERT_TRUE(platform::WellFormed(good));
  const std::vector<platform::TBitmapGlyph> glyphs(good.Glyphs.begin(), good.Glyphs.end());
  // Applies a change to copies of the face and its glyph table and tells whether the result still
  // passes. The glyph span is set after the change, so glyph damage has to go through the vector;
  // replacing f.Glyphs would be overwritten.
  const auto damaged = [&](auto change) {
    std::vector<platform::TBitmapGlyph> g = glyphs;
    platform::TBitmapFace face = good;
    change(face, g);
    face.Glyphs = g;
    return platform::WellFormed(face);
  };
  using Glyphs = std::vector<platform::TBitmapGlyph>;
  EXPECT_FALSE(damaged([](platform::TBitmapFace& f, Glyphs&) {
    f.Coverage = f.Coverage.first(f.Coverage.size() - 1);
  }));
  EXPECT_FALSE(damaged([](platform::TBitmapFace&, Glyphs& g) { g[40].Coverage = ~0u; }));
  EXPECT_FALSE(damaged([](platform::TBitmapFace&, Glyphs& g) { g[40].Height = -1; }));
  EXPECT_FALSE(damaged([](platform::TBitmapFace& f, Glyphs&) { f.Missing.Width = 30000; }));
  EXPECT_FALSE(damaged([](platform::TBitmapFace&, Glyphs& g) { std::swap(g[1], g[2]); }));
  // A repeated code point is refused too, since the order must be strictly increasing.
  EXPECT_FALSE(damaged([](platform::TBitmapFace&, Glyphs& g) { g[2] = g[1]; }));
  // An unchanged copy passes, which shows that the refusals above come from the damage and not
  // from the copying.
  EXPECT_TRUE(damaged([](platform::TBitmapFace&, Glyphs&) {}));
}

// A face that cannot be baked leaves nothing started or held behind.
TEST(FontBakingTest, AFailedBakeLeavesSdlTtfStopped) {
  // The comparison at the end means something only if SDL_ttf is stopped at the start.
  ASSERT_EQ(TTF_WasInit(), 0);
  const std::byte notAFont[] = {std::byte{0}, std::byte{1}, std::byte{0}, std::byte{0}};
  EXPECT_THROW(platform::BakeFace(notAFont, 10, 96, platform::fsBold, platform::LatinCharacters()),
               platform::EPlatformError);
  EXPECT_EQ(TTF_WasInit(), 0);
}

}  // namespace
}  // namespace kelmoran_test
