/*
 * Quick check that a new game has its hero, two NPCs and a running timer, and can tick.
 */
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

TEST_F(GameTest, StartsWithHeroAndTwoNpcs) {
  EXPECT_EQ(sprites_u::HeroTileX, 1);
  EXPECT_EQ(Form().NpcRoster->Count(), 2);
  EXPECT_TRUE(Form().DrawTimer.Enabled());
  Tick();
  EXPECT_EQ(Form().Draw.Surface().Width(), 475);
}

}  // namespace
}  // namespace kelmoran_test
