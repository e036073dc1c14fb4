#pragma once

#include <cstdint>

namespace map_u {

constexpr int MapSize = 76;
constexpr int TileSize = 32;
// The Picture of an object cell with no object: all bits set.
constexpr std::uint8_t NoObject = 255;
constexpr double StepFactor = 0.25;

// One cell of a layer: a pattern of a picture, as 3 x SheetRow + SheetCol - 1.
struct TTileRef {
  std::int8_t Picture;
  std::uint8_t SheetRow;
  std::uint8_t SheetCol;
  std::uint8_t Spare;
};
static_assert(sizeof(TTileRef) == 4);

// The three layers, indexed [column][row] and so stored column after column.
struct TWorldMap {
  TTileRef Ground[MapSize][MapSize];
  TTileRef Objects[MapSize][MapSize];
  bool Blocked[MapSize][MapSize];
};
static_assert(sizeof(bool) == 1);

extern TWorldMap WorldMap;

bool InsideMap(int column, int row);
// Whether an actor may not enter the cell. Cells beyond the map count as blocked, so actors
// stay on it.
bool CellBlocked(int column, int row);

}  // namespace map_u
