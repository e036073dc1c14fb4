// What the window shows: the frames drawn, through resizes and repaints, each shown once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <vector>

#include "main_f.h"
#include "platform/virtual_keys.h"
#include "sprites_u.h"
#include "support/game_fixture.h"
#include "support/refused_surfaces.h"

namespace kelmoran_test {
namespace {

using WindowSurfaceTest = GameTest;

constexpr int ClientWidth = 475;
constexpr int ClientHeight = 264;

struct TFrame {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, row by row

  std::uint32_t At(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
  }
};

// The pixels the window shows. Only after a Flip, when the window's surface is current.
TFrame Shown(main_f::TMainForm& form) {
  SDL_Surface* window = SDL_GetWindowSurface(form.Window());
  TFrame frame;
  if (!window) return frame;
  SDL_Surface* plain = SDL_ConvertSurfaceFormat(window, SDL_PIXELFORMAT_XRGB8888, 0);
  frame.Width = plain->w;
  frame.Height = plain->h;
  for (int y = 0; y < plain->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(plain->pixels) + y * plain->pitch);
    for (int x = 0; x < plain->w; ++x) frame.Pixels.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(plain);
  return frame;
}

TFrame BackSurface(main_f::TMainForm& form) {
  platform::TDirectDrawSurface& surface = form.Draw.Surface();
  TFrame frame{surface.Width(), surface.Height(), {}};
  for (int y = 0; y < frame.Height; ++y) {
    for (int x = 0; x < frame.Width; ++x) frame.Pixels.push_back(surface.Pixel(x, y));
  }
  return frame;
}

// The window shows every frame drawn.
TEST_F(WindowSurfaceTest, TheWindowShowsEveryFrameDrawn) {
  KeyDown(platform::VK_RIGHT);
  Form().Draw.MouseUp(platform::TMouseButton::mbLeft, 0, 300, 200);
  std::vector<TFrame> shown;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(testing::Message() << "tick " << i + 1);
    Tick();
    shown.push_back(Shown(Form()));
    ASSERT_EQ(shown.back().Width, ClientWidth);
    ASSERT_EQ(shown.back().Height, ClientHeight);
    EXPECT_TRUE(shown.back().Pixels == BackSurface(Form()).Pixels) << "the frames differ";
  }
  EXPECT_NE(shown.front().Pixels, shown.back().Pixels) << "the frames show the walk";
}

#if GTEST_HAS_DEATH_TEST
// How many frames the window is given while run runs: SDL's dummy driver saves each one to a
// file in the working folder while SDL_VIDEO_DUMMY_SAVE_FRAMES is set. That cannot be taken
// back, so it is only ever set in a child process.
[[maybe_unused]] int FramesGivenWhile(const std::function<void()>& run) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "kelmoran-shown-frames";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  SDL_setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
  run();
  const auto count = std::distance(std::filesystem::directory_iterator(folder),
                                   std::filesystem::directory_iterator());
  return static_cast<int>(count);
}
#endif

// A frame like the one on show is not shown again, until the window has lost its picture.
TEST_F(WindowSurfaceTest, AnUnchangedFrameIsShownAgainOnlyWhenTheWindowLostItsPicture) {
#if GTEST_HAS_DEATH_TEST
  struct TCase {
    const char* What;
    std::function<void()> Then;
    int Shown;
  };
  const TCase cases[] = {
      {"a tick drawing the same frame", [&] { Tick(); }, 0},
      {"the window uncovered", [&] { SendWindowEvent(Form(), SDL_WINDOWEVENT_EXPOSED); }, 1},
      {"the window restored",
       [&] {
         SendWindowEvent(Form(), SDL_WINDOWEVENT_MINIMIZED);
         Tick();
         SendWindowEvent(Form(), SDL_WINDOWEVENT_RESTORED);
         Tick();
       },
       1},
      {"the window resized and back",
       [&] {
         Form().ResizeClient(300, 200);
         Form().ResizeClient(ClientWidth, ClientHeight);
         Tick();
       },
       1},
      {"a tick drawing the same picture otherwise: an NPC a pixel on, behind the tree",
       [&] {
         Npc("teste")->OffsetX += 1;
         Tick();
       },
       0},
      {"a tick drawing another frame",
       [&] {
         Form().Draw.MouseMove(0, 100, 100);
         Tick();
       },
       1},
  };
  // Wholly hidden by the tree, a pixel on or not.
  Npc("teste")->PlaceAt(7, 3);
  Tick();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EXIT(std::exit(FramesGivenWhile(c.Then)), testing::ExitedWithCode(c.Shown), "");
  }
