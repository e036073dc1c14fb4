// The hero and the walking NPCs: walk cycles, movement inside and between cells, blocked
// steps, walk orders and the hero's contacts.
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;
using sprites_u::HeroTileX;
using sprites_u::HeroTileY;
using sprites_u::TNPC;

constexpr std::uint16_t Left = 37;
constexpr std::uint16_t Up = 38;
constexpr std::uint16_t Right = 39;
constexpr std::uint16_t Down = 40;

constexpr std::uint8_t FaceUp = 0;
constexpr std::uint8_t FaceDown = 1;
constexpr std::uint8_t FaceRight = 2;
constexpr std::uint8_t FaceLeft = 3;

const char* KeyName(std::uint16_t key) {
  switch (key) {
    case Left: return "left";
    case Up: return "up";
    case Right: return "right";
    default: return "down";
  }
}

// The hero put at a place, one arrow held for some ticks, and where it must end.
struct THeroWalk {
  int tileX, tileY;
  double offsetX, offsetY;
  std::uint16_t key;
  int endTileX, endTileY;
  double endOffsetX, endOffsetY;
};

class ActorTest : public GameTest {
 protected:
  void ExpectWalks(std::span<const THeroWalk> walks, int ticks) {
    for (const THeroWalk& walk : walks) {
      SCOPED_TRACE(testing::Message() << KeyName(walk.key) << " from (" << walk.tileX << ", "
                                      << walk.tileY << ") offsets (" << walk.offsetX << ", "
                                      << walk.offsetY << ")");
      PutHero(walk.tileX, walk.tileY, walk.offsetX, walk.offsetY);
      KeyDown(walk.key);
      Tick(ticks);
      KeyUp(walk.key);
      ExpectHeroAt(walk.endTileX, walk.endTileY, walk.endOffsetX, walk.endOffsetY);
    }
  }
  void Press(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t key : keys) KeyDown(key);
  }
  static void ExpectHeroAt(int tileX, int tileY, double offsetX, double offsetY) {
    EXPECT_EQ(HeroTileX, tileX);
    EXPECT_EQ(HeroTileY, tileY);
    EXPECT_EQ(HeroOffsetX, offsetX);
    EXPECT_EQ(HeroOffsetY, offsetY);
  }
  // The NPC "teste" on a cell of its own, standing, offsets 0.
  TNPC& Teste(int column, int row) {
    TNPC& npc = *Npc("teste");
    npc.PlaceAt(column, row);
    npc.OffsetX = 0.0;
    npc.OffsetY = 0.0;
    return npc;
  }
};

// ---- Walk cycles ----

TEST_F(ActorTest, HeroWalkCycleFromRestThenRestingPose) {
  struct Row {
    std::uint16_t key;
    int firstFrame;
  };
  const Row rows[] = {{Down, 0}, {Left, 4}, {Right, 8}, {Up, 12}};
  for (const Row& row : rows) {
    SCOPED_TRACE(KeyName(row.key));
    PutHero(10, 10, 0.0, 0.0);
    Hero().SetStanding(true);
    KeyDown(row.key);
    // Three frames a tick from phase 0: columns 3, 2, 1, 0 and round again.
    const int columns[] = {3, 2, 1, 0, 3, 2, 1, 0};
    for (int tick = 0; tick < 8; ++tick) {
      Tick();
      EXPECT_EQ(Hero().CurrentPattern(), row.firstFrame + columns[tick]) << "tick " << tick + 1;
      EXPECT_FALSE(Hero().Standing);
    }
    Tick();  // column 3 again, then the key goes up
    KeyUp(row.key);
    EXPECT_TRUE(Hero().Standing);
    EXPECT_EQ(Hero().CurrentPattern(), row.firstFrame);
    EXPECT_EQ(Hero().Phase, 0.0);
    Tick(3);
    EXPECT_EQ(Hero().CurrentPattern(), row.firstFrame) << "still resting";
  }
}

// The game sums 0.9 a tick in doubles; the decimals below are the sums the rules give.
constexpr double PhaseTolerance = 1e-9;

