#include <SDL.h>
#include <gtest/gtest.h>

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
  KeyDown(platform::VK_RIGHT);
  Tick(2);
  EXPECT_FALSE(timer.AsleepUntilEvent) << "the hero walks";
  KeyUp(platform::VK_RIGHT);
  Tick();
  EXPECT_TRUE(timer.AsleepUntilEvent) << "the hero stood still";

  Npc("teste")->WalkTo(6, 8);
  int ticks = 0;
  for (Tick(); !timer.AsleepUntilEvent && ticks < 100; Tick()) ++ticks;
  EXPECT_GT(ticks, 10) << "awake all the way, one cell per several ticks";
  EXPECT_EQ(Npc("teste")->Column, 6);
  EXPECT_EQ(Npc("teste")->Row, 8) << "asleep only once the NPC arrived";
}

TEST_F(MainWindowTest, NoTickRunsWhileTheSurfaceCannotBeDrawnOn) {
  KeyDown(platform::VK_RIGHT);
  Tick();
  ASSERT_EQ(HeroOffsetX, 4.5);
  {
    const RefusedBackSurfaces refused;
    LoseSurfaces(Form());
    Tick(5);
    EXPECT_EQ(HeroOffsetX, 4.5) << "nothing moves in a skipped tick";
  }
  // Once the surfaces come back the game goes on from where it stood.
  Tick();
  EXPECT_EQ(HeroOffsetX, 9.0);
  EXPECT_NE(Pixel(200, 200), 0u) << "the pictures were set up again";
}

TEST_F(MainWindowTest, AMinimizedOrEmptyWindowSkipsTicks) {
  KeyDown(platform::VK_DOWN);
  Form().ResizeClient(0, 0);
  Tick(3);
  EXPECT_EQ(HeroOffsetY, 16.0);
  Form().ResizeClient(300, 200);
  Tick();
  EXPECT_EQ(HeroTileY, 2);
  EXPECT_EQ(Form().Draw.Surface().Width(), 300) << "the back surface follows the client area";
}

}  // namespace
}  // namespace kelmoran_test