#else
  GTEST_SKIP() << "needs a child process";
#endif
}

TEST_F(WindowSurfaceTest, AFrameOfOnlyAFillIsShownFilled) {
  Tick();
  Form().Draw.Surface().Fill(0x00336699);
  Form().Draw.Flip();
  const TFrame shown = Shown(Form());
  ASSERT_EQ(shown.Width, ClientWidth);
  EXPECT_EQ(shown.At(0, 0), 0x336699u);
  EXPECT_EQ(shown.At(ClientWidth / 2, ClientHeight / 2), 0x336699u);
  EXPECT_EQ(shown.At(ClientWidth - 1, ClientHeight - 1), 0x336699u);
}

// A repaint shows the last frame again.
TEST_F(WindowSurfaceTest, ARepaintShowsTheLastFrameAgain) {
  KeyDown(platform::VK_RIGHT);
  Tick(5);
  KeyUp(platform::VK_RIGHT);
  const TFrame last = BackSurface(Form());
  SendWindowEvent(Form(), SDL_WINDOWEVENT_EXPOSED);
  const TFrame shown = Shown(Form());
  ASSERT_EQ(shown.Width, ClientWidth);
  EXPECT_TRUE(shown.Pixels == last.Pixels);
  EXPECT_NE(shown.At(200, 200), 0u) << "the ground is shown";
}

// Resizing the window through the form gives a black back surface of the new size at once,
// drawn on and shown from the next tick.
TEST_F(WindowSurfaceTest, AResizedWindowStartsBlackAndThenShowsFramesOfItsNewSize) {
  struct TCase {
    int Width;
    int Height;
  };
  // The form's outer size adds the 8 x 27 frame assumed where the system reports none.
  for (const TCase& c : {TCase{300, 200}, TCase{640, 480}, TCase{ClientWidth, ClientHeight}}) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    Tick();
    Form().SetWidth(c.Width + 8);
    Form().SetHeight(c.Height + 27);
    ASSERT_EQ(Form().Draw.Surface().Width(), c.Width);
    ASSERT_EQ(Form().Draw.Surface().Height(), c.Height);
    const TFrame cleared = BackSurface(Form());
    EXPECT_EQ(cleared.Pixels, std::vector<std::uint32_t>(cleared.Pixels.size(), 0u));
    SendWindowEvent(Form(), SDL_WINDOWEVENT_EXPOSED);
    EXPECT_EQ(Shown(Form()).Pixels, cleared.Pixels) << "the repaint shows the black surface";
    Tick();
    const TFrame shown = Shown(Form());
    ASSERT_EQ(shown.Width, c.Width);
    ASSERT_EQ(shown.Height, c.Height);
    EXPECT_TRUE(shown.Pixels == BackSurface(Form()).Pixels);
    EXPECT_NE(shown.At(c.Width / 2, c.Height / 2), 0u) << "the ground is shown";
  }
  SDL_FlushEvent(SDL_WINDOWEVENT);
}

// Surfaces the system took away come back black: a repaint before the next tick shows black.
TEST_F(WindowSurfaceTest, RestoredSurfacesAreBlackUntilTheNextTick) {
  Tick();
  ASSERT_NE(Shown(Form()).At(200, 200), 0u);
  LoseSurfaces(Form());
  SendWindowEvent(Form(), SDL_WINDOWEVENT_EXPOSED);
  const TFrame shown = Shown(Form());
  ASSERT_EQ(shown.Width, ClientWidth);
  EXPECT_EQ(shown.Pixels, std::vector<std::uint32_t>(shown.Pixels.size(), 0u));
  Tick();
  EXPECT_NE(Shown(Form()).At(200, 200), 0u);
}

