// Whatever mix of fills, opaque and colour-keyed patterns and reads comes, every pixel read is
// the one a plain model of the drawing rules gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/dx_draw.h"
#include "platform/dx_image_list.h"
#include "platform/form.h"
#include "support/bmp_bytes.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

// Sends one random series of fills and pattern draws both to a platform surface and to TModel, a
// pixel array that applies each call at once, and now and then compares the two pixel by pixel.
// Every drawing step must reach both sides with the same pattern, size and position, since one
// missed call would leave them apart until something covers the difference.
constexpr int SurfaceWidth = 100;
constexpr int SurfaceHeight = 70;

// What the surface must hold, drawn the plain way.
class TModel {
 public:
  TModel() : pixels_(SurfaceWidth * SurfaceHeight, 0) {}
  void Fill(std::uint32_t color) { std::fill(pixels_.begin(), pixels_.end(), color); }
  // picture takes sheet coordinates and has to be the function the bitmap was built from. With 3
  // columns of 32 x 32, pattern 4 starts at left 32, top 32.
  void Draw(std::uint32_t (*picture)(int, int), bool keyed, int patternWidth, int patternHeight,
            int columns, int pattern, int x, int y) {
    const int left = (pattern % columns) * patternWidth;
    const int top = (pattern / columns) * patternHeight;
    for (int v = 0; v < patternHeight; ++v) {
      for (int u = 0; u < patternWidth; ++u) {
        const int px = x + u, py = y + v;
        // Clips pixel by pixel. Without this, px = -1 would land at the end of the row above.
        if (px < 0 || py < 0 || px >= SurfaceWidth || py >= SurfaceHeight) continue;
        const std::uint32_t colour = picture(left + u, top + v);
        // Colour 0 is the key: in a keyed picture it leaves what was there before.
        if (keyed && colour == 0) continue;
        pixels_[static_cast<std::size_t>(py * SurfaceWidth + px)] = colour;
      }
    }
  }
  std::uint32_t At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * SurfaceWidth + x)];
  }

 private:
  std::vector<std::uint32_t> pixels_;
};

TEST(DrawingModelTest, EveryReadSeesWhatThePlainModelDraws) {
  platform::TForm form(HeadlessApplication());
  // The surface has to match the model's size, or the comparison would run over different areas.
  form.ResizeClient(SurfaceWidth, SurfaceHeight);
  platform::TDXDraw draw(form);
  platform::TDXImageList list(draw);
  // Tiles as the ground has them, smaller ones whose rows fall across theirs, and keyed ones.
  const std::vector<std::byte> tilesBmp = BmpBytes(96, 64, CodedPixel);
  const std::vector<std::byte> smallBmp = BmpBytes(72, 40, CodedPixel);
  const std::vector<std::byte> keyedBmp = BmpBytes(64, 32, KeyedPixel);
  platform::TPictureCollectionItem& tiles = list.Add("Tiles", tilesBmp);
  // A 96 x 64 sheet gives 3 columns and 2 rows, hence the random() % 6 and the 3 columns passed to
  // the model. The small sheet, 72 x 40 in 24 x 20 patterns, gives the same.
  tiles.PatternWidth = tiles.PatternHeight = 32;
  tiles.Transparent = false;
  platform::TPictureCollectionItem& small = list.Add("Small", smallBmp);
  small.PatternWidth = 24;
  small.PatternHeight = 20;
  small.Transparent = false;
  platform::TPictureCollectionItem& keyed = list.Add("Keyed", keyedBmp);
  // Transparent is left at its default, and the model draws this picture as keyed.
  keyed.PatternWidth = keyed.PatternHeight = 32;
  draw.Initialize();
  platform::TDirectDrawSurface& surface = draw.Surface();

  // The fixed seed repeats the same steps on every run, so a reported step number can be reached
  // again.
  std::mt19937 random(7);
  TModel model;
  surface.Fill(0);
  model.Fill(0);
  int reads = 0;
  for (int step = 0; step < 3000; ++step) {
    // x runs from -40 to 109 and y from -35 to 74, so patterns get cut at every edge and some miss
    // the surface altogether.
    const int x = static_cast<int>(random() % 150) - 40;
    const int y = static_cast<int>(random() % 110) - 35;
    // Rows of tiles side by side, as the view draws the ground, most of the time.
    const int rowX = static_cast<int>(random() % 5) * 32 - 16;
    // Rows start at -10, 22, 54 or 86; the last lies wholly below the 70-row surface.
    const int rowY = static_cast<int>(random() % 4) * 32 - 10;
    switch (random() % 12) {
      case 0: {
        // About a third of the fills are black, the same value as the key colour.
        const std::uint32_t colour = random() % 3 == 0 ? 0 : random() & 0xFFFFFF;
        surface.Fill(colour);
        model.Fill(colour);
        break;
      }
      case 1:
      case 2:
      case 3:
      case 4: {
        const int pattern = static_cast<int>(random() % 6);
        tiles.Draw(surface, rowX, rowY, pattern);
        model.Draw(CodedPixel, false, 32, 32, 3, pattern, rowX, rowY);
        break;
      }
      case 5:
      case 6: {
        const int pattern = static_cast<int>(random() % 6);
        tiles.Draw(surface, x, y, pattern);
        model.Draw(CodedPixel, false, 32, 32, 3, pattern, x, y);
        break;
      }
      case 7:
      case 8: {
        const int pattern = static_cast<int>(random() % 6);
        small.Draw(surface, x, y, pattern);
        model.Draw(CodedPixel, false, 24, 20, 3, pattern, x, y);
        break;
      }
      case 9:
      case 10: {
        const int pattern = static_cast<int>(random() % 2);
        keyed.Draw(surface, x, y, pattern);
        model.Draw(KeyedPixel, true, 32, 32, 2, pattern, x, y);
        break;
      }
      // Only 11 gets here, about one step in twelve, so draws pile up between reads.
      default: {
        ++reads;
        int wrong = 0;
        for (int py = 0; py < SurfaceHeight; ++py) {
          for (int px = 0; px < SurfaceWidth; ++px) {
            // wrong grows only on a mismatch, and just the first three are printed before the
            // assertion below ends the test.
            if (surface.Pixel(px, py) != model.At(px, py) && ++wrong <= 3) {
              ADD_FAILURE() << "step " << step << ": (" << px << ", " << py << ") is " << std::hex
                            << surface.Pixel(px, py) << ", not " << model.At(px, py);
            }
          }
        }
        ASSERT_EQ(wrong, 0);
        break;
      }
    }
  }
  // Guards against a run that passes because it hardly compared anything.
  EXPECT_GT(reads, 100);
}

}  // namespace
}  // namespace kelmoran_test
