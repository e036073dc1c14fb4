// The sprite container as the one owner of its sprites, the rectangles of sprites anywhere a
// double can put them, and the components linked to a drawing surface.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dx_image_list.h"
#include "platform/dx_sprite.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using SpriteTest = GameTest;

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// A sprite that counts its own end.
class TCounted : public platform::TImageSprite {
 public:
  TCounted(platform::TSpriteEngine& parent, int& freed) : TImageSprite(parent), freed_(freed) {}
  ~TCounted() override { ++freed_; }

 private:
  int& freed_;
};

TEST(SpriteContainerTest, FreesASpriteOnRequestAndTheRestWhenItGoes) {
  int freed = 0;
  {
    platform::TSpriteEngine engine;
    TCounted& first = engine.Create<TCounted>(freed);
    TCounted& second = engine.Create<TCounted>(freed);
    TCounted& third = engine.Create<TCounted>(freed);
    ASSERT_EQ(engine.Count(), 3);
    engine.Free(second);
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(engine.Count(), 2);
    EXPECT_EQ(engine.Items(0), &first) << "the others keep their order";
    EXPECT_EQ(engine.Items(1), &third);
  }
  EXPECT_EQ(freed, 3);
}

TEST_F(SpriteTest, ARemovedNpcLeavesTheRosterAndTheContainerTogether) {
  const platform::TSprite* teste = Npc("teste");
  Form().RemoveNpc(Form().NpcRoster->IndexOf("teste"));
  EXPECT_EQ(Form().NpcRoster->IndexOf("teste"), -1);
  ASSERT_EQ(Form().Engine.Engine.Count(), 2);
  for (int i = 0; i < Form().Engine.Engine.Count(); ++i) {
    EXPECT_NE(Form().Engine.Engine.Items(i), teste);
  }
  Tick(2);
  EXPECT_EQ(Form().NpcRoster->Count(), 1);
}

// Truncated toward zero and held inside int, and the far edge held there too: a sprite at the
// edge of int, or beyond it, still has a rectangle that reads the right way round.
TEST(SpriteRectTest, AnyPositionGivesARectangleWithinInt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    double x, y;
    int left, top, right, bottom;
    int contacts;  // with a second sprite at the same place; -1: not asked
  };
  const Row rows[] = {
      {31.9, -0.5, 31, 0, 63, 48, 1},
      {-31.9, 18.0, -31, 18, 1, 66, 1},
      {IntMax - 0.5, IntMax - 20.0, IntMax - 1, IntMax - 20, IntMax, IntMax, 1},
      {1e300, infinity, IntMax, IntMax, IntMax, IntMax, 0},
      {-1e300, -infinity, IntMin, IntMin, IntMin + 32, IntMin + 48, -1},
      {nan, nan, 0, 0, 32, 48, 1},
  };
  platform::TSpriteEngine engine;
  platform::TSprite& sprite = engine.Create<platform::TImageSprite>();
  platform::TSprite& other = engine.Create<platform::TImageSprite>();
  sprite.Width = other.Width = 32;
  sprite.Height = other.Height = 48;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
    sprite.X = other.X = row.x;
    sprite.Y = other.Y = row.y;
    const platform::TRect rect = sprite.SpriteRect();
    EXPECT_EQ(rect.Left, row.left);
    EXPECT_EQ(rect.Top, row.top);
    EXPECT_EQ(rect.Right, row.right);
    EXPECT_EQ(rect.Bottom, row.bottom);
    const int contacts = sprite.CheckContacts();
    if (row.contacts >= 0) {
      EXPECT_EQ(contacts, row.contacts) << "a sprite on the same place";
    }
  }
}

TEST(SpriteRectTest, APatternPastTheEndOfIntIsHeldThere) {
  platform::TSpriteEngine engine;
  auto& sprite = engine.Create<platform::TImageSprite>();
  sprite.FirstFrame = 12;
  sprite.FrameCount = IntMax;
  sprite.Phase = 1e12;
  EXPECT_EQ(sprite.CurrentPattern(), IntMax);
  sprite.Phase = 2.5;
  EXPECT_EQ(sprite.CurrentPattern(), 14);
}

// Drawn anywhere a double can put it, an actor off the surface draws nothing, and nothing on
// the way to the surface leaves int.
TEST_F(SpriteTest, AnActorAnywhereOffTheSurfaceDrawsNothing) {
  Tick();
  std::vector<std::uint32_t> before;
  for (int y = 0; y < 264; y += 3) {
    for (int x = 0; x < 475; x += 3) before.push_back(Pixel(x, y));
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double places[][2] = {{-1e300, 0.0}, {1e300, 0.0}, {0.0, -1e300}, {0.0, 1e300},
                              {IntMax - 1.0, IntMax - 1.0}, {IntMin + 1.0, IntMin + 1.0},
                              {-32.0, 10.0}, {475.0, 10.0}, {nan, -48.0}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place[0] << ", " << place[1]);
    Hero().X = place[0];
    Hero().Y = place[1];
    Hero().DrawFrame();
    std::size_t i = 0;
    for (int y = 0; y < 264; y += 3) {
      for (int x = 0; x < 475; x += 3) ASSERT_EQ(Pixel(x, y), before[i++]) << x << "," << y;
    }
  }
}

// A component linked to a drawing surface unlinks when it goes, before the surface or after it.
TEST_F(SpriteTest, ComponentsLinkedToTheSurfaceUnlinkWhenTheyGo) {
  auto early = std::make_unique<platform::TDXImageList>(Form().Draw);
  early.reset();
  EXPECT_NO_THROW(Form().Draw.Initialize()) << "no set-up reaches the list that is gone";
  EXPECT_TRUE(Form().Draw.CanDraw());

  auto draw = std::make_unique<platform::TDXDraw>(Form());
  platform::TDXImageList late(*draw);
  draw.reset();
}

}  // namespace
}  // namespace kelmoran_test
