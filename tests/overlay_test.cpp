#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art.h"
#include "platform/bitmap_font.h"
#include "well_formed.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using OverlayTest = GameTest;

std::vector<std::string> Lines(const std::vector<kelmoran_replay::DrawnText>& overlay) {
  std::vector<std::string> lines;
  for (const kelmoran_replay::DrawnText& line : overlay) lines.push_back(line.Text);
  return lines;
}

// Takes a pixel as 0xRRGGBB. The limits leave room for shades near red: 0xFF0000 passes, while
// white fails on its green and blue of 255.
bool IsRed(std::uint32_t pixel) {
  const std::uint32_t r = pixel >> 16, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r > 200 && g < 60 && b < 60;
}

// The canvas trusts the faces it is given; those built into the game are checked here, once.
TEST(OverlayFaceTest, EveryFaceBuiltIntoTheGameIsWellFormed) {
  // An empty list would let the loop below pass without checking a face.
  ASSERT_FALSE(art::OverlayFaces().empty());
  for (const platform::TBitmapFace& face : art::OverlayFaces()) {
    SCOPED_TRACE(testing::Message() << face.Size << " points, style " << int{face.Style});
    EXPECT_TRUE(platform::WellFormed(face));
    EXPECT_FALSE(face.Glyphs.empty());
  }
}

TEST_F(OverlayTest, TheFirstLineShowsThePointersCellAsBytes) {
  // The cell is the coordinate divided by 32, cut towards zero and kept to a byte: 100 gives 3,
  // -20 gives 0, -40 gives -1 and so 255, and 8192 gives 256 and so 0. The smallest int is written
  // as a difference because 2147483648 does not fit an int.
  const struct {
    int x, y;
    const char* line;
  } cases[] = {{100, 70, "Bloco: 3.2"},   {-40, 10, "Bloco: 255.0"}, {-20, 10, "Bloco: 0.0"},
               {0, -32, "Bloco: 0.255"},  {8191, 31, "Bloco: 255.0"}, {8192, 0, "Bloco: 0.0"},
               {-2147483647 - 1, 2147483647, "Bloco: 0.255"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Form().Draw.MouseMove(0, c.x, c.y);
    Tick();
    EXPECT_EQ(Lines(Overlay()).at(0), c.line);
  }
}

TEST_F(OverlayTest, TheSecondLineShowsTheHerosCellAndTruncatedOffsets) {
  // Offsets lose their fraction towards zero: -7.75 shows as -7, and -0.5 as 0 without a sign.
  const struct {
    int tileX, tileY;
    double offsetX, offsetY;
    const char* line;
  } cases[] = {{1, 1, 0, 16, "Pos: 1.1 Mod: 0.16"},
               {9, 9, -7.75, 3.5, "Pos: 9.9 Mod: -7.3"},
               {75, 0, -0.5, 19.75, "Pos: 75.0 Mod: 0.19"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PutHero(c.tileX, c.tileY, c.offsetX, c.offsetY);
    Tick();
    EXPECT_EQ(Lines(Overlay()).at(1), c.line);
  }
}

TEST_F(OverlayTest, BloqueadoShowsWhereAnActorMayNotStep) {
  // The last column is 75: 2431 / 32 = 75 is still on the map, 2432 / 32 = 76 is not.
  const struct {
    int heroX, heroY;
    int x, y;
    bool blocked;
  } cases[] = {{1, 1, 230, 170, true},     // cell (7, 5), under the tree's trunk
               {40, 30, 230, 170, true},   // the same cell whatever the scroll
               {1, 1, 270, 170, true},     // (8, 5)
               {1, 1, 200, 170, false},    // (6, 5)
               {1, 1, 230, 200, false},    // (7, 6)
               {1, 1, -40, 10, true},      // column 255: off the map
               {1, 1, 2432, 0, true},      // column 76
               {1, 1, 2431, 2431, false}}; // (75, 75)
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hero " << c.heroX << "," << c.heroY << " pointer " << c.x
                                    << "," << c.y);
    PutHero(c.heroX, c.heroY, 0, 0);
    Form().Draw.MouseMove(0, c.x, c.y);
    Tick();
    const std::vector<std::string> lines = Lines(Overlay());
    // Fatal, since lines[2] exists only if the count is right.
    ASSERT_EQ(lines.size(), c.blocked ? 3u : 2u);
    if (c.blocked) {
      EXPECT_EQ(lines[2], "Bloqueado");
    }
  }
}

TEST_F(OverlayTest, EachLineIsRedTextOnAWhiteBoxOfItsOwnExtent) {
  // Cell (7, 5) is blocked, which brings up all three lines.
  Form().Draw.MouseMove(0, 230, 170);
  Tick();
  const std::vector<kelmoran_replay::DrawnText>& overlay = Overlay();
  ASSERT_EQ(overlay.size(), 3u);
  const int h = overlay[0].Height;
  EXPECT_EQ(h, 16) << "the height of \"X\" in DejaVu Sans Bold, 10 points at 96 dpi";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const kelmoran_replay::DrawnText& box = overlay[static_cast<std::size_t>(i)];
    EXPECT_EQ(box.X, 0);
    EXPECT_EQ(box.Y, i * h);
    EXPECT_EQ(box.Height, h);
    EXPECT_EQ(Pixel(0, box.Y), 0xFFFFFFu) << "white box";
    EXPECT_EQ(Pixel(box.X + box.Width - 1, box.Y + box.Height - 1), 0xFFFFFFu);
    int red = 0;
    for (int y = box.Y; y < box.Y + box.Height; ++y) {
      for (int x = box.X; x < box.X + box.Width; ++x) red += IsRed(Pixel(x, y)) ? 1 : 0;
    }
    EXPECT_GT(red, 20) << "red glyph pixels inside";
  }
  // The box starts at 0, so x = Width + 1 lies just right of it; y = 2 * 16 + 8 = 40 is halfway
  // down the third line.
  EXPECT_FALSE(IsRed(Pixel(overlay[2].Width + 1, 2 * h + 8)))
      << "nothing of the overlay past a line's box";
}

}  // namespace
}  // namespace kelmoran_test