TEST_F(ActorTest, NpcWalkCycleAdvancesNineTenthsOfAFrameATick) {
  TNPC& npc = *Npc("teste");
  npc.WalkTo(20, 6);
  struct Row {
    double phase;
    int column;
  };
  // 0.9 a tick from rest, wrapped into [0, 4): tick 5 is 4.5 - 4, tick 9 is 8.1 - 8.
  const Row rows[] = {{0.9, 0}, {1.8, 1}, {2.7, 2}, {3.6, 3}, {0.5, 0},
                      {1.4, 1}, {2.3, 2}, {3.2, 3}, {0.1, 0}};
  for (int tick = 0; tick < 9; ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick + 1);
    Tick();
    EXPECT_NEAR(npc.Phase, rows[tick].phase, PhaseTolerance);
    EXPECT_EQ(npc.CurrentPattern(), 8 + rows[tick].column);
  }
}

TEST_F(ActorTest, TurningMidWalkKeepsThePhase) {
  // Hero: one tick right (phase 3), then up instead: phase 6 -> 2 in the up row.
  PutHero(10, 10, 0.0, 0.0);
  KeyDown(Right);
  Tick();
  ASSERT_EQ(Hero().CurrentPattern(), 11);
  KeyDown(Up);
  KeyUp(Right);
  Tick();
  EXPECT_EQ(Hero().Facing, FaceUp);
  EXPECT_EQ(Hero().Phase, 2.0);
  EXPECT_EQ(Hero().CurrentPattern(), 14);
  KeyUp(Up);

  // NPC: two ticks right (phase 1.8), then an order straight up: 2.7 in the up row.
  TNPC& npc = Teste(20, 20);
  npc.WalkTo(24, 20);
  Tick(2);
  ASSERT_EQ(npc.CurrentPattern(), 9);
  npc.WalkTo(20, 18);
  Tick();
  EXPECT_EQ(npc.Facing, FaceUp);
  EXPECT_EQ(npc.CurrentPattern(), 14);
  EXPECT_NEAR(npc.Phase, 2.7, PhaseTolerance);
}

TEST_F(ActorTest, FacingAndStandingOperations) {
  struct Row {
    bool hero;
    std::uint8_t facing;
    int firstFrame;
  };
  const Row rows[] = {{true, FaceUp, 12},    {true, FaceDown, 0},  {true, FaceRight, 8},
                      {true, FaceLeft, 4},   {false, FaceUp, 12},  {false, FaceDown, 0},
                      {false, FaceRight, 8}, {false, FaceLeft, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.hero ? "hero" : "npc") << " facing "
                                    << int{row.facing});
    sprites_u::TActor& actor = row.hero ? static_cast<sprites_u::TActor&>(Hero()) : *Npc("teste");
    actor.SetStanding(false);
    actor.Phase = 2.5;
    actor.SetFacing(row.facing);
    EXPECT_EQ(actor.Phase, 2.5);
    EXPECT_EQ(actor.CurrentPattern(), row.firstFrame + 2);
    actor.SetStanding(false);
    EXPECT_EQ(actor.CurrentPattern(), row.firstFrame + 2) << "not standing changes nothing";
    actor.SetStanding(true);
    EXPECT_EQ(actor.Phase, 0.0);
    EXPECT_EQ(actor.Facing, row.facing);
    EXPECT_EQ(actor.CurrentPattern(), row.firstFrame);
  }
}

// ---- Hero movement ----