// A client area the window does not have (the system has not resized it yet) keeps a back
// surface of its own, shown unscaled and centred.
TEST_F(WindowSurfaceTest, ABackSurfaceOfAnotherSizeThanTheWindowIsShownCentred) {
  struct TCase {
    int Width;
    int Height;
    int Left;  // (475 - Width) / 2
    int Top;   // (264 - Height) / 2
  };
  for (const TCase& c : {TCase{300, 200, 87, 32}, TCase{101, 50, 187, 107}}) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    Form().ResizeClient(c.Width, c.Height);
    Tick();
    const TFrame back = BackSurface(Form());
    ASSERT_EQ(back.Width, c.Width);
    const TFrame shown = Shown(Form());
    ASSERT_EQ(shown.Width, ClientWidth);
    ASSERT_EQ(shown.Height, ClientHeight);
    int differing = 0;
    for (int y = 0; y < c.Height; ++y) {
      for (int x = 0; x < c.Width; ++x)
        differing += shown.At(c.Left + x, c.Top + y) != back.At(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

// The window changes size before the form hears of it: the frame drawn meanwhile is still
// shown, centred in the window's new surface, and once the form hears of the new size the
// frames fill the window again.
TEST_F(WindowSurfaceTest, AFrameDrawnWhileTheWindowChangedSizeUnheardIsShownCentred) {
  Tick();
  SDL_SetWindowSize(Form().Window(), 501, 300);
  Tick();
  const TFrame back = BackSurface(Form());
  ASSERT_EQ(back.Width, ClientWidth);
  ASSERT_EQ(back.Height, ClientHeight);
  const TFrame shown = Shown(Form());
  ASSERT_EQ(shown.Width, 501);
  ASSERT_EQ(shown.Height, 300);
  // (501 - 475) / 2 = 13 across, (300 - 264) / 2 = 18 down.
  int differing = 0;
  for (int y = 0; y < ClientHeight; ++y) {
    for (int x = 0; x < ClientWidth; ++x) differing += shown.At(13 + x, 18 + y) != back.At(x, y);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_NE(back.At(200, 200), 0u);

  SendWindowEvent(Form(), SDL_WINDOWEVENT_SIZE_CHANGED, 501, 300);
  SDL_FlushEvent(SDL_WINDOWEVENT);
  Tick();
  const TFrame after = Shown(Form());
  ASSERT_EQ(after.Width, 501);
  EXPECT_TRUE(after.Pixels == BackSurface(Form()).Pixels);
  EXPECT_NE(after.At(490, 290), 0u) << "the frame now reaches the window's corner";
}

// Any program can tell the window it is far larger than every display together, and SDL
// believes it. The back surface stays within the displays, the window is asked for that size,
// and the game goes on drawing the whole window.
TEST_F(WindowSurfaceTest, AWindowSizeBeyondTheDisplaysIsClampedToThem) {
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
  ASSERT_EQ(SDL_GetNumVideoDisplays(), 1);
  struct TCase {
    int Width;
    int Height;
  };
  for (const TCase& c : {TCase{16 * display.w, 64}, TCase{64, 16 * display.h},
                         TCase{4 * display.w, 4 * display.h}}) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    const int width = std::min(c.Width, display.w), height = std::min(c.Height, display.h);
    SDL_SetWindowSize(Form().Window(), c.Width, c.Height);
    SendWindowEvent(Form(), SDL_WINDOWEVENT_SIZE_CHANGED, c.Width, c.Height);
    SDL_FlushEvent(SDL_WINDOWEVENT);
    EXPECT_EQ(Form().ClientWidth(), width);
    EXPECT_EQ(Form().ClientHeight(), height);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(Form().Window(), &windowWidth, &windowHeight);
    EXPECT_EQ(windowWidth, width);
    EXPECT_EQ(windowHeight, height);
    Tick();
    const TFrame back = BackSurface(Form());
    ASSERT_EQ(back.Width, width);
    ASSERT_EQ(back.Height, height);
    const TFrame shown = Shown(Form());
    EXPECT_TRUE(shown.Pixels == back.Pixels) << "the frame fills the window";
    EXPECT_NE(back.At(200, 40), 0u) << "the game draws";
  }
}

}  // namespace
}  // namespace kelmoran_test
