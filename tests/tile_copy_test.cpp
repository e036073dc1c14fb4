// Opaque 32 x 32 patterns, as the ground is drawn: every pixel lands where the picture puts it,
// clipped to the surface, and nothing around it changes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dx_draw.h"
#include "platform/dx_image_list.h"
#include "platform/form.h"
#include "support/bmp_bytes.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

// Draws one pattern at a time from a six-pattern picture and checks the whole surface after it.
// CodedPixel both fills the bitmap and predicts the result, so a wrong source corner shows up as
// well as a wrong place. Each case refills the backdrop, draws once and then reads every pixel.
constexpr int SurfaceWidth = 100;
constexpr int SurfaceHeight = 70;
constexpr std::uint32_t Backdrop = 0x123456;

TEST(TileCopyTest, OpaquePatternsAreCopiedPixelForPixelAndClippedToTheSurface) {
  platform::TForm form(HeadlessApplication());
  form.ResizeClient(SurfaceWidth, SurfaceHeight);
  platform::TDXDraw draw(form);
  platform::TDXImageList list(draw);
  // 3 x 2 patterns of 32 x 32.
  const std::vector<std::byte> groundBmp = BmpBytes(96, 64, CodedPixel);
  platform::TPictureCollectionItem& ground = list.Add("Ground", groundBmp);
  ground.PatternWidth = ground.PatternHeight = 32;
  ground.Transparent = false;
  draw.Initialize();

  struct TCase {
    int X, Y, Pattern;
    int Left, Top;  // the pattern's corner in the picture
  };
  // Patterns are counted along the picture's rows: number 4, with three to a row, is column 1 of
  // row 1, hence corner (32, 32). The cases at (100, 0), (-32, 10) and (0, 70) lie just outside
  // the surface, while (68, 38) ends exactly at its far corner.
  const TCase cases[] = {
      {10, 5, 0, 0, 0},   {10, 5, 4, 32, 32},  {-7, 3, 1, 32, 0},     {80, 20, 2, 64, 0},
      {5, -31, 3, 0, 32}, {50, 60, 5, 64, 32}, {-20, -20, 4, 32, 32}, {68, 38, 0, 0, 0},
      {100, 0, 0, 0, 0},  {-32, 10, 1, 32, 0}, {0, 70, 2, 64, 0},     {-28, 0, 2, 64, 0},
      {95, 50, 3, 0, 32}, {0, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.Pattern << " at " << c.X << ", " << c.Y);
    draw.Surface().Fill(Backdrop);
    ground.Draw(draw.Surface(), c.X, c.Y, c.Pattern);
    int wrong = 0;
    for (int y = 0; y < SurfaceHeight; ++y) {
      for (int x = 0; x < SurfaceWidth; ++x) {
        const bool covered = x >= c.X && x < c.X + 32 && y >= c.Y && y < c.Y + 32;
        const std::uint32_t expected =
            covered ? CodedPixel(c.Left + x - c.X, c.Top + y - c.Y) : Backdrop;
        // Only a mismatch reaches the increment, so the count stays complete though just three are
        // printed.
        if (draw.Surface().Pixel(x, y) != expected && ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex
                        << draw.Surface().Pixel(x, y) << ", not " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace kelmoran_test