TEST_F(ActorTest, HeroChangesCellWhenTheOffsetReachesTwenty) {
  const THeroWalk walks[] = {
      {10, 10, 18.0, 0.0, Right, 11, 10, -9.5, 0.0},
      {10, 10, 15.5, 0.0, Right, 11, 10, -12.0, 0.0},  // exactly 20
      {10, 10, 15.25, 0.0, Right, 10, 10, 19.75, 0.0},
      {10, 10, -15.5, 0.0, Left, 9, 10, 12.0, 0.0},  // exactly -20
      {10, 10, -15.25, 0.0, Left, 10, 10, -19.75, 0.0},
      {10, 10, -18.0, 0.0, Left, 9, 10, 9.5, 0.0},
      {10, 10, 0.0, 15.5, Down, 10, 11, 0.0, -12.0},
      {10, 10, 0.0, 15.25, Down, 10, 10, 0.0, 19.75},
      {10, 10, 0.0, -15.5, Up, 10, 9, 0.0, 12.0},
      {10, 10, 0.0, -15.25, Up, 10, 10, 0.0, -19.75},
      {1, 1, 0.0, 16.0, Down, 1, 2, 0.0, -11.5},  // from the start
      {10, 10, 0.0, 0.0, Right, 10, 10, 4.5, 0.0},
  };
  ExpectWalks(walks, 1);
}

TEST_F(ActorTest, HeroPressesEighteenPixelsTowardsAClosedNeighbour) {
  struct Row {
    int tileX, tileY;
    std::uint16_t key;
    std::uint8_t facing;
    int firstFrame;
  };
  const Row rows[] = {
      {9, 5, Left, FaceLeft, 4},    {6, 5, Right, FaceRight, 8},  // the tree's footprint
      {7, 6, Up, FaceUp, 12},       {7, 4, Down, FaceDown, 0},
      {8, 6, Up, FaceUp, 12},       {0, 10, Left, FaceLeft, 4},  // the map's edges
      {75, 10, Right, FaceRight, 8}, {10, 0, Up, FaceUp, 12},
      {10, 75, Down, FaceDown, 0},   {0, 0, Up, FaceUp, 12},
      {0, 0, Left, FaceLeft, 4},     {75, 75, Right, FaceRight, 8},
      {75, 75, Down, FaceDown, 0},
  };
  const double magnitudes[] = {4.5, 9.0, 13.5, 18.0, 18.0, 18.0, 18.0};
  const int columns[] = {3, 2, 1, 0, 3, 2, 1};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << KeyName(row.key) << " from (" << row.tileX << ", "
                                    << row.tileY << ")");
    PutHero(row.tileX, row.tileY, 0.0, 0.0);
    Hero().SetStanding(true);
    KeyDown(row.key);
    const bool horizontal = row.key == Left || row.key == Right;
    const double sign = (row.key == Left || row.key == Up) ? -1.0 : 1.0;
    for (int tick = 0; tick < 7; ++tick) {
      Tick();
      SCOPED_TRACE(testing::Message() << "tick " << tick + 1);
      EXPECT_EQ(HeroTileX, row.tileX);
      EXPECT_EQ(HeroTileY, row.tileY);
      EXPECT_EQ(horizontal ? HeroOffsetX : HeroOffsetY, sign * magnitudes[tick]);
      EXPECT_EQ(horizontal ? HeroOffsetY : HeroOffsetX, 0.0);
      EXPECT_EQ(Hero().Facing, row.facing);
      EXPECT_EQ(Hero().CurrentPattern(), row.firstFrame + columns[tick]);
    }
    KeyUp(row.key);
  }
}

TEST_F(ActorTest, HeroWalkingToTheMapEdgeStaysOnTheMap) {
  // Twenty ticks of 4.5: one cell change at +-20, then the step past the edge is refused.
  const THeroWalk walks[] = {
      {1, 1, 0.0, 16.0, Left, 0, 1, -17.5, 16.0},
      {1, 1, 0.0, 16.0, Up, 1, 0, 0.0, -19.5},
      {74, 74, 0.0, 0.0, Right, 75, 74, 17.5, 0.0},
      {74, 74, 0.0, 0.0, Down, 74, 75, 0.0, 17.5},
  };
  ExpectWalks(walks, 20);
}

