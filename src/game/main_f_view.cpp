#include <cmath>

#include "main_f.h"
#include "sprites_u.h"

namespace main_f {

using namespace sprites_u;
using map_u::MapSize;
using map_u::NoObject;
using map_u::TileSize;
using map_u::TTileRef;
using map_u::WorldMap;

namespace {

constexpr int LastCell = MapSize - 1;

// Near the top and left edges the view stands still; past the hero's screen cell it scrolls
// by the hero's offset, and at the held cell only while that offset is positive.
TViewWindow ViewWindowFor(int tileX, int tileY, double offsetX, double offsetY) {
  TViewWindow view;
  const int wholeX = static_cast<int>(std::trunc(offsetX));
  const int wholeY = static_cast<int>(std::trunc(offsetY));
  if (tileY < HeroScreenRow) {
    view.FirstRow = 0, view.RowCount = 10, view.YOrigin = 0;
  } else if (tileY == HeroScreenRow) {
    view.FirstRow = 0, view.RowCount = 11, view.YOrigin = offsetY > 0 ? -wholeY : 0;
  } else {
    view.FirstRow = tileY - 5, view.RowCount = 11, view.YOrigin = -TileSize - wholeY;
  }
  if (tileX < HeroScreenColumn) {
    view.FirstColumn = 0, view.ColumnCount = 16, view.XOrigin = 0;
  } else if (tileX == HeroScreenColumn) {
    view.FirstColumn = 0, view.ColumnCount = 17, view.XOrigin = offsetX > 0 ? -wholeX : 0;
  } else {
    view.FirstColumn = tileX - 8, view.ColumnCount = 17, view.XOrigin = -TileSize - wholeX;
  }
  return view;
}

}  // namespace

void TMainForm::DrawView() {
  view_ = ViewWindowFor(HeroTileX, HeroTileY, HeroOffsetX, HeroOffsetY);
  TActorRows actorRows{};
  FillActorRows(actorRows);
  for (int i = 0; i < view_.RowCount; ++i) {
    const int row = view_.FirstRow + i;
    if (row > LastCell) break;
    DrawGroundRow(view_.FirstColumn, row, view_.XOrigin, view_.ColumnCount,
                  view_.YOrigin + TileSize * i);
  }
  for (int i = 0; i < view_.RowCount; ++i) {
    const int row = view_.FirstRow + i;
    if (row > LastCell) break;
    DrawObjectRow(view_.FirstColumn, row, view_.XOrigin, view_.ColumnCount,
                  view_.YOrigin + TileSize * i, actorRows);
  }
}

// The ground pattern is a full signed number: a cell of zeros asks for pattern -1 and draws
// nothing.
void TMainForm::DrawGroundRow(int firstColumn, int row, int xOrigin, int columnCount, int y) {
  for (int k = 0; k < columnCount; ++k) {
    const int column = firstColumn + k;
    if (column > LastCell) break;
    const TTileRef& cell = WorldMap.Ground[column][row];
    const int pattern = 3 * cell.SheetRow + cell.SheetCol - 1;
    if (const auto* picture = TileList.Item(cell.Picture)) {
      picture->Draw(Draw.Surface(), xOrigin + TileSize * k, y, pattern);
    }
  }
}

void TMainForm::DrawObjectRow(int firstColumn, int row, int xOrigin, int columnCount, int y,
                              const TActorRows& actorRows) {
  for (int k = 0; k < columnCount; ++k) {
    const int column = firstColumn + k;
    if (column > LastCell) break;
    if (static_cast<std::uint8_t>(WorldMap.Objects[column][row].Picture) != NoObject) {
      DrawObjectCell(column, row, xOrigin + TileSize * k, y);
    }
  }
  DrawRowActors(row, actorRows);
}

// Objects stand on the top edge of their cell, in the rows where their footprint lies. The
// pattern wraps as a byte, and the height is the list's stored pattern height.
void TMainForm::DrawObjectCell(int column, int row, int x, int y) {
  const TTileRef& cell = WorldMap.Objects[column][row];
  const auto pattern = static_cast<std::uint8_t>(3 * cell.SheetRow + cell.SheetCol - 1);
  if (const auto* picture = ObjList.Item(static_cast<std::uint8_t>(cell.Picture))) {
    picture->Draw(Draw.Surface(), x, y - picture->PatternHeight, pattern);
  }
}

// The hero goes in slot 0 of its row; NPCs within 8 rows and 14 columns of the hero follow in
// roster order, as long as the row has room.
void TMainForm::FillActorRows(TActorRows& actorRows) const {
  for (auto& row : actorRows) row.fill(nullptr);
  if (HeroTileY >= 0 && HeroTileY <= LastCell) actorRows[HeroTileY][0] = Hero;
  const int count = NpcRoster->Count();
  for (int i = 0; i < count; ++i) {
    auto* npc = AsNpc(NpcRoster->Objects(i));
    if (!npc) continue;
    const int r = npc->Row;
    const int c = npc->Column;
    if (!(HeroTileY - 9 < r && r < HeroTileY + 9 && HeroTileX - 15 < c && c < HeroTileX + 15)) {
      continue;
    }
    if (r < 0 || r > LastCell) continue;
    for (platform::TSprite*& slot : actorRows[r]) {
      if (!slot) {
        slot = npc;
        break;
      }
    }
  }
}

void TMainForm::DrawRowActors(int row, const TActorRows& actorRows) {
  if (!actorRows[row][0]) return;
  for (platform::TSprite* actor : actorRows[row]) {
    if (!actor) continue;
    if (auto* npc = AsNpc(actor)) {
      DrawNpcSprite(*npc);
    } else if (auto* hero = dynamic_cast<THeroi*>(actor)) {
      DrawHeroSprite(*hero);
    }
  }
}

}  // namespace main_f
