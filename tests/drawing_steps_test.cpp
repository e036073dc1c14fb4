// A frame drawn just like the one before is not drawn again, and whatever came between, every
// read sees what drawing the frame afresh gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "art.h"
#include "platform/dx_draw.h"
#include "platform/dx_image_list.h"
#include "platform/form.h"
#include "support/bmp_bytes.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

// Draws a chain of frames on one surface and checks two things for each: whether PictureNumber
// moved, which tells if the frame was drawn again, and whether the pixels equal those of the same
// frame on a newly recreated second surface. DrawFrame is the single recipe for both surfaces, so
// a difference comes from their past and not from the calls. The cases build on each other and
// depend on their order.
constexpr int SurfaceWidth = 100;
constexpr int SurfaceHeight = 70;

// Holds just what varies from case to case; the other positions and patterns are fixed in
// DrawFrame.
struct TFrame {
  std::uint32_t Fill = 0;
  int TileX = 0;
  std::string Text;
};

class DrawingStepsTest : public testing::Test {
 protected:
  DrawingStepsTest() : form_(HeadlessApplication()), draw_(form_), list_(draw_) {
    form_.ResizeClient(SurfaceWidth, SurfaceHeight);
    // The item's address is kept across the second Add, so the list must not move its items.
    tiles_ = &list_.Add("Tiles", BmpBytes(96, 64, CodedPixel));
    tiles_->PatternWidth = tiles_->PatternHeight = 32;
    tiles_->Transparent = false;
    keyed_ = &list_.Add("Keyed", BmpBytes(64, 32, KeyedPixel));
    keyed_->PatternWidth = keyed_->PatternHeight = 32;
    const platform::TBitmapFace& face = art::OverlayFaces().front();
    // Both surfaces need the same font settings, or the text alone would make their pixels differ.
    for (platform::TDirectDrawSurface* surface : {&draw_.Surface(), &fresh_}) {
      surface->DefaultFont.Faces = art::OverlayFaces();
      surface->DefaultFont.Size = face.Size;
      surface->DefaultFont.PixelsPerInch = face.PixelsPerInch;
      surface->DefaultFont.Style = face.Style;
    }
    draw_.Initialize();
  }

  void DrawFrame(platform::TDirectDrawSurface& surface, const TFrame& frame,
                 const std::function<void()>& midway) {
    surface.Fill(frame.Fill);
    // Runs after the fill and before the first tile, so a case can interrupt a half-drawn frame.
    midway();
    tiles_->Draw(surface, frame.TileX, 10, 4);
    keyed_->Draw(surface, 30, 20, 1);
    surface.Canvas().TextOut(2, 50, frame.Text);
  }

  // The pixels that differ from those of the frame drawn on a fresh black surface.
  int DifferingFromFresh(const TFrame& frame) {
    // Recreated for each comparison, so nothing from an earlier case shows through.
    fresh_.Recreate(SurfaceWidth, SurfaceHeight);
    DrawFrame(fresh_, frame, [] {});
    int differing = 0;
    for (int y = 0; y < SurfaceHeight; ++y) {
      for (int x = 0; x < SurfaceWidth; ++x) {
        differing += draw_.Surface().Pixel(x, y) != fresh_.Pixel(x, y);
      }
    }
    return differing;
  }

  // Declaration order matters: draw_ is built from form_ and list_ from draw_.
  platform::TForm form_;
  platform::TDXDraw draw_;
  platform::TDXImageList list_;
  platform::TDirectDrawSurface fresh_;
  platform::TPictureCollectionItem* tiles_ = nullptr;
  platform::TPictureCollectionItem* keyed_ = nullptr;
};

TEST_F(DrawingStepsTest, AFrameLikeTheLastIsNotDrawnAgainYetReadsAsDrawn) {
  platform::TDirectDrawSurface& surface = draw_.Surface();
  const auto nothing = [] {};
  // Reads one pixel and drops the value; the read itself is what the case tests.
  const auto read = [&] { surface.Pixel(0, 0); };
  struct TCase {
    const char* What;
    std::function<void()> Before;
    std::function<void()> Midway;
    TFrame Frame;
    bool Drawn;
  };
  // Each case starts from what the one before left. After the frame read midway, the same frame is
  // expected to be drawn once more, and only the next repeat is skipped.
  const TCase cases[] = {
      {"the first frame", nothing, nothing, {0, 5, "Bloco: 1"}, true},
      {"the same frame", nothing, nothing, {0, 5, "Bloco: 1"}, false},
      {"the same frame, read after its fill", nothing, read, {0, 5, "Bloco: 1"}, true},
      {"then the same frame", nothing, nothing, {0, 5, "Bloco: 1"}, true},
      {"then the same frame again", nothing, nothing, {0, 5, "Bloco: 1"}, false},
      {"the tile a pixel further", nothing, nothing, {0, 6, "Bloco: 1"}, true},
      {"another text", nothing, nothing, {0, 6, "Bloco: 2"}, true},
      {"the same text", nothing, nothing, {0, 6, "Bloco: 2"}, false},
      {"another fill", nothing, nothing, {0x123456, 6, "Bloco: 2"}, true},
      {"written on directly, then the same frame",
       [&] { SDL_FillRect(surface.Handle(), nullptr, 0xFF0000); }, nothing,
       {0x123456, 6, "Bloco: 2"}, true},
      {"recreated, then the same frame", [&] { surface.Recreate(SurfaceWidth, SurfaceHeight); },
       nothing, {0x123456, 6, "Bloco: 2"}, true},
      {"then the same frame", nothing, nothing, {0x123456, 6, "Bloco: 2"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Before();
    // Called ahead of taking the number, so that what Before did is already counted and the
    // comparison covers DrawFrame alone.
    surface.Picture();
    const std::uint64_t before = surface.PictureNumber();
    DrawFrame(surface, c.Frame, c.Midway);
    surface.Picture();
    EXPECT_EQ(surface.PictureNumber() != before, c.Drawn);
    // Comes after the number check because it reads the surface under test. Every case ends with
    // these reads, and a repeated frame must still be skipped after them.
    EXPECT_EQ(DifferingFromFresh(c.Frame), 0);
  }
}

}  // namespace
}  // namespace kelmoran_test
