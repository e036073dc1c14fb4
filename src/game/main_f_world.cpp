#include <string>

#include "main_f.h"

namespace main_f {

using map_u::MapSize;
using map_u::NoObject;
using map_u::TTileRef;
using map_u::WorldMap;

namespace {

// The sand patch of "deserto" spread over the map: grass corners and edges in the outer ring.
TTileRef GroundPiece(int column, int row) {
  const auto band = [](int i) { return i == 0 ? 0 : (i == MapSize - 1 ? 2 : 1); };
  const auto sheetRow = static_cast<std::uint8_t>(1 + band(row));
  const auto sheetCol = static_cast<std::uint8_t>(1 + band(column));
  return TTileRef{1, sheetRow, sheetCol, 0};
}

int FootprintDigit(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

}  // namespace

void TMainForm::BuildWorld() {
  for (auto& column : WorldMap.Objects) {
    for (TTileRef& cell : column) cell.Picture = static_cast<std::int8_t>(NoObject);
  }
  RebuildBlocking();
  for (int column = 0; column < MapSize; ++column) {
    for (int row = 0; row < MapSize; ++row) WorldMap.Ground[column][row] = GroundPiece(column, row);
  }
  WorldMap.Objects[6][6] = TTileRef{0, 0, 1, 0};
  RebuildBlocking();
}

// An object's picture name of three characters gives its footprint: column offset, width and
// height in cells, in the rows just above its anchor. Parts off the map are dropped.
void TMainForm::RebuildBlocking() {
  for (auto& column : WorldMap.Blocked) {
    for (bool& cell : column) cell = false;
  }
  for (int c = 0; c < MapSize; ++c) {
    for (int r = 0; r < MapSize; ++r) {
      const TTileRef& cell = WorldMap.Objects[c][r];
      if (static_cast<std::uint8_t>(cell.Picture) == NoObject) continue;
      const platform::TPictureCollectionItem* picture =
          ObjList.Item(static_cast<std::uint8_t>(cell.Picture));
      if (!picture || picture->Name.size() != 3) continue;
      const int a = FootprintDigit(picture->Name[0]);
      const int w = FootprintDigit(picture->Name[1]);
      const int h = FootprintDigit(picture->Name[2]);
      for (int y = r - h; y <= r - 1; ++y) {
        for (int x = c + a; x <= c + a + w - 1; ++x) {
          if (map_u::InsideMap(x, y)) WorldMap.Blocked[x][y] = true;
        }
      }
    }
  }
}

}  // namespace main_f
