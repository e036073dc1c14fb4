/*
 * Holds the shared map and answers cell queries.
 */
#include "map_u.h"

namespace map_u {

TWorldMap WorldMap;

bool InsideMap(int column, int row) {
  return column >= 0 && column < MapSize && row >= 0 && row < MapSize;
}

bool CellBlocked(int column, int row) {
  // The bounds test comes first, so Blocked is never indexed off the map.
  return !InsideMap(column, row) || WorldMap.Blocked[column][row];
}

}  // namespace map_u