TEST_F(ActorTest, TwoKeysAtOnce) {
  struct Row {
    std::uint16_t first, second;
    double offsetX, offsetY;
    int endTileX, endTileY;
    double endOffsetX, endOffsetY;
    std::uint8_t facing;
  };
  const Row rows[] = {
      // Opposite keys cancel; the later direction of left, right, down, up decides the facing.
      {Left, Right, 0.0, 0.0, 10, 10, 0.0, 0.0, FaceRight},
      {Right, Left, 0.0, 0.0, 10, 10, 0.0, 0.0, FaceRight},
      {Left, Right, -16.0, 0.0, 9, 10, 16.0, 0.0, FaceRight},  // same map position
      {Up, Down, 0.0, 0.0, 10, 10, 0.0, 0.0, FaceUp},
      {Up, Down, 0.0, 16.0, 10, 11, 0.0, -16.0, FaceUp},  // same map position
      // Crossed keys move on both axes; up or down wins the facing.
      {Left, Up, 0.0, 0.0, 10, 10, -4.5, -4.5, FaceUp},
      {Up, Left, 0.0, 0.0, 10, 10, -4.5, -4.5, FaceUp},
      {Right, Down, 0.0, 0.0, 10, 10, 4.5, 4.5, FaceDown},
      {Left, Down, 0.0, 0.0, 10, 10, -4.5, 4.5, FaceDown},
      {Right, Up, 0.0, 0.0, 10, 10, 4.5, -4.5, FaceUp},
      {Right, Up, 18.0, -18.0, 11, 9, -9.5, 9.5, FaceUp},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << KeyName(row.first) << " + " << KeyName(row.second)
                                    << " from offsets (" << row.offsetX << ", " << row.offsetY
                                    << ")");
    PutHero(10, 10, row.offsetX, row.offsetY);
    Press({row.first, row.second});
    Tick();
    ExpectHeroAt(row.endTileX, row.endTileY, row.endOffsetX, row.endOffsetY);
    EXPECT_EQ(Hero().Facing, row.facing);
    KeyUp(row.first);
    EXPECT_FALSE(Hero().Standing) << "one key still held";
    KeyUp(row.second);
    EXPECT_TRUE(Hero().Standing);
  }
}

// ---- NPC walking ----

TEST_F(ActorTest, NpcWalksCellByCellAndComesToRest) {
  struct Row {
    int targetColumn, targetRow;
    int ticks;  // to arrival
    int beforeColumn, beforeRow;
    double beforeOffsetX, beforeOffsetY;
    double endOffsetX, endOffsetY;
    std::uint8_t facing;
  };
  // From (4, 6) at offsets 0, 0.75 pixel a tick.
  const Row rows[] = {
      {5, 6, 43, 4, 6, 31.5, 0.0, 0.25, 0.0, FaceRight},
      {3, 6, 44, 4, 6, -32.25, 0.0, -1.0, 0.0, FaceLeft},
      {4, 5, 43, 4, 6, 0.0, -31.5, 0.0, -0.25, FaceUp},
      {4, 7, 43, 4, 6, 0.0, 31.5, 0.0, 0.25, FaceDown},
      // Diagonal all the way: up is handled after right and decides the facing.
      {6, 4, 86, 5, 5, 31.75, -31.75, 0.5, -0.5, FaceUp},
      // Diagonal for one cell, then straight right.
      {6, 5, 86, 5, 5, 31.75, -0.25, 0.5, -0.25, FaceRight},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "to (" << row.targetColumn << ", " << row.targetRow
                                    << ")");
    TNPC& npc = Teste(4, 6);
    npc.WalkTo(row.targetColumn, row.targetRow);
    Tick(row.ticks - 1);
    EXPECT_EQ(npc.Column, row.beforeColumn);
    EXPECT_EQ(npc.Row, row.beforeRow);
    EXPECT_EQ(npc.OffsetX, row.beforeOffsetX);
    EXPECT_EQ(npc.OffsetY, row.beforeOffsetY);
    EXPECT_FALSE(npc.Standing);
    EXPECT_NE(npc.MoveBits, 0);

    Tick();
    EXPECT_EQ(npc.Column, row.targetColumn);
    EXPECT_EQ(npc.Row, row.targetRow);
    EXPECT_EQ(npc.OffsetX, row.endOffsetX);
    EXPECT_EQ(npc.OffsetY, row.endOffsetY);
    EXPECT_EQ(npc.Facing, row.facing);
    EXPECT_TRUE(npc.Standing);
    EXPECT_EQ(npc.MoveBits, 0);
    EXPECT_EQ(npc.CurrentPattern(), npc.FirstFrame) << "resting column";

    Tick(5);
    EXPECT_EQ(npc.OffsetX, row.endOffsetX) << "offsets kept at rest";
    EXPECT_EQ(npc.OffsetY, row.endOffsetY);
  }
}

