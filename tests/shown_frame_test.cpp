// A frame is shown again only when the window does not show it, in whatever format the window
// has, or the window lost its picture. A frame whose pixels may have changed comes with a new
// picture number.
#include "platform/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kelmoran_test {
namespace {

constexpr int Width = 5;
constexpr int Height = 3;
// 5 * 4 + 8 = 28 bytes a row: 20 of pixels, then 8 that belong to no pixel.
constexpr int PaddedPitch = Width * 4 + 8;

// A frame with pixels of its own, its rows padded past their width, and window surfaces to
// show it in.
class ShownFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    // The surface uses bytes_ in place and does not copy it, so a write through Byte or Padding
    // changes the frame at once. bytes_ must keep its size while frame_ exists.
    frame_ = SDL_CreateRGBSurfaceWithFormatFrom(bytes_.data(), Width, Height, 32, PaddedPitch,
                                                SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(frame_, nullptr) << SDL_GetError();
  }
  // Runs even if SetUp failed; SDL_FreeSurface ignores null, so nothing needs checking here.
  void TearDown() override {
    SDL_FreeSurface(frame_);
    for (SDL_Surface* window : windows_) SDL_FreeSurface(window);
  }
  // The fixture keeps and frees the surface. A failed creation comes back as null, which the
  // caller has to check.
  SDL_Surface* Window(int width, int height, std::uint32_t format = SDL_PIXELFORMAT_XRGB8888) {
    windows_.push_back(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    return windows_.back();
  }
  // Channel 2 of the last pixel (4, 2) is byte 2 * 28 + 4 * 4 + 2 = 74.
  unsigned char& Byte(int x, int y, int channel = 0) {
    return bytes_[static_cast<std::size_t>(y * PaddedPitch + x * 4 + channel)];
  }
  // The first byte after a row's pixels: for row 1, 28 + 20 = 48.
  unsigned char& Padding(int y) {
    return bytes_[static_cast<std::size_t>(y * PaddedPitch + Width * 4)];
  }

  std::vector<unsigned char> bytes_ = std::vector<unsigned char>(PaddedPitch * Height, 0x11);
  SDL_Surface* frame_ = nullptr;
  std::vector<SDL_Surface*> windows_;
};

TEST_F(ShownFrameTest, OnlyAFrameTheWindowDoesNotShowIsShown) {
  // One object lives through the whole table, so each step starts from what the earlier ones left
  // in it, in the frame and in the window. Moving or removing a step can change what later ones
  // expect.
  platform::ShownFrame shown;
  SDL_Surface* window = Window(20, 10);
  SDL_Surface* replaced = Window(20, 10);
  // The browser's window surface has the colours in the other order.
  SDL_Surface* other = Window(20, 10, SDL_PIXELFORMAT_XBGR8888);
  ASSERT_TRUE(window && replaced && other) << SDL_GetError();
  // The steps change target and place through references; the loop hands their current values to
  // Record.
  SDL_Surface* target = window;
  SDL_Rect place{0, 0, Width, Height};
  const auto nothing = [] {};
  // Change runs first, NewPicture then raises the picture number, and Shown is the answer expected
  // from Record.
  struct TStep {
    const char* What;
    std::function<void()> Change;
    bool NewPicture;
    bool Shown;
  };
  // A new number alone does not force a showing: equal pixels inside the window give false, in
  // either format. Partly outside (17 + 5 = 22, past the width of 20) a new number gives true even
  // for equal pixels. A changed place, size or surface gives true under the old number.
  const TStep steps[] = {
      {"the first frame", nothing, true, true},
      {"the same pixels", nothing, false, false},
      {"only the padding past each row", [&] { ++Padding(0), ++Padding(Height - 1); }, true, false},
      {"the first pixel", [&] { ++Byte(0, 0); }, true, true},
      {"then nothing", nothing, false, false},
      {"a new picture of the same pixels", nothing, true, false},
      {"the last pixel", [&] { ++Byte(Width - 1, Height - 1); }, true, true},
      {"the window's pixels drawn over", [&] { SDL_FillRect(target, nullptr, 0); }, true, true},
      {"after the window lost its picture", [&] { shown.Forget(); }, false, true},
      {"another window surface", [&] { target = replaced; }, false, true},
      {"then nothing", nothing, false, false},
      {"the window surface of another size", [&] { target->w = 19; }, false, true},
      {"back to its size", [&] { target->w = 20; }, false, true},
      {"placed elsewhere in the window", [&] { place.x = 4, place.y = 2; }, false, true},
      {"then nothing", nothing, false, false},
      {"placed partly outside the window", [&] { place.x = 17; }, false, true},
      {"then the same picture, partly outside", nothing, false, false},
      {"a new picture of the same pixels, partly outside", nothing, true, true},
      {"a window of another format", [&] { target = other, place.x = 0; }, false, true},
      {"then nothing, though another format", nothing, false, false},
      {"the first pixel, in another format", [&] { ++Byte(0, 0); }, true, true},
      {"the last pixel's other colour, in another format",
       [&] { ++Byte(Width - 1, Height - 1, 2); }, true, true},
      {"the first pixel back as it was, in another format", [&] { --Byte(0, 0); }, true, true},
      {"only the padding, in another format", [&] { ++Padding(1); }, true, false},
      {"placed elsewhere, in another format", [&] { place.x = 3; }, false, true},
      {"then nothing, in another format", nothing, false, false},
      {"after the window lost its picture, in another format", [&] { shown.Forget(); }, false,
       true},
      {"back to the window's format", [&] { target = window, place.x = 0; }, false, true},
      {"then nothing, back in the window's format", nothing, false, false},
  };
  std::uint64_t picture = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    if (step.NewPicture) ++picture;
    const bool isNew = shown.Record(*frame_, picture, *target, place);
    EXPECT_EQ(isNew, step.Shown);
    // SDL_BlitSurface writes the clipped rectangle back into its argument. A copy keeps place
    // whole for the next steps; at x = 17 its width would otherwise shrink from 5 to 3.
    SDL_Rect at = place;
    // The window gets the frame only when Record asks for it, so the next steps compare with what
    // a real window would hold.
    if (isNew) {
      ASSERT_EQ(SDL_BlitSurface(frame_, nullptr, target, &at), 0) << SDL_GetError();
    }
  }
}

}  // namespace
}  // namespace kelmoran_test
