// The view window that follows the hero, where the ground, the tree and the actors land on
// the screen, and the order in which they cover each other.
#include <cstdint>
#include <string>
#include <vector>

#include "map_u.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using sprites_u::TNPC;

// The pixels of one pattern drawn alone on black; black is where a transparent picture is
// left out.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // Pixels are stored row by row, and nothing here checks the range, so callers stay within width
  // and height.
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
  // A black pixel of an opaque picture counts as absent too, which is why the ground is compared
  // with opaqueOnly off.
  bool Opaque(int x, int y) const { return At(x, y) != 0; }
};

// The expected pixels come from the item's own Draw on a scratch surface of exactly one pattern.
// The tests below therefore check where a picture lands and what covers it, not how it is decoded.
Picture PatternPixels(const platform::TPictureCollectionItem& item, int pattern) {
  Picture picture;
  picture.width = item.PatternWidth;
  picture.height = item.PatternHeight;
  platform::TDirectDrawSurface scratch;
  scratch.Recreate(picture.width, picture.height);
  scratch.Fill(0);
  item.Draw(scratch, 0, 0, pattern);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(scratch.Pixel(x, y));
  }
  return picture;
}

// A copy of the surface's pixels, so that a frame can still be compared after the surface has been
// drawn over. At does not check its arguments; Inside has to hold first.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Fixture that turns the form's surface into frames and its picture lists into the patterns
// expected on them. A typical test puts the hero somewhere, calls DrawFrame and counts the pixels
// that disagree with a pattern at a given place.
class ViewTest : public GameTest {
 protected:
  // The view alone, without the overlay, on a cleared surface.
  Frame DrawFrame() {
    Form().Draw.Surface().Fill(0);
    Form().DrawView();
    return Snapshot();
  }
  // Copies what is on the surface without drawing, so after a Tick it includes the overlay that
  // DrawFrame leaves out.
  Frame Snapshot() {
    platform::TDirectDrawSurface& surface = Form().Draw.Surface();
    Frame frame;
    frame.width = surface.Width();
    frame.height = surface.Height();
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) frame.pixels.push_back(surface.Pixel(x, y));
    }
    return frame;
  }
  // Patterns 3 to 11 are the nine ground pieces, three to a row: 3, 4 and 5 along the top edge of
  // the map, 6, 7 and 8 for the left edge, the middle and the right edge, 9, 10 and 11 along the
  // bottom.
  Picture Ground(int pattern) { return PatternPixels(*Form().TileList.Item(1), pattern); }
  Picture Tree() { return PatternPixels(*Form().ObjList.Item(0), 0); }
  Picture HeroPose(int pattern) { return PatternPixels(*Form().SpriteList.Item(0), pattern); }
  Picture NpcPose(int pattern) { return PatternPixels(*Form().SpriteList.Item(1), pattern); }
};

// Pixels of the picture placed at (x, y) that the frame does not show; only the picture's
// opaque pixels count when opaqueOnly is set. Parts off the surface are left out.
int Mismatches(const Frame& frame, const Picture& picture, int x, int y, bool opaqueOnly) {
  int mismatches = 0;
  for (int j = 0; j < picture.height; ++j) {
    for (int i = 0; i < picture.width; ++i) {
      // A picture wholly off the surface yields 0 mismatches, the same as a perfect match. The
      // tests guard against such empty matches with a second comparison that must fail.
      if (!frame.Inside(x + i, y + j)) continue;
      if (opaqueOnly && !picture.Opaque(i, j)) continue;
      if (frame.At(x + i, y + j) != picture.At(i, j)) ++mismatches;
    }
  }
  return mismatches;
}

// Pixels of the rectangle at (x, y) where two frames differ.
int Differences(const Frame& a, const Frame& b, int x, int y, int width, int height) {
  int differences = 0;
  for (int j = y; j < y + height; ++j) {
    for (int i = x; i < x + width; ++i) {
      // Only the first frame's bounds are checked, so both frames must have the same size.
      if (a.Inside(i, j) && a.At(i, j) != b.At(i, j)) ++differences;
    }
  }
  return differences;
}