TEST_F(ActorTest, NpcDiagonalWalkGoesStraightOnceOneAxisIsDone) {
  TNPC& npc = Teste(4, 6);
  npc.WalkTo(6, 5);
  Tick(43);
  EXPECT_EQ(npc.Facing, FaceUp);
  for (int tick = 44; tick <= 85; ++tick) {
    Tick();
    SCOPED_TRACE(testing::Message() << "tick " << tick);
    EXPECT_EQ(npc.Row, 5);
    EXPECT_EQ(npc.OffsetY, -0.25);
    EXPECT_EQ(npc.Facing, FaceRight);
  }
}

TEST_F(ActorTest, NpcStopsAtAClosedNeighbour) {
  struct Row {
    int column, row;
    int targetColumn, targetRow;
    int refusedAt;  // the tick whose step is refused
    double offsetX, offsetY;
    std::uint8_t facing;
  };
  const Row rows[] = {
      {9, 5, 7, 5, 44, -32.25, 0.0, FaceLeft},  // into the tree's footprint
      {6, 5, 8, 5, 43, 31.5, 0.0, FaceRight},
      {7, 6, 7, 4, 43, 0.0, -31.5, FaceUp},
      {8, 4, 8, 6, 43, 0.0, 31.5, FaceDown},
      {0, 20, -1, 20, 44, -32.25, 0.0, FaceLeft},  // off the map
      {75, 20, 76, 20, 43, 31.5, 0.0, FaceRight},
      {20, 0, 20, -1, 43, 0.0, -31.5, FaceUp},
      {20, 75, 20, 76, 43, 0.0, 31.5, FaceDown},
      // Up is refused at tick 43, left at 44; the last axis handled faces the NPC left.
      {0, 0, -5, -5, 44, -32.25, -31.5, FaceLeft},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "from (" << row.column << ", " << row.row << ") to ("
                                    << row.targetColumn << ", " << row.targetRow << ")");
    TNPC& npc = Teste(row.column, row.row);
    npc.WalkTo(row.targetColumn, row.targetRow);
    Tick(row.refusedAt - 1);
    EXPECT_EQ(npc.OffsetX, row.offsetX) << "the last step taken";
    EXPECT_EQ(npc.OffsetY, row.offsetY);
    EXPECT_FALSE(npc.Standing);
    Tick();
    EXPECT_TRUE(npc.Standing);
    EXPECT_EQ(npc.MoveBits, 0);
    Tick(20);
    EXPECT_EQ(npc.Column, row.column);
    EXPECT_EQ(npc.Row, row.row);
    EXPECT_EQ(npc.TargetColumn, row.column);
    EXPECT_EQ(npc.TargetRow, row.row);
    EXPECT_EQ(npc.OffsetX, row.offsetX);
    EXPECT_EQ(npc.OffsetY, row.offsetY);
    EXPECT_EQ(npc.Facing, row.facing);
  }
}

