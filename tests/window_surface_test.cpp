// What the window shows: the same frames whether the game draws straight on the window's own
// surface or on a surface of its own that is copied over, through resizes and repaints.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "main_f.h"
#include "platform/virtual_keys.h"
#include "sprites_u.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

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

void Tick(main_f::TMainForm& form) { form.DrawTimerTimer(&form.DrawTimer, 1); }

// The hero walks right, then down while "teste" is sent walking; the window after every tick.
std::vector<TFrame> PlayedFrames(main_f::TMainForm& form) {
  std::vector<TFrame> frames;
  form.KeyDown(platform::VK_RIGHT, 0);
  for (int i = 0; i < 12; ++i) {
    Tick(form);
    frames.push_back(Shown(form));
  }
  form.KeyUp(platform::VK_RIGHT, 0);
  form.KeyDown(platform::VK_DOWN, 0);
  form.Draw.MouseUp(platform::TMouseButton::mbLeft, 0, 300, 200);
  for (int i = 0; i < 12; ++i) {
    Tick(form);
    frames.push_back(Shown(form));
  }
  form.KeyUp(platform::VK_DOWN, 0);
  return frames;
}

TEST(WindowSurfaceTest, TheWindowShowsTheSameFramesAsWhenASurfaceOfItsOwnIsCopiedOver) {
  platform::TApplication& application = HeadlessApplication();
  application.SetActive(true);
  std::vector<TFrame> direct;
  {
    auto form = std::make_unique<main_f::TMainForm>(application);
    ASSERT_EQ(form->Draw.Surface().Handle(), SDL_GetWindowSurface(form->Window()))
        << "a window of the back surface's size and format is drawn on directly";
    direct = PlayedFrames(*form);
  }
  std::vector<TFrame> copied;
  {
    auto form = std::make_unique<main_f::TMainForm>(application);
    // A back surface that does not follow the window is always one of its own.
    form->Draw.AutoSize = false;
    form->Draw.SurfaceWidth = ClientWidth;
    form->Draw.SurfaceHeight = ClientHeight;
    form->Draw.Initialize();
    ASSERT_NE(form->Draw.Surface().Handle(), SDL_GetWindowSurface(form->Window()));
    copied = PlayedFrames(*form);
  }
  ASSERT_EQ(direct.size(), copied.size());
  EXPECT_NE(direct.front().Pixels, direct.back().Pixels) << "the frames show the walk";
  for (std::size_t i = 0; i < direct.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "tick " << i + 1);
    ASSERT_EQ(direct[i].Width, ClientWidth);
    ASSERT_EQ(direct[i].Height, ClientHeight);
    EXPECT_TRUE(direct[i].Pixels == copied[i].Pixels) << "the frames differ";
  }
}

// A fill waits for the pixels to be needed; showing the frame needs them, even when nothing
// else was drawn after it.
TEST_F(GameTest, AFrameOfOnlyAFillIsShownFilled) {
  Tick();
  ASSERT_TRUE(Form().Draw.Surface().Adopted());
  Form().Draw.Surface().Fill(0x00336699);
  Form().Draw.Flip();
  const TFrame shown = Shown(Form());
  ASSERT_EQ(shown.Width, ClientWidth);
  EXPECT_EQ(shown.At(0, 0), 0x336699u);
  EXPECT_EQ(shown.At(ClientWidth / 2, ClientHeight / 2), 0x336699u);
  EXPECT_EQ(shown.At(ClientWidth - 1, ClientHeight - 1), 0x336699u);
}

// A repaint shows the last frame again, whichever surface it was drawn on.
TEST_F(GameTest, ARepaintShowsTheLastFrameAgain) {
  struct TCase {
    const char* Name;
    bool OwnSurface;
  };
  for (const TCase& c : {TCase{"drawn on the window", false}, TCase{"copied over", true}}) {
    SCOPED_TRACE(c.Name);
    if (c.OwnSurface) {
      Form().Draw.AutoSize = false;
      Form().Draw.SurfaceWidth = ClientWidth;
      Form().Draw.SurfaceHeight = ClientHeight;
      Form().Draw.Initialize();
    }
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
}

// Resizing the window through the form gives a black back surface of the new size at once,
// drawn on and shown from the next tick.
TEST_F(GameTest, AResizedWindowStartsBlackAndThenShowsFramesOfItsNewSize) {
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
TEST_F(GameTest, RestoredSurfacesAreBlackUntilTheNextTick) {
  Tick();
  ASSERT_NE(Shown(Form()).At(200, 200), 0u);
  Form().Draw.LoseSurfaces();
  SendWindowEvent(Form(), SDL_WINDOWEVENT_EXPOSED);
  const TFrame shown = Shown(Form());
  ASSERT_EQ(shown.Width, ClientWidth);
  EXPECT_EQ(shown.Pixels, std::vector<std::uint32_t>(shown.Pixels.size(), 0u));
  Tick();
  EXPECT_NE(Shown(Form()).At(200, 200), 0u);
}

// A client area the window does not have (the system has not resized it yet) keeps a back
// surface of its own, shown unscaled and centred.
TEST_F(GameTest, ABackSurfaceOfAnotherSizeThanTheWindowIsShownCentred) {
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
TEST_F(GameTest, AFrameDrawnWhileTheWindowChangedSizeUnheardIsShownCentred) {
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
TEST_F(GameTest, AWindowSizeBeyondTheDisplaysIsClampedToThem) {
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