// Pixels on the surface where both pictures are opaque and differ, so that the frame can tell
// which of them lies on top.
int Contested(const Frame& frame, const Picture& a, int ax, int ay, const Picture& b, int bx,
              int by) {
  int contested = 0;
  for (int j = 0; j < a.height; ++j) {
    for (int i = 0; i < a.width; ++i) {
      const int x = ax + i;
      const int y = ay + j;
      // The surface position is turned back into the second picture's own coordinates. With a at
      // (32, 34) and b at (32, 18), the top row of a meets row 16 of b.
      const int bi = x - bx;
      const int bj = y - by;
      if (!frame.Inside(x, y) || bi < 0 || bj < 0 || bi >= b.width || bj >= b.height) continue;
      if (a.Opaque(i, j) && b.Opaque(bi, bj) && a.At(i, j) != b.At(bi, bj)) ++contested;
    }
  }
  return contested;
}

// ---- Window values ----

TEST_F(ViewTest, WindowFollowsTheHero) {
  struct Row {
    int tileX, tileY;
    double offsetX, offsetY;
    int firstColumn, columnCount, xOrigin;
    int firstRow, rowCount, yOrigin;
  };
  // The rows follow one pattern on each axis. The first column is the hero's column less 8 and the
  // first row is his row less 5, neither below 0. Once scrolling, the origin is -32 less the
  // offset cut toward zero: -12.25 gives -32 + 12 = -20, and 19.75 gives -32 - 19 = -51. At column
  // 7 or row 4 the origin starts from 0 instead and does not go above it, so -8.5 leaves 0 and 8.5
  // gives -8.
  const Row rows[] = {
      {1, 1, 0.0, 16.0, 0, 16, 0, 0, 10, 0},
      {6, 3, 19.75, 19.75, 0, 16, 0, 0, 10, 0},
      {7, 4, -8.5, 0.0, 0, 17, 0, 0, 11, 0},
      {7, 4, 0.0, -10.0, 0, 17, 0, 0, 11, 0},
      {7, 4, 8.5, 10.5, 0, 17, -8, 0, 11, -10},
      {7, 4, 0.75, 0.25, 0, 17, 0, 0, 11, 0},
      {8, 5, 0.0, 0.0, 0, 17, -32, 0, 11, -32},
      {8, 5, -12.25, 12.25, 0, 17, -20, 0, 11, -44},
      {20, 30, 0.0, 3.75, 12, 17, -32, 25, 11, -35},
      {20, 30, -7.5, -3.75, 12, 17, -25, 25, 11, -29},
      {75, 75, 0.0, 0.0, 67, 17, -32, 70, 11, -32},
      {75, 75, 19.75, -19.75, 67, 17, -51, 70, 11, -13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "hero at (" << row.tileX << ", " << row.tileY
                                    << ") offsets (" << row.offsetX << ", " << row.offsetY
                                    << ")");
    PutHero(row.tileX, row.tileY, row.offsetX, row.offsetY);
    // The window is read only after drawing, since the expected values belong to the hero position
    // just set.
    Form().DrawView();
    const main_f::TViewWindow& view = Form().View();
    EXPECT_EQ(view.FirstColumn, row.firstColumn);
    EXPECT_EQ(view.ColumnCount, row.columnCount);
    EXPECT_EQ(view.XOrigin, row.xOrigin);
    EXPECT_EQ(view.FirstRow, row.firstRow);
    EXPECT_EQ(view.RowCount, row.rowCount);
    EXPECT_EQ(view.YOrigin, row.yOrigin);
  }
}

// The same values as the first row of the table above, reached through a whole tick from the
// starting state instead of a direct DrawView.
TEST_F(ViewTest, WindowAtTheStartAfterATick) {
  Tick();
  const main_f::TViewWindow& view = Form().View();
  EXPECT_EQ(view.FirstColumn, 0);
  EXPECT_EQ(view.ColumnCount, 16);
  EXPECT_EQ(view.XOrigin, 0);
  EXPECT_EQ(view.FirstRow, 0);
  EXPECT_EQ(view.RowCount, 10);
  EXPECT_EQ(view.YOrigin, 0);
}

// ---- Ground and tree in pixels ----