TEST_F(ActorTest, OrderToTheNpcsOwnCell) {
  struct Row {
    int ticksWalkedBefore;
    bool standingAfter;
    double offsetX;
  };
  const Row rows[] = {
      {0, true, 0.0},     // a standing NPC does not change
      {10, false, 7.5},   // a walking one stops where it is, in its walking pose
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.ticksWalkedBefore << " ticks walked before");
    TNPC& npc = Teste(4, 6);
    if (row.ticksWalkedBefore > 0) {
      npc.WalkTo(5, 6);
      Tick(row.ticksWalkedBefore);
    }
    const int pattern = npc.CurrentPattern();
    npc.WalkTo(4, 6);
    EXPECT_EQ(npc.MoveBits, 0);
    Tick(50);
    EXPECT_EQ(npc.Column, 4);
    EXPECT_EQ(npc.Row, 6);
    EXPECT_EQ(npc.OffsetX, row.offsetX);
    EXPECT_EQ(npc.Standing, row.standingAfter);
    EXPECT_EQ(npc.CurrentPattern(), pattern);
  }
}

TEST_F(ActorTest, StaleTargetLeavesTheNpcIdleShortOfIt) {
  TNPC& npc = Teste(4, 6);
  npc.WalkTo(6, 6);
  Tick(10);
  ASSERT_EQ(npc.OffsetX, 7.5);
  npc.WalkTo(4, 7);  // same column: the old target column stays
  EXPECT_EQ(npc.TargetColumn, 6);
  EXPECT_EQ(npc.MoveBits, 2);
  Tick(43);
  EXPECT_EQ(npc.Row, 7);
  EXPECT_EQ(npc.OffsetY, 0.25);
  EXPECT_EQ(npc.MoveBits, 0);
  EXPECT_FALSE(npc.Standing) << "idle short of the stale target";
  const int pattern = npc.CurrentPattern();
  Tick(20);
  EXPECT_EQ(npc.Column, 4);
  EXPECT_EQ(npc.OffsetX, 7.5);
  EXPECT_EQ(npc.CurrentPattern(), pattern);
  EXPECT_FALSE(npc.Standing);

  // A new order with a horizontal part walks on from the kept offset and comes to rest.
  npc.WalkTo(5, 7);
  Tick(33);  // 7.5 + 33 x 0.75 = 32.25
  EXPECT_EQ(npc.Column, 5);
  EXPECT_EQ(npc.OffsetX, 0.25);
  EXPECT_TRUE(npc.Standing);
}

TEST_F(ActorTest, NewOrderMidWalkKeepsTheOffsets) {
  TNPC& npc = Teste(4, 6);
  npc.WalkTo(6, 6);
  Tick(10);
  ASSERT_EQ(npc.OffsetX, 7.5);
  npc.WalkTo(3, 6);
  // From 7.5 the cell changes at -33, after 54 steps of 0.75.
  Tick(53);
  EXPECT_EQ(npc.Column, 4);
  EXPECT_EQ(npc.OffsetX, -32.25);
  EXPECT_FALSE(npc.Standing);
  Tick();
  EXPECT_EQ(npc.Column, 3);
  EXPECT_EQ(npc.OffsetX, -1.0);
  EXPECT_TRUE(npc.Standing);
  EXPECT_EQ(npc.Facing, FaceLeft);
}

// ---- Contacts ----

