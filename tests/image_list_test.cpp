/*
 * Cuts pictures into patterns, reads them from BMP bytes and draws them on a small surface,
 * checking the result pixel by pixel. The test pictures give each pixel a colour made from its own
 * coordinates, so a drawn pixel tells which picture pixel it came from. Cutting and reading are
 * tested on single items. The drawing tests share a fixture that adds two pictures with the same
 * bytes, one keyed and one opaque, before it initializes the surface, because that step sets the
 * pictures up. A backdrop colour then shows which pixels stayed untouched.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dx_draw.h"
#include "platform/dx_image_list.h"
#include "platform/form.h"
#include "support/bmp_bytes.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using platform::TPictureCollectionItem;

// Every pixel a different colour, never black: (x, y) -> 0x40xxyy.
std::uint32_t Coded(int x, int y) { return 0x400000u | (static_cast<std::uint32_t>(x) << 8) | static_cast<std::uint32_t>(y); }

struct CutCase {
  int width, height, patternWidth, patternHeight;
  int count;
  int pattern;
  platform::TRect rect;
};

// Only whole patterns count. 96 x 128 cut 32 x 32 gives 3 columns and 4 rows, so 12 patterns;
// pattern 5 is in column 5 % 3 = 2 and row 5 / 3 = 1, which puts its corner at (64, 32). With no
// whole pattern the count is 0 and the rectangle empty.
TEST(PictureCuttingTest, PatternsAreNumberedRowByRowAndEdgeStripsBelongToNone) {
  const CutCase cases[] = {
      {96, 128, 32, 32, 12, 5, {64, 32, 96, 64}},
      {128, 192, 32, 48, 16, 9, {32, 96, 64, 144}},
      {119, 163, 119, 163, 1, 0, {0, 0, 119, 163}},
      {100, 40, 32, 32, 3, 2, {64, 0, 96, 32}},        // a 4 x 40 and a 100 x 8 strip left over
      {50, 20, 0, 10, 2, 1, {0, 10, 50, 20}},          // no pattern width: the picture's
      {31, 31, 32, 32, 0, 0, {0, 0, 0, 0}},            // smaller than one pattern
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " cut " << c.patternWidth
                                    << "x" << c.patternHeight);
    TPictureCollectionItem item("p", BmpBytes(c.width, c.height, Coded));
    item.PatternWidth = c.patternWidth;
    item.PatternHeight = c.patternHeight;
    EXPECT_EQ(item.PatternCount(), c.count);
    const platform::TRect rect = item.PatternRect(c.pattern);
    EXPECT_EQ(rect.Left, c.rect.Left);
    EXPECT_EQ(rect.Top, c.rect.Top);
    EXPECT_EQ(rect.Right, c.rect.Right);
    EXPECT_EQ(rect.Bottom, c.rect.Bottom);
  }
}

// Tries half a BMP and no bytes at all. Both must throw from the constructor with the picture's
// name in the message; the reason after the colon is left open.
TEST(PictureReadingTest, BytesThatAreNoBmpAreRefusedByName) {
  std::vector<std::byte> cut = BmpBytes(8, 8, Coded);
  cut.resize(cut.size() / 2);
  const std::vector<std::byte> none;
  for (const std::vector<std::byte>* bytes : std::initializer_list<const std::vector<std::byte>*>{&cut, &none}) {
    try {
      TPictureCollectionItem item("Heroi", *bytes);
      FAIL() << "no error for " << bytes->size() << " bytes";
    } catch (const platform::EPlatformError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("Image 'Heroi' cannot be read: ", 0), 0u)
          << error.what();
    }
  }
}

// A window of its own whose back surface the pictures are drawn on.
class PictureDrawingTest : public testing::Test {
 protected:
  static constexpr int SurfaceWidth = 40;
  static constexpr int SurfaceHeight = 30;
  // Differs from black and from the colours of Coded, which have 0x40 as their top byte, so it
  // cannot be mistaken for a drawn pixel.
  static constexpr std::uint32_t Backdrop = 0x123456;

  // The order matters: the window gets its size before the surface is made, the pictures are in
  // the list before Initialize sets them up, and the backdrop is filled once there is a surface.
  // "Keyed" keeps the default transparency, with black as its key.
  void SetUp() override {
    form.ResizeClient(SurfaceWidth, SurfaceHeight);
    TPictureCollectionItem& keyed = list.Add("Keyed", striped);
    keyed.PatternWidth = keyed.PatternHeight = 8;
    TPictureCollectionItem& opaque = list.Add("Opaque", striped);
    opaque.PatternWidth = opaque.PatternHeight = 8;
    opaque.Transparent = false;
    draw.Initialize();
    draw.Surface().Fill(Backdrop);
  }

  std::uint32_t At(int x, int y) { return draw.Surface().Pixel(x, y); }
  TPictureCollectionItem& Item(const char* name) { return list.Find(name); }

  // 2 x 2 patterns of 8 x 8; pixels with x % 4 == 1 are black.
  const std::vector<std::byte> striped =
      BmpBytes(16, 16, [](int x, int y) { return x % 4 == 1 ? 0u : Coded(x, y); });
  // The surface is built on the form and the list on the surface, so the three must stay in this
  // order. They are destroyed in reverse, and the picture bytes declared above outlive them.
  platform::TForm form{HeadlessApplication()};
  platform::TDXDraw draw{form};
  platform::TDXImageList list{draw};
};

TEST_F(PictureDrawingTest, DrawsThePatternsRectangleAtItsPlace) {
  Item("Opaque").Draw(draw.Surface(), 10, 5, 3);  // pattern 3: the picture's (8, 8)..(15, 15)
  EXPECT_EQ(At(10, 5), Coded(8, 8));
  EXPECT_EQ(At(17, 12), Coded(15, 15));
  EXPECT_EQ(At(9, 5), Backdrop);
  EXPECT_EQ(At(18, 12), Backdrop);
  EXPECT_EQ(At(10, 13), Backdrop);
}

TEST_F(PictureDrawingTest, ClipsOnAllFourSides) {
  struct Case {
    int x, y;
    int surfaceX, surfaceY;  // a surface pixel inside the clipped part
    int pictureX, pictureY;  // the picture pixel that must land there
  };
  // A pattern at x = -3 has its first three columns cut off, so surface column 0 must show picture
  // column 3. In the right-hand case picture column 1 lands on the edge, which is a black stripe,
  // hence the choice of 0 in the check below.
  const Case cases[] = {
      {-3, 4, 0, 4, 3, 0},                    // left
      {4, -6, 4, 0, 0, 6},                    // top
      {SurfaceWidth - 2, 4, SurfaceWidth - 1, 4, 1, 0},    // right
      {4, SurfaceHeight - 3, 4, SurfaceHeight - 1, 0, 2},  // bottom
      {-7, -7, 0, 0, 7, 7},                   // a corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    draw.Surface().Fill(Backdrop);
    Item("Opaque").Draw(draw.Surface(), c.x, c.y, 0);
    EXPECT_EQ(At(c.surfaceX, c.surfaceY), c.pictureX % 4 == 1 ? 0u : Coded(c.pictureX, c.pictureY));
  }
  draw.Surface().Fill(Backdrop);
  Item("Opaque").Draw(draw.Surface(), -100, 500, 0);
  EXPECT_EQ(At(0, SurfaceHeight - 1), Backdrop) << "a pattern wholly off the surface draws nothing";
}

TEST_F(PictureDrawingTest, TransparentPicturesLeaveTheirKeyColourOut) {
  Item("Keyed").Draw(draw.Surface(), 0, 0, 0);
  // The same picture drawn 20 further right, so columns 1 and 21 both show picture column 1, a
  // black stripe.
  Item("Opaque").Draw(draw.Surface(), 20, 0, 0);
  for (int y = 0; y < 8; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(At(1, y), Backdrop) << "black of a transparent picture shows what lies below";
    EXPECT_EQ(At(2, y), Coded(2, y));
    EXPECT_EQ(At(21, y), 0u) << "an opaque picture draws its black too";
  }
}

TEST_F(PictureDrawingTest, AnotherKeyColourIsLeftOutInsteadOfBlack) {
  TPictureCollectionItem& item = Item("Keyed");
  item.TransparentColor = 0x040040;  // 0x00BBGGRR: red 0x40, green 0x00, blue 0x04 = Coded(0, 4)
  // The picture was set up with black as its key, so it is set up again after the change. Then
  // black is drawn like other colours, and a pixel whose blue differs by one from the key stays
  // visible.
  item.SetUp(draw.Surface());
  item.Draw(draw.Surface(), 0, 0, 0);
  EXPECT_EQ(At(0, 4), Backdrop);
  EXPECT_EQ(At(1, 4), 0u);
  EXPECT_EQ(At(0, 5), Coded(0, 5));
}

TEST_F(PictureDrawingTest, PatternsThePictureDoesNotHaveDrawNothing) {
  // The picture has patterns 0 to 3, so 4 is the first one too many. For 1 << 30 the row would be
  // 1 << 29, and 8 times that wraps to 0 in 32 bits: without a range check pattern 0 could appear.
  for (int pattern : {-1, 4, 5, 255, 1 << 30}) {
    SCOPED_TRACE(pattern);
    Item("Opaque").Draw(draw.Surface(), 0, 0, pattern);
    for (int y = 0; y < SurfaceHeight; y += 3) {
      for (int x = 0; x < SurfaceWidth; x += 3) ASSERT_EQ(At(x, y), Backdrop);
    }
  }
}

TEST_F(PictureDrawingTest, NothingIsDrawnBeforeThePictureIsSetUp) {
  const std::vector<std::byte> lateBmp = BmpBytes(8, 8, Coded);
  TPictureCollectionItem& late = list.Add("Late", lateBmp);
  late.Draw(draw.Surface(), 0, 0, 0);
  EXPECT_EQ(At(0, 0), Backdrop);
  // The picture was added after the fixture's Initialize, so a second one is needed to set it up.
  // The backdrop is filled again so that the pixel checked can come only from the draw that
  // follows.
  draw.Initialize();
  draw.Surface().Fill(Backdrop);
  late.Draw(draw.Surface(), 0, 0, 0);
  EXPECT_EQ(At(0, 0), Coded(0, 0)) << "initializing the surface sets up its lists' pictures";
}

// Comparing addresses shows that Find returns the list's own item and that Item counts in the
// order of adding. The two treat a miss differently: Item gives null for an index out of range,
// Find throws.
TEST_F(PictureDrawingTest, FindsByNameWithoutRegardToCaseAndNamesTheMissingOne) {
  EXPECT_EQ(&list.Find("keyed"), list.Item(0));
  EXPECT_EQ(&list.Find("OPAQUE"), list.Item(1));
  EXPECT_EQ(list.Item(2), nullptr);
  EXPECT_EQ(list.Item(-1), nullptr);
  try {
    list.Find("Heroi");
    FAIL() << "no error for a missing name";
  } catch (const platform::EPlatformError& error) {
    EXPECT_STREQ(error.what(), "Image 'Heroi' not found");
  }
}

}  // namespace
}  // namespace kelmoran_test