TEST_F(ViewTest, GroundPiecesLandAtTheirPlaces) {
  struct Row {
    int tileX, tileY;
    double offsetX, offsetY;
    int column, row;
    int x, y;
    int pattern;
  };
  // A cell lands at the window's origin plus 32 for each column or row past the first. With the
  // hero at column 74 the window starts at column 66 with origin -32, so column 75 is at -32 + 9 *
  // 32 = 256. Cells added here must be clear of the tree and the actors, because DrawView draws
  // those as well and every pixel of the piece is compared.
  const Row rows[] = {
      {1, 1, 0.0, 16.0, 0, 0, 0, 0, 3},
      {1, 1, 0.0, 16.0, 5, 0, 160, 0, 4},
      {1, 1, 0.0, 16.0, 0, 5, 0, 160, 6},
      {1, 1, 0.0, 16.0, 0, 7, 0, 224, 6},
      {1, 1, 0.0, 16.0, 10, 2, 320, 64, 7},
      {74, 1, 0.0, 16.0, 75, 0, 256, 0, 5},
      {74, 1, 0.0, 16.0, 75, 3, 256, 96, 8},
      {74, 1, 0.0, 16.0, 73, 0, 192, 0, 4},
      {1, 74, 0.0, 0.0, 0, 75, 0, 160, 9},
      {1, 74, 0.0, 0.0, 3, 75, 96, 160, 10},
      {74, 74, 0.0, 0.0, 75, 75, 256, 160, 11},
      {74, 74, 0.0, 0.0, 75, 72, 256, 64, 8},
      {74, 74, 0.0, 0.0, 72, 75, 160, 160, 10},
      {74, 74, 0.0, 0.0, 70, 70, 96, 0, 7},
      {20, 30, -7.5, 3.75, 14, 27, 39, 29, 7},
      {7, 4, 8.5, 10.5, 0, 3, -8, 86, 6},
      {7, 4, 8.5, 10.5, 3, 0, 88, -10, 4},
  };
  const Picture centre = Ground(7);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "hero at (" << row.tileX << ", " << row.tileY
                                    << ") offsets (" << row.offsetX << ", " << row.offsetY
                                    << "), cell (" << row.column << ", " << row.row << ")");
    PutHero(row.tileX, row.tileY, row.offsetX, row.offsetY);
    const Frame frame = DrawFrame();
    const Picture piece = Ground(row.pattern);
    EXPECT_EQ(Mismatches(frame, piece, row.x, row.y, false), 0);
    // The comparison can tell a piece from its neighbours and from a shifted copy of itself.
    ASSERT_GT(Mismatches(frame, piece, row.x + 1, row.y, false), 0);
    ASSERT_GT(Mismatches(frame, piece, row.x, row.y + 1, false), 0);
    // The middle piece cannot be told from itself, so this check is for the edge and corner pieces
    // only.
    if (row.pattern != 7) {
      ASSERT_GT(Mismatches(frame, centre, row.x, row.y, false), 0);
    }
  }
}

TEST_F(ViewTest, TreeStandsOnTheTopEdgeOfRowSix) {
  const Frame withTree = DrawFrame();
  // A picture of -1 leaves the object out. The two frames then differ by nothing but the tree, and
  // the value is put back before any check runs because the map is shared global state.
  map_u::WorldMap.Objects[6][6].Picture = -1;
  const Frame withoutTree = DrawFrame();
  map_u::WorldMap.Objects[6][6].Picture = 0;

  // Unscrolled: its left edge on column 6 (x 192), its bottom edge at y 192, so its 163 rows
  // start at y 29, three pixels into row 0.
  const Picture tree = Tree();
  const int left = 192;
  const int top = 29;
  EXPECT_EQ(Mismatches(withTree, tree, left, top, true), 0);
  // Counts changes anywhere on the surface that no opaque tree pixel accounts for, so a tree drawn
  // twice or with a visible background is caught too.
  int outside = 0;
  for (int y = 0; y < withTree.height; ++y) {
    for (int x = 0; x < withTree.width; ++x) {
      const bool underTree = x >= left && x < left + tree.width && y >= top &&
                             y < top + tree.height && tree.Opaque(x - left, y - top);
      if (!underTree && withTree.At(x, y) != withoutTree.At(x, y)) ++outside;
    }
  }
  EXPECT_EQ(outside, 0) << "pixels changed where the tree is transparent or absent";
  // Rows 28 and 192 are the ones directly above and below the picture, which covers y 29 to 191.
  EXPECT_EQ(Differences(withTree, withoutTree, left, 28, tree.width, 1), 0);
  EXPECT_EQ(Differences(withTree, withoutTree, left, 192, tree.width, 1), 0);
  // The picture's crown starts three rows down and its roots end six rows above its bottom.
  EXPECT_GT(Differences(withTree, withoutTree, left, top + 3, tree.width, 1), 0);
  EXPECT_GT(Differences(withTree, withoutTree, left, top + 156, tree.width, 1), 0);
  // Rows 157 to 162 are the last six of the picture's 163 and hold nothing opaque, so row 156 is
  // the lowest that may change.
  EXPECT_EQ(Differences(withTree, withoutTree, left, top + 157, tree.width, 6), 0);
}

