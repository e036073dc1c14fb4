// The world built at start, the footprints read from object picture names, and which
// neighbour cells an actor may step into.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "map_u.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using map_u::MapSize;
using map_u::WorldMap;
using Cell = std::pair<int, int>;  // column, row

// Scans the whole layer rather than the cells a test expects, so a cell blocked by mistake shows
// up too. The set makes comparisons independent of scan order.
std::set<Cell> BlockedCells() {
  std::set<Cell> cells;
  for (int c = 0; c < MapSize; ++c) {
    for (int r = 0; r < MapSize; ++r) {
      if (WorldMap.Blocked[c][r]) cells.insert({c, r});
    }
  }
  return cells;
}

using WorldTest = GameTest;

// The sheet row follows the map row and the sheet column the map column: 1 at index 0, 2 from 1 to
// 74, 3 at 75. Cell (75, 1) is thus on the right edge and takes sheet row 2, column 3.
TEST_F(WorldTest, GroundPiecesAtCornersEdgesAndInside) {
  struct Row {
    int column, row;
    int sheetRow, sheetCol;
  };
  const Row rows[] = {
      {0, 0, 1, 1},   {1, 0, 1, 2},   {37, 0, 1, 2},  {74, 0, 1, 2},  {75, 0, 1, 3},
      {0, 1, 2, 1},   {0, 40, 2, 1},  {0, 74, 2, 1},  {1, 1, 2, 2},   {6, 6, 2, 2},
      {40, 33, 2, 2}, {74, 74, 2, 2}, {75, 1, 2, 3},  {75, 74, 2, 3}, {0, 75, 3, 1},
      {1, 75, 3, 2},  {74, 75, 3, 2}, {75, 75, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "cell (" << row.column << ", " << row.row << ")");
    const map_u::TTileRef& cell = WorldMap.Ground[row.column][row.row];
    EXPECT_EQ(cell.Picture, 1);
    EXPECT_EQ(cell.SheetRow, row.sheetRow);
    EXPECT_EQ(cell.SheetCol, row.sheetCol);
    EXPECT_EQ(cell.Spare, 0);
  }
}

// Counts the cells of each piece instead of sampling positions. The expected counts add up to the
// whole map, 4 + 4 * 74 + 5476 = 5776 = 76 * 76, and comparing whole maps also fails on a piece
// that is not among the nine.
TEST_F(WorldTest, NineGroundClassesCoverTheMapOnce) {
  std::map<Cell, int> cellsPerPiece;  // (SheetRow, SheetCol) -> cells
  for (int c = 0; c < MapSize; ++c) {
    for (int r = 0; r < MapSize; ++r) {
      const map_u::TTileRef& cell = WorldMap.Ground[c][r];
      ASSERT_EQ(cell.Picture, 1) << "cell (" << c << ", " << r << ")";
      ASSERT_EQ(cell.Spare, 0) << "cell (" << c << ", " << r << ")";
      ++cellsPerPiece[{cell.SheetRow, cell.SheetCol}];
    }
  }
  // Four corners, four edges of 74 cells, and 74 x 74 inside.
  const std::map<Cell, int> expected = {
      {{1, 1}, 1},  {{1, 2}, 74},   {{1, 3}, 1},  {{2, 1}, 74}, {{2, 2}, 5476},
      {{2, 3}, 74}, {{3, 1}, 1},    {{3, 2}, 74}, {{3, 3}, 1},
  };
  EXPECT_EQ(cellsPerPiece, expected);
}

TEST_F(WorldTest, OneObjectTheTreeAtSixSix) {
  std::vector<Cell> objects;
  for (int c = 0; c < MapSize; ++c) {
    for (int r = 0; r < MapSize; ++r) {
      // An empty cell holds -1, which is 255 as an unsigned byte, so the cast finds it whether the
      // field reads as -1 or 255.
      if (static_cast<std::uint8_t>(WorldMap.Objects[c][r].Picture) != 255) objects.push_back({c, r});
    }
  }
  EXPECT_EQ(objects, (std::vector<Cell>{{6, 6}}));
  const map_u::TTileRef& tree = WorldMap.Objects[6][6];
  EXPECT_EQ(tree.Picture, 0);
  EXPECT_EQ(tree.SheetRow, 0);
  EXPECT_EQ(tree.SheetCol, 1);
  EXPECT_EQ(tree.Spare, 0);
  EXPECT_EQ(Form().ObjList.Item(0)->Name, "121");
}

// The tree stands at (6, 6) and its picture is named "121": 1 column right of the anchor, 2
// columns wide, 1 row high. That gives columns 7 and 8 in row 5, the row above the anchor; the
// anchor's own cell stays free.
TEST_F(WorldTest, OnlyTheTwoCellsUnderTheTrunkAreBlocked) {
  EXPECT_EQ(BlockedCells(), (std::set<Cell>{{7, 5}, {8, 5}}));
}

