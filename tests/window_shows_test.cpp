// A window's surface holds a frame when it shows the frame's colours at the place, whatever order
// the window keeps them in; a window with fewer shades never does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dx_draw.h"

namespace kelmoran_test {
namespace {

constexpr int Width = 5;
constexpr int Height = 3;
constexpr int PaddedPitch = Width * 4 + 8;

// A frame of the back surface's format whose rows are padded past their width, every channel of
// every pixel different.
class WindowShowsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<unsigned char>(i * 7);
    frame_ = SDL_CreateRGBSurfaceWithFormatFrom(bytes_.data(), Width, Height, 32, PaddedPitch,
                                                SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(frame_, nullptr) << SDL_GetError();
  }
  void TearDown() override { SDL_FreeSurface(frame_); }

  // Byte 0 is blue, 1 green, 2 red and 3 unused.
  unsigned char& Byte(int x, int y, int channel) {
    return bytes_[static_cast<std::size_t>(y * PaddedPitch + x * 4 + channel)];
  }
  unsigned char& Padding(int y) {
    return bytes_[static_cast<std::size_t>(y * PaddedPitch + Width * 4)];
  }

  std::vector<unsigned char> bytes_ = std::vector<unsigned char>(PaddedPitch * Height);
  SDL_Surface* frame_ = nullptr;
};

TEST_F(WindowShowsTest, OnlyAWindowShowingTheFramesColoursThereHoldsIt) {
  constexpr Uint32 Plain = SDL_PIXELFORMAT_XRGB8888;
  // The browser's window surface has red and blue the other way round.
  constexpr Uint32 Reversed = SDL_PIXELFORMAT_XBGR8888;
  const auto nothing = [] {};
  struct TCase {
    const char* What;
    Uint32 Format;
    SDL_Rect ShownAt;
    SDL_Rect ComparedAt;
    std::function<void()> ThenFrame;
    bool Holds;
  };
  const SDL_Rect corner{0, 0, Width, Height};
  const SDL_Rect inside{4, 2, Width, Height};
  const TCase cases[] = {
      {"the frame just shown", Plain, corner, corner, nothing, true},
      {"only the padding past each row changed", Plain, corner, corner,
       [&] { ++Padding(0), ++Padding(Height - 1); }, true},
      {"only the unused byte of a pixel changed", Plain, corner, corner, [&] { ++Byte(2, 1, 3); },
       true},
      {"the first pixel's blue changed", Plain, corner, corner, [&] { ++Byte(0, 0, 0); }, false},
      {"the last pixel's red changed", Plain, corner, corner,
       [&] { ++Byte(Width - 1, Height - 1, 2); }, false},
      {"shown elsewhere in the window, compared there", Plain, inside, inside, nothing, true},
      {"shown in the corner, compared elsewhere", Plain, corner, inside, nothing, false},
      {"compared partly outside the window", Plain, SDL_Rect{17, 0, Width, Height},
       SDL_Rect{17, 0, Width, Height}, nothing, false},
      {"colours reversed, the frame just shown", Reversed, inside, inside, nothing, true},
      {"colours reversed, the first pixel's red changed", Reversed, inside, inside,
       [&] { ++Byte(0, 0, 2); }, false},
      {"colours reversed, the last pixel's blue changed", Reversed, inside, inside,
       [&] { ++Byte(Width - 1, Height - 1, 0); }, false},
      {"colours reversed, only the padding changed", Reversed, inside, inside,
       [&] { ++Padding(1); }, true},
      {"a window of 16 bits a pixel", SDL_PIXELFORMAT_RGB565, corner, corner, nothing, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, c.Format);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Rect at = c.ShownAt;
    ASSERT_EQ(SDL_BlitSurface(frame_, nullptr, window, &at), 0) << SDL_GetError();
    const std::vector<unsigned char> before = bytes_;
    c.ThenFrame();
    EXPECT_EQ(platform::WindowShows(*window, c.ComparedAt, *frame_), c.Holds);
    bytes_ = before;
    SDL_FreeSurface(window);
  }
}

}  // namespace
}  // namespace kelmoran_test
