// A frame is shown again only when something in it that can be seen has changed.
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
constexpr int PaddedPitch = Width * 4 + 8;
constexpr int Window = 40;

// Pixels of their own, with rows padded past their width.
class TFrames {
 public:
  TFrames() : bytes_(PaddedPitch * Height, 0x11) {}
  SDL_Surface* Surface(int width, int height, std::uint32_t format) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(bytes_.data(), width, height, 32, PaddedPitch, format);
    surfaces_.push_back(surface);
    return surface;
  }
  unsigned char& Byte(int x, int y) {
    return bytes_[static_cast<std::size_t>(y * PaddedPitch + x * 4)];
  }
  unsigned char& Padding(int y) {
    return bytes_[static_cast<std::size_t>(y * PaddedPitch + Width * 4)];
  }
  ~TFrames() {
    for (SDL_Surface* surface : surfaces_) SDL_FreeSurface(surface);
  }

 private:
  std::vector<unsigned char> bytes_;
  std::vector<SDL_Surface*> surfaces_;
};

TEST(ShownFrameTest, OnlyAVisibleChangeMakesANewFrame) {
  TFrames frames;
  platform::TShownFrame shown;
  const auto nothing = [] {};
  const auto padding = [&] {
    ++frames.Padding(0);
    ++frames.Padding(Height - 1);
  };
  const auto firstPixel = [&] { ++frames.Byte(0, 0); };
  const auto lastPixel = [&] { ++frames.Byte(Width - 1, Height - 1); };
  const auto forget = [&] { shown.Forget(); };
  constexpr std::uint32_t Usual = SDL_PIXELFORMAT_XRGB8888;
  constexpr std::uint32_t Other = SDL_PIXELFORMAT_ARGB8888;
  struct TStep {
    const char* what;
    std::function<void()> change;
    int width, height;
    std::uint32_t format;
    int windowWidth;
    bool isNew;
  };
  const TStep steps[] = {
      {"the first frame", nothing, Width, Height, Usual, Window, true},
      {"the same pixels", nothing, Width, Height, Usual, Window, false},
      {"only the padding past each row", padding, Width, Height, Usual, Window, false},
      {"the first pixel", firstPixel, Width, Height, Usual, Window, true},
      {"then nothing", nothing, Width, Height, Usual, Window, false},
      {"the last pixel", lastPixel, Width, Height, Usual, Window, true},
      {"after the window lost its picture", forget, Width, Height, Usual, Window, true},
      {"the same bytes in another shape", nothing, Width - 1, Height, Usual, Window, true},
      {"back to the usual shape", nothing, Width, Height, Usual, Window, true},
      {"the same frame in a window of another size", nothing, Width, Height, Usual, Window + 1,
       true},
      {"then nothing", nothing, Width, Height, Usual, Window + 1, false},
      {"the same bytes in another format", nothing, Width, Height, Other, Window + 1, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    SDL_Surface* surface = frames.Surface(step.width, step.height, step.format);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(shown.Record(*surface, step.windowWidth, Height), step.isNew);
  }
}

}  // namespace
}  // namespace kelmoran_test