TEST_F(WorldTest, HeroMayStepOnlyIntoFreeCellsOnTheMap) {
  struct Row {
    int column, row, dx, dy;
    bool allowed;
  };
  // Each row is the hero's cell, then the step asked for; a dy of -1 leads to the row above. {9,
  // 5, -1, 0} asks for (8, 5), which the trunk blocks, while {6, 6, 0, -1} asks for (6, 5), just
  // left of it.
  const Row rows[] = {
      // Around the tree's footprint.
      {6, 5, 1, 0, false},
      {7, 6, 0, -1, false},
      {9, 5, -1, 0, false},
      {7, 4, 0, 1, false},
      {8, 4, 0, 1, false},
      {8, 6, 0, -1, false},
      {5, 6, 1, 0, true},  // onto the tree's anchor
      {6, 6, 0, -1, true},
      {9, 5, 0, -1, true},
      {6, 5, -1, 0, true},
      // Off each side of the map, and along it.
      {0, 10, -1, 0, false},
      {0, 10, 1, 0, true},
      {75, 10, 1, 0, false},
      {75, 10, -1, 0, true},
      {10, 0, 0, -1, false},
      {10, 0, 0, 1, true},
      {10, 75, 0, 1, false},
      {10, 75, 0, -1, true},
      {0, 0, -1, 0, false},
      {0, 0, 0, -1, false},
      {75, 75, 1, 0, false},
      {75, 75, 0, 1, false},
      {75, 0, 1, 0, false},
      {75, 0, 0, -1, false},
      {0, 75, -1, 0, false},
      {0, 75, 0, 1, false},
      {1, 1, -1, 0, true},
      {74, 74, 1, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "hero at (" << row.column << ", " << row.row
                                    << ") asking (" << row.dx << ", " << row.dy << ")");
    // HeroCanStep is given only the step and takes the starting cell from the hero, so he must be
    // placed before each question.
    PutHero(row.column, row.row, 0.0, 0.0);
    EXPECT_EQ(sprites_u::HeroCanStep(row.dx, row.dy), row.allowed);
  }
}

TEST_F(WorldTest, FootprintReadFromThePictureName) {
  struct Row {
    const char* name;
    std::vector<Cell> anchors;
    std::set<Cell> blocked;
  };
  // Three characters give the columns to skip, the width, and the height counted upward from the
  // row above the anchor. "312" at (20, 40) blocks column 23, rows 38 and 39. A name of any other
  // length blocks nothing.
  const Row rows[] = {
      {"121", {{6, 6}}, {{7, 5}, {8, 5}}},
      {"12", {{6, 6}}, {}},
      {"1211", {{6, 6}}, {}},
      {"", {{6, 6}}, {}},
      {"x21", {{6, 6}}, {{6, 5}, {7, 5}}},  // a non-digit offset reads 0
      {"023", {{6, 6}}, {{6, 3}, {7, 3}, {6, 4}, {7, 4}, {6, 5}, {7, 5}}},
      {"312", {{20, 40}}, {{23, 38}, {23, 39}}},
      // Overlapping footprints stay blocked.
      {"121", {{6, 6}, {7, 6}}, {{7, 5}, {8, 5}, {9, 5}}},
      {"121", {{6, 6}, {6, 7}}, {{7, 5}, {8, 5}, {7, 6}, {8, 6}}},
      // Parts off the map are dropped, and nothing beyond the layer is written.
      {"131", {{75, 0}}, {}},
      {"131", {{74, 1}}, {{75, 0}}},
      {"132", {{74, 2}}, {{75, 0}, {75, 1}}},
      {"013", {{10, 1}}, {{10, 0}}},
      {"039", {{0, 3}}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {"911", {{70, 75}}, {}},
      {"121", {{75, 0}}, {}},
      {"121", {{74, 75}}, {{75, 74}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "name \"" << row.name << "\", first anchor ("
                                    << row.anchors.front().first << ", "
                                    << row.anchors.front().second << ")");
    // Empties the object layer first, so that neither the tree from the start nor an earlier row's
    // anchors add to the footprint.
    for (auto& column : WorldMap.Objects) {
      for (map_u::TTileRef& cell : column) cell = map_u::TTileRef{-1, 0, 0, 0};
    }
    for (const Cell& anchor : row.anchors) {
      WorldMap.Objects[anchor.first][anchor.second] = map_u::TTileRef{0, 0, 1, 0};
    }
    // The anchors carry picture 0, so renaming item 0 changes the footprint of all of them at
    // once.
    Form().ObjList.Item(0)->Name = row.name;
    // Copied after the anchors are placed and before the rebuild, so any difference found below
    // comes from the rebuild itself.
    const map_u::TWorldMap before = WorldMap;

    Form().RebuildBlocking();
    EXPECT_EQ(BlockedCells(), row.blocked);
    EXPECT_EQ(std::memcmp(WorldMap.Ground, before.Ground, sizeof before.Ground), 0);
    EXPECT_EQ(std::memcmp(WorldMap.Objects, before.Objects, sizeof before.Objects), 0);

    // Rebuilding from unchanged objects must give the same cells, not pile up on the earlier
    // result.
    Form().RebuildBlocking();
    EXPECT_EQ(BlockedCells(), row.blocked) << "after a second rebuild";
  }
}

TEST_F(WorldTest, RebuildClearsCellsNoLongerUnderAFootprint) {
  for (int c = 0; c < MapSize; ++c) WorldMap.Blocked[c][c] = true;
  // The diagonal crosses neither (7, 5) nor (8, 5), so the rebuild has to clear every cell set
  // here and block both trunk cells.
  Form().RebuildBlocking();
  EXPECT_EQ(BlockedCells(), (std::set<Cell>{{7, 5}, {8, 5}}));
}

}  // namespace
}  // namespace kelmoran_test