TEST_F(ActorTest, HeroRemovesOnlyNpcsInItsCellOrTheCellBelow) {
  struct Row {
    int column, row;
    double offsetX, offsetY;
    bool overlapping;
    bool removed;
    const char* why;
  };
  // The hero stands at (1, 1) with offsets (0, 16): its rectangle is (32, 18)-(64, 66). It
  // moves right and stays in its cell.
  const Row rows[] = {
      {1, 1, 0.0, 0.0, true, true, "same cell"},
      {1, 2, 0.0, -10.0, true, true, "cell below"},
      {1, 2, 0.0, 0.0, false, false, "cell below, rectangles sharing an edge only"},
      {1, 0, 0.0, 0.0, true, false, "cell above"},
      {2, 1, -10.0, 0.0, true, false, "next column"},
      {0, 1, 10.0, 0.0, true, false, "previous column"},
      {1, 3, 0.0, -40.0, true, false, "two rows below"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    TNPC& npc = Teste(row.column, row.row);
    npc.OffsetX = row.offsetX;
    npc.OffsetY = row.offsetY;
    Tick(2);  // places everyone, rows above the hero's against this frame's hero
    const platform::TRect hero = Hero().SpriteRect();
    const platform::TRect other = npc.SpriteRect();
    ASSERT_EQ(other.Left < hero.Right && other.Right > hero.Left && other.Top < hero.Bottom &&
                  other.Bottom > hero.Top,
              row.overlapping);
    KeyDown(Right);
    Tick();
    EXPECT_EQ(HeroTileX, 1);
    EXPECT_EQ(Npc("teste") == nullptr, row.removed);
    EXPECT_EQ(Form().NpcRoster->Count(), row.removed ? 1 : 2);
  }
}

TEST_F(ActorTest, WalkingDownOntoTheNpcBelowRemovesIt) {
  Teste(1, 2);
  Tick();
  KeyDown(Down);
  Tick();
  // The hero has entered row 2, but its rectangle was last placed clear of the NPC.
  ASSERT_EQ(HeroTileY, 2);
  EXPECT_NE(Npc("teste"), nullptr);
  Tick();
  EXPECT_EQ(Npc("teste"), nullptr);
  EXPECT_EQ(Form().NpcRoster->Count(), 1);
  EXPECT_NE(Npc("teste2"), nullptr);
}

TEST_F(ActorTest, ContactsAreJudgedOnTheLastPlacement) {
  // Drawn over the hero, then moved away without being drawn again: the cell decides.
  Teste(1, 1);
  Tick();
  Npc("teste")->PlaceAt(30, 30);
  KeyDown(Right);
  Tick();
  EXPECT_NE(Npc("teste"), nullptr) << "stale overlapping rectangle";
  KeyUp(Right);

  // Drawn far away, then put in the hero's cell: no contact until it has been drawn there.
  TearDown();
  SetUp();
  Tick();
  Npc("teste")->PlaceAt(1, 1);
  KeyDown(Right);
  Tick();
  EXPECT_NE(Npc("teste"), nullptr) << "stale rectangle far away";
  Tick();
  EXPECT_EQ(Npc("teste"), nullptr);
}

TEST_F(ActorTest, NpcWalkingIntoAStandingHeroIsNotRemoved) {
  TNPC& npc = Teste(1, 3);
  npc.WalkTo(1, 0);
  Tick(140);
  ASSERT_NE(Npc("teste"), nullptr);
  EXPECT_EQ(npc.Row, 0);
  EXPECT_TRUE(npc.Standing);
}

TEST_F(ActorTest, SeveralNpcsTouchedInOneTickAreAllRemoved) {
  Form().SpawnNpc("a", 1, 1);
  Form().SpawnNpc("b", 1, 2);
  Npc("b")->OffsetY = -10.0;
  Tick();
  ASSERT_EQ(Form().NpcRoster->Count(), 4);
  KeyDown(Right);
  Tick();
  EXPECT_EQ(Npc("a"), nullptr);
  EXPECT_EQ(Npc("b"), nullptr);
  EXPECT_EQ(Form().NpcRoster->Count(), 2);
  EXPECT_EQ(Form().NpcRoster->IndexOf("teste"), 0);
  EXPECT_EQ(Form().NpcRoster->IndexOf("teste2"), 1);
  EXPECT_EQ(Form().Engine.Engine.Count(), 3) << "hero and two NPCs left in the container";
}

TEST_F(ActorTest, RemovingTheFirstEntryStillStepsTheSecond) {
  Teste(1, 1);
  Tick();
  Npc("teste2")->WalkTo(5, 3);
  KeyDown(Right);
  Tick();
  ASSERT_EQ(Npc("teste"), nullptr);
  ASSERT_EQ(Form().NpcRoster->IndexOf("teste2"), 0);
  EXPECT_EQ(Npc("teste2")->OffsetX, 0.75);
  Tick();
  EXPECT_EQ(Npc("teste2")->OffsetX, 1.5);
}

}  // namespace
}  // namespace kelmoran_test