TEST_F(ViewTest, NothingIsDrawnPastTheLastColumnAndRow) {
  // In the far corner the window asks for 17 columns from 67 and 11 rows from 70, which runs well
  // past column and row 75, where the map ends.
  PutHero(75, 75, 0.0, 0.0);
  Tick();
  const Frame frame = Snapshot();
  const std::vector<kelmoran_replay::DrawnText>& overlay = Overlay();
  ASSERT_FALSE(overlay.empty());
  // The tick also draws the overlay, whose text may lie over the empty area, so pixels inside its
  // boxes are not counted.
  const auto inOverlay = [&overlay](int x, int y) {
    for (const kelmoran_replay::DrawnText& box : overlay) {
      if (x >= box.X && x < box.X + box.Width && y >= box.Y && y < box.Y + box.Height) return true;
    }
    return false;
  };
  // Column 75 at x 224 to 255, row 75 at y 128 to 159.
  int lit = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (inOverlay(x, y) || (x < 256 && y < 160)) continue;
      if (frame.At(x, y) != 0) ++lit;
    }
  }
  EXPECT_EQ(lit, 0);
  // With this window, (224, 32) is column 75 of row 72 and (160, 128) is column 73 of row 75. Both
  // cells are clear of the hero, who is held at (224, 98).
  EXPECT_EQ(Mismatches(frame, Ground(8), 224, 32, false), 0) << "column 75 itself is drawn";
  EXPECT_EQ(Mismatches(frame, Ground(10), 160, 128, false), 0) << "row 75 itself is drawn";
}

// ---- Placement ----

TEST_F(ViewTest, HeroAndNpcsPlacedAtTheStart) {
  // Set-up places the hero before its offsets are set.
  EXPECT_EQ(Hero().X, 32.0);
  // Row 1 with no offset gives 32 * 1 - 30 = 2. The tick places him again with his offset of 16,
  // which makes 18.
  EXPECT_EQ(Hero().Y, 2.0);
  Tick();
  EXPECT_EQ(Hero().X, 32.0);
  EXPECT_EQ(Hero().Y, 18.0);
  EXPECT_EQ(Npc("teste")->X, 128.0);
  EXPECT_EQ(Npc("teste")->Y, 194.0);
  EXPECT_EQ(Npc("teste2")->X, 64.0);
  EXPECT_EQ(Npc("teste2")->Y, 98.0);
}

