/*
 * Drives the main window headless: a test feeds in key presses, sizes or NPC orders, runs ticks by
 * hand, then reads back the form, the hero, the NPCs and the drawn pixels. The hero's cell and
 * offsets live in sprites_u, outside the form, so the tests read them there. Input and ticks must
 * come in the right order, as a key moves the hero only in a tick that follows it. Two tests also
 * watch the timer's sleep flag to tell when a walk has come to rest.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/virtual_keys.h"
#include "support/game_fixture.h"
#include "support/refused_surfaces.h"

namespace kelmoran_test {
namespace {

using MainWindowTest = GameTest;

using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;
using sprites_u::HeroTileX;
using sprites_u::HeroTileY;

TEST_F(MainWindowTest, OpensWithItsStoredSettings) {
  main_f::TMainForm& form = Form();
  EXPECT_STREQ(SDL_GetWindowTitle(form.Window()), "MainForm");
  int left = 0, top = 0;
  SDL_GetWindowPosition(form.Window(), &left, &top);
  EXPECT_EQ(left, 380);
  EXPECT_EQ(top, 179);
  // The outer size less the 8 x 27 frame gives the client size checked below: 483 - 8 = 475 and
  // 291 - 27 = 264.
  EXPECT_EQ(form.Width(), 483);
  EXPECT_EQ(form.Height(), 291);
  EXPECT_EQ(form.ClientWidth(), 475) << "no frame is reported headless: the stored design's 8 x 27";
  EXPECT_EQ(form.ClientHeight(), 264);
  EXPECT_TRUE(form.KeyPreview);
  EXPECT_EQ(form.DrawTimer.Interval, 100);
  EXPECT_TRUE(form.DrawTimer.ActiveOnly);
  EXPECT_EQ(form.TileList.Item(1)->Name, "deserto");
  EXPECT_EQ(form.ObjList.Item(0)->PatternHeight, 163);
}

TEST_F(MainWindowTest, CreationBuildsTheGameInItsOrder) {
  // The hero was placed before its offsets were set: at (32, 2), not (32, 18).
  EXPECT_EQ(Hero().X, 32.0);
  // The offset of 16 reaches Y with the first tick: 2 + 16 = 18, the value the idle tick test
  // expects.
  EXPECT_EQ(Hero().Y, 2.0);
  EXPECT_EQ(HeroTileX, 1);
  EXPECT_EQ(HeroTileY, 1);
  EXPECT_EQ(HeroOffsetX, 0.0);
  EXPECT_EQ(HeroOffsetY, 16.0);
  EXPECT_TRUE(Hero().Standing);
  EXPECT_EQ(Hero().Facing, sprites_u::FacingDown);
  // The surface is set up after the window got its size.
  EXPECT_EQ(Form().Draw.Surface().Width(), 475);
  EXPECT_EQ(Form().Draw.Surface().Height(), 264);
  // Fatal on a wrong count, because the next lines read entries 0 and 1.
  ASSERT_EQ(Form().NpcRoster->Count(), 2);
  EXPECT_EQ(Form().NpcRoster->Strings(0), "teste");
  EXPECT_EQ(Form().NpcRoster->Strings(1), "teste2");
  EXPECT_EQ(Npc("teste")->Column, 4);
  EXPECT_EQ(Npc("teste")->Row, 6);
  EXPECT_EQ(Npc("teste2")->Column, 2);
  EXPECT_EQ(Npc("teste2")->Row, 3);
  // The surface's initialization event started the timer.
  EXPECT_TRUE(Form().DrawTimer.Enabled());
  EXPECT_EQ(Form().Engine.Engine.Count(), 3);
  Tick();
  EXPECT_EQ(Form().Draw.Surface().Width(), 475) << "the first tick keeps the surface";
}

// TESTE matches the listed teste, so neither the roster nor the engine grows, and the NPC stays in
// column 4 instead of going to 9.
TEST_F(MainWindowTest, SpawningANameAlreadyListedInOtherCaseAddsNothing) {
  Form().SpawnNpc("TESTE", 9, 9);
  EXPECT_EQ(Form().NpcRoster->Count(), 2);
  EXPECT_EQ(Form().Engine.Engine.Count(), 3);
  EXPECT_EQ(Npc("teste")->Column, 4);
}

TEST_F(MainWindowTest, ATickDrawsAFrameAndAnIdleTickChangesNothing) {
  Tick();
  const double y = Hero().Y;
  EXPECT_EQ(y, 18.0);
  EXPECT_NE(Pixel(200, 200), 0u) << "the ground was drawn";
  const std::uint32_t before = Pixel(40, 40);
  Tick(3);
  EXPECT_EQ(Pixel(40, 40), before);
  EXPECT_EQ(Hero().Y, y);
  EXPECT_TRUE(Hero().Standing);
}

// From rest a tick only draws the same frame again: the timer waits for the next event.
TEST_F(MainWindowTest, TheTimerSleepsOnceNothingMoves) {
  const platform::TDXTimer& timer = Form().DrawTimer;
  Tick();
  EXPECT_TRUE(timer.AsleepUntilEvent) << "nothing moves at the start";
  // The timer sleeps at this point; the key has to wake it, and a walk has to keep it awake over
  // both ticks.
  KeyDown(platform::VK_RIGHT);
  Tick(2);
  EXPECT_FALSE(timer.AsleepUntilEvent) << "the hero walks";
  KeyUp(platform::VK_RIGHT);
  Tick();
  EXPECT_TRUE(timer.AsleepUntilEvent) << "the hero stood still";

  Npc("teste")->WalkTo(6, 8);
  int ticks = 0;
  // The loop ticks once before it first looks at the flag, which may still be set from the rest
  // before. The limit of 100 keeps a walk that never rests from hanging the test.
  for (Tick(); !timer.AsleepUntilEvent && ticks < 100; Tick()) ++ticks;
  EXPECT_GT(ticks, 10) << "awake all the way, one cell per several ticks";
  EXPECT_EQ(Npc("teste")->Column, 6);
  EXPECT_EQ(Npc("teste")->Row, 8) << "asleep only once the NPC arrived";
}

// Asleep, the window keeps showing the last frame drawn: it must be the frame every further
// tick would draw. Each case starts a walk from where the last one came to rest.
TEST_F(MainWindowTest, TheFrameLeftShowingAtRestIsTheOneAFurtherTickDraws) {
  // Copies the surface row by row, so index i is pixel (i % width, i / width): at a width of 475,
  // index 480 is pixel (5, 1).
  const auto frame = [this] {
    std::vector<std::uint32_t> pixels;
    const platform::TDirectDrawSurface& surface = Form().Draw.Surface();
    for (int y = 0; y < surface.Height(); ++y) {
      for (int x = 0; x < surface.Width(); ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  };
  const struct {
    const char* walk;
    std::function<void()> start;
  } cases[] = {
      {"the hero walks down onto teste2, which goes",
       [this] {
         KeyDown(platform::VK_DOWN);
         Tick(9);
         KeyUp(platform::VK_DOWN);
       }},
      {"the hero walks right and stands",
       [this] {
         KeyDown(platform::VK_RIGHT);
         Tick(3);
         KeyUp(platform::VK_RIGHT);
       }},
      {"teste walks one cell right", [this] { Npc("teste")->WalkTo(5, 6); }},
      {"teste walks one cell down", [this] { Npc("teste")->WalkTo(5, 7); }},
      {"teste walks until the tree's trunk stops it", [this] { Npc("teste")->WalkTo(7, 5); }},
  };
  Tick();
  // teste2 stands at (2, 3), so from column 2 the first walk down leads straight into it.
  PutHero(2, 1, 0.0, 16.0);
  // The cases share one game and depend on their order: teste goes from (4, 6) to (5, 6), then (5,
  // 7), and ends at (7, 6).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walk);
    c.start();
    int ticks = 0;
    for (Tick(); !Form().DrawTimer.AsleepUntilEvent && ticks < 500; Tick()) ++ticks;
    ASSERT_TRUE(Form().DrawTimer.AsleepUntilEvent) << "the walk came to rest";
    const std::vector<std::uint32_t> atRest = frame();
    // Run by hand although the timer sleeps, to get the frame that a further tick would draw.
    Tick();
    const std::vector<std::uint32_t> next = frame();
    // Emscripten's C++ library has no std::ranges::mismatch.
    EXPECT_EQ(std::mismatch(atRest.begin(), atRest.end(), next.begin(), next.end()).first -
                  atRest.begin(),
              static_cast<std::ptrdiff_t>(atRest.size()))
        << "the first pixel that differs, counted row by row";
    EXPECT_TRUE(Form().DrawTimer.AsleepUntilEvent);
  }
  EXPECT_EQ(Npc("teste2"), nullptr) << "the hero touched teste2";
  EXPECT_EQ(Npc("teste")->Column, 7);
  EXPECT_EQ(Npc("teste")->Row, 6) << "the trunk at (7, 5) stopped teste below it";
}

TEST_F(MainWindowTest, NoTickRunsWhileTheSurfaceCannotBeDrawnOn) {
  KeyDown(platform::VK_RIGHT);
  Tick();
  ASSERT_EQ(HeroOffsetX, 4.5);
  {
    // Holds until the block ends, and is made before the surfaces are lost so that the five ticks
    // cannot get new ones.
    const RefusedBackSurfaces refused;
    LoseSurfaces(Form());
    Tick(5);
    EXPECT_EQ(HeroOffsetX, 4.5) << "nothing moves in a skipped tick";
  }
  // Once the surfaces come back the game goes on from where it stood.
  Tick();
  // One step of 4.5 more, with the key still held: the five skipped ticks are not made up for.
  EXPECT_EQ(HeroOffsetX, 9.0);
  EXPECT_NE(Pixel(200, 200), 0u) << "the pictures were set up again";
}

TEST_F(MainWindowTest, AMinimizedOrEmptyWindowSkipsTicks) {
  KeyDown(platform::VK_DOWN);
  Form().ResizeClient(0, 0);
  Tick(3);
  // Still the offset from creation: with no client area, three ticks with the key held moved
  // nothing.
  EXPECT_EQ(HeroOffsetY, 16.0);
  Form().ResizeClient(300, 200);
  Tick();
  EXPECT_EQ(HeroTileY, 2);
  EXPECT_EQ(Form().Draw.Surface().Width(), 300) << "the back surface follows the client area";
}

}  // namespace
}  // namespace kelmoran_test