TEST_F(ViewTest, HeroHeldAtItsScreenCellWhileTheViewScrolls) {
  struct Row {
    int tileX, tileY;
    double offsetX, offsetY;
    double x, y;
  };
  // Without scrolling the hero stands at x = 32 * column + offset and y = 32 * row - 30 + offset.
  // These are capped at 224 and 98, and from there on the view moves instead: column 7 with -4.5
  // gives 219.5, with 4.5 it stays 224. There is no lower cap, as the last row shows with -4 and
  // -34.
  const Row rows[] = {
      {1, 1, 0.0, 16.0, 32.0, 18.0},      {1, 1, 0.0, 0.0, 32.0, 2.0},
      {7, 1, -4.5, 16.0, 219.5, 18.0},    {7, 1, 4.5, 16.0, 224.0, 18.0},
      {7, 1, 0.0, 16.0, 224.0, 18.0},     {6, 1, -3.25, 16.0, 188.75, 18.0},
      {8, 1, -12.0, 16.0, 224.0, 18.0},   {3, 4, 0.0, -10.0, 96.0, 88.0},
      {3, 4, 0.0, 10.0, 96.0, 98.0},      {3, 4, 0.0, 0.0, 96.0, 98.0},
      {3, 3, 0.0, 5.5, 96.0, 71.5},       {3, 5, 0.0, -12.0, 96.0, 98.0},
      {40, 30, -19.75, 19.75, 224.0, 98.0}, {0, 0, -4.0, -4.0, -4.0, -34.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "hero at (" << row.tileX << ", " << row.tileY
                                    << ") offsets (" << row.offsetX << ", " << row.offsetY
                                    << ")");
    PutHero(row.tileX, row.tileY, row.offsetX, row.offsetY);
    sprites_u::PlaceHero();
    // Exact comparison of doubles works here because the offsets are multiples of a quarter, which
    // binary floating point holds without rounding. Offsets such as 0.1 would need a tolerance.
    EXPECT_EQ(Hero().X, row.x);
    EXPECT_EQ(Hero().Y, row.y);
  }
}

TEST_F(ViewTest, NpcPlacedWhereTheHeroWouldStandInItsCell) {
  struct Row {
    int tileX, tileY;
    double offsetX, offsetY;
    int column, row;
    double npcOffsetX, npcOffsetY;
    double x, y;
  };
  // An NPC shares the hero's scrolling but stands 32 lower than he does in the same cell without
  // offsets. With the hero at (20, 20) and offsets -7.5 and 3.75, his unscrolled place (632.5,
  // 613.75) is held at (224, 98), so the view has scrolled by (408.5, 515.75). The NPC at (22, 21)
  // then lands at 704 + 1.5 - 408.5 = 297 and 674 - 2.25 - 515.75 = 156.
  const Row rows[] = {
      {1, 1, 0.0, 16.0, 4, 6, 0.0, 0.0, 128.0, 194.0},
      {1, 1, 0.0, 16.0, 2, 3, 0.0, 0.0, 64.0, 98.0},
      {1, 1, 0.0, 16.0, 1, 1, 0.75, -1.5, 32.75, 32.5},
      {20, 20, -7.5, 3.75, 22, 21, 1.5, -2.25, 297.0, 156.0},
      {20, 20, -7.5, 3.75, 20, 20, 0.0, 0.0, 231.5, 126.25},
      {7, 4, -4.5, -10.0, 7, 4, 0.0, 0.0, 224.0, 130.0},
      {7, 4, -4.5, -10.0, 3, 2, 0.0, 0.0, 96.0, 66.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "hero at (" << row.tileX << ", " << row.tileY
                                    << ") offsets (" << row.offsetX << ", " << row.offsetY
                                    << "), NPC at (" << row.column << ", " << row.row << ")");
    PutHero(row.tileX, row.tileY, row.offsetX, row.offsetY);
    // The hero goes first because the NPC's place is worked out from his.
    sprites_u::PlaceHero();
    TNPC& npc = *Npc("teste");
    npc.PlaceAt(row.column, row.row);
    npc.OffsetX = row.npcOffsetX;
    npc.OffsetY = row.npcOffsetY;
    sprites_u::PlaceNpc(npc);
    EXPECT_EQ(npc.X, row.x);
    EXPECT_EQ(npc.Y, row.y);
  }
}

TEST_F(ViewTest, ActorsDrawnAtTheWholePartOfTheirPosition) {
  struct Row {
    int tileX, tileY;
    double offsetX, offsetY;
    int x, y;  // where the hero's frame is drawn
  };
  // The fraction is dropped toward zero on both sides of it: 219.5 is drawn at 219, and -1.5 at -1
  // where rounding down would give -2.
  const Row rows[] = {
      {7, 8, -4.5, 0.0, 219, 98},
      {7, 8, 4.5, 0.0, 224, 98},
      {1, 1, 0.0, 16.0, 32, 18},
      {0, 1, -0.5, 0.0, 0, 2},    // -0.5 truncates to 0
      {0, 1, -1.5, 0.0, -1, 2},
      {2, 2, 0.75, -0.75, 64, 33},  // 33.25 and 64.75
  };
  const Picture pose = HeroPose(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "hero at (" << row.tileX << ", " << row.tileY
                                    << ") offsets (" << row.offsetX << ", " << row.offsetY
                                    << ")");
    PutHero(row.tileX, row.tileY, row.offsetX, row.offsetY);
    const Frame frame = DrawFrame();
    // Only opaque pixels count, since the ground shows through the rest of the pose.
    EXPECT_EQ(Mismatches(frame, pose, row.x, row.y, true), 0);
    ASSERT_GT(Mismatches(frame, pose, row.x + 1, row.y, true), 0);
    ASSERT_GT(Mismatches(frame, pose, row.x - 1, row.y, true), 0);
  }
}

// ---- Depth order ----

TEST_F(ViewTest, LowerRowsCoverUpperRows) {
  // The values index the pictures and the xs and ys arrays below, so all of them must keep this
  // order.
  enum Layer { HeroLayer, NpcLayer, TreeLayer };
  struct Row {
    const char* what;
    int tileX, tileY;
    double offsetY;
    int npcColumn, npcRow;
    double npcOffsetY;
    int heroX, heroY, npcX, npcY, treeX, treeY;
    Layer upper, lower;
  };
  // Rows are painted from the top down, and within a row the tree comes before the actors and the
  // hero before the NPC. The tree belongs to row 6, so it covers an actor in row 5 and is covered
  // by one in row 6. The offsets of -20 pull an NPC up until its picture overlaps the one it is
  // compared with.
  const Row rows[] = {
      {"NPC in the hero's row", 1, 1, 16.0, 1, 1, 0.0, 32, 18, 32, 34, 192, 29, NpcLayer,
       HeroLayer},
      {"NPC a row above the hero", 1, 1, 16.0, 1, 0, 0.0, 32, 18, 32, 2, 192, 29, HeroLayer,
       NpcLayer},
      {"NPC a row below the hero", 1, 1, 16.0, 1, 2, -20.0, 32, 18, 32, 46, 192, 29, NpcLayer,
       HeroLayer},
      {"hero in row 5, behind the tree", 7, 5, 0.0, 4, 6, 0.0, 224, 98, 128, 194, 192, -3,
       TreeLayer, HeroLayer},
      {"hero in row 6, before the tree", 7, 6, 0.0, 4, 6, 0.0, 224, 98, 128, 162, 192, -35,
       HeroLayer, TreeLayer},
      {"NPC in row 5, behind the tree", 1, 1, 16.0, 7, 5, 0.0, 32, 18, 224, 162, 192, 29,
       TreeLayer, NpcLayer},
      {"NPC in row 6, before the tree", 1, 1, 16.0, 7, 6, -20.0, 32, 18, 224, 174, 192, 29,
       NpcLayer, TreeLayer},
  };
  const Picture pictures[] = {HeroPose(0), NpcPose(0), Tree()};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PutHero(row.tileX, row.tileY, 0.0, row.offsetY);
    TNPC& npc = *Npc("teste");
    npc.PlaceAt(row.npcColumn, row.npcRow);
    npc.OffsetY = row.npcOffsetY;
    DrawFrame();  // rows above the hero's are placed against the hero of the frame before
    const Frame frame = DrawFrame();
    const int xs[] = {row.heroX, row.npcX, row.treeX};
    const int ys[] = {row.heroY, row.npcY, row.treeY};
    const Picture& upper = pictures[row.upper];
    const Picture& lower = pictures[row.lower];
    // Without a pixel where both pictures are opaque and differ, the check below would pass
    // whichever of them lay on top.
    ASSERT_GT(Contested(frame, upper, xs[row.upper], ys[row.upper], lower, xs[row.lower],
                        ys[row.lower]),
              0);
    EXPECT_EQ(Mismatches(frame, upper, xs[row.upper], ys[row.upper], true), 0);
  }
}

TEST_F(ViewTest, AtMostTenActorsARow) {
  struct Row {
    const char* what;
    int row;
    std::vector<int> columns;  // in roster order
    int drawn;                 // the first so many of them
  };
  // The hero stands at (20, 20), held at (224, 98): an NPC at (c, r) lands at
  // x = 224 + 32 (c - 20), y = 98 + 32 (r - 20) + 32.
  const Row rows[] = {
      {"eleven in a row of their own", 22, {26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16}, 10},
      {"ten in the hero's row", 20, {26, 25, 24, 23, 22, 21, 19, 18, 17, 16}, 9},
  };
  const Picture pose = NpcPose(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Starts a fresh game for each row, so that NPCs spawned for the one before do not take up
    // places.
    TearDown();
    SetUp();
    PutHero(20, 20, 0.0, 0.0);
    std::vector<TNPC*> npcs;
    for (std::size_t i = 0; i < row.columns.size(); ++i) {
      const std::string name = "n" + std::to_string(i);
      // Row 60 is 40 rows below the hero, so the frame taken next shows the same ground without
      // these NPCs.
      Form().SpawnNpc(name, row.columns[i], 60);  // out of range for now
      npcs.push_back(Npc(name.c_str()));
    }
    const Frame empty = DrawFrame();
    for (std::size_t i = 0; i < npcs.size(); ++i) npcs[i]->PlaceAt(row.columns[i], row.row);
    const Frame frame = DrawFrame();
    for (std::size_t i = 0; i < npcs.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "roster entry n" << i << " at column " << row.columns[i]);
      const int x = 224 + 32 * (row.columns[i] - 20);
      const int y = 98 + 32 * (row.row - 20) + 32;
      // Makes sure that the bare ground does not already look like the pose, or a missing NPC
      // could pass as drawn.
      ASSERT_GT(Mismatches(empty, pose, x, y, true), 0);
      if (static_cast<int>(i) < row.drawn) {
        EXPECT_EQ(Mismatches(frame, pose, x, y, true), 0);
      } else {
        // An NPC over the limit must leave its whole rectangle as it was, transparent parts
        // included.
        EXPECT_EQ(Differences(frame, empty, x, y, pose.width, pose.height), 0);
      }
    }
  }
}

TEST_F(ViewTest, NpcsFarFromTheHeroAreNotDrawn) {
  struct Row {
    const char* what;
    int tileX, tileY;
    int column, row;
    double offsetX, offsetY;
    int x, y;
    bool drawn;
  };
  // Offsets bring each NPC onto the surface; only its cell decides whether it is filed.
  const Row rows[] = {
      {"8 rows below", 0, 1, 3, 9, 0.0, -64.0, 96, 226, true},
      {"9 rows below", 0, 0, 3, 9, 0.0, -64.0, 96, 226, false},
      {"14 columns right", 1, 0, 15, 3, -64.0, 0.0, 416, 98, true},
      {"15 columns right", 0, 0, 15, 3, -64.0, 0.0, 416, 98, false},
      {"14 columns left", 20, 20, 6, 21, 320.0, 0.0, 96, 162, true},
      {"15 columns left", 20, 20, 5, 21, 352.0, 0.0, 96, 162, false},
      {"14 columns right, scrolled", 20, 20, 34, 21, -352.0, 0.0, 320, 162, true},
      {"15 columns right, scrolled", 20, 20, 35, 21, -384.0, 0.0, 320, 162, false},
  };
  const Picture pose = NpcPose(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PutHero(row.tileX, row.tileY, 0.0, 0.0);
    TNPC& npc = *Npc("teste");
    // The NPC is first parked far below the hero, which gives a frame from the same view without
    // it to compare against.
    npc.PlaceAt(row.column, 60);
    const Frame empty = DrawFrame();
    npc.PlaceAt(row.column, row.row);
    npc.OffsetX = row.offsetX;
    npc.OffsetY = row.offsetY;
    const Frame frame = DrawFrame();
    ASSERT_GT(Mismatches(empty, pose, row.x, row.y, true), 0);
    if (row.drawn) {
      EXPECT_EQ(Mismatches(frame, pose, row.x, row.y, true), 0);
    } else {
      EXPECT_EQ(Differences(frame, empty, row.x, row.y, pose.width, pose.height), 0);
    }
  }
}

}  // namespace
}  // namespace kelmoran_test
