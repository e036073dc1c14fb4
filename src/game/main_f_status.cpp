#include <cmath>
#include <cstdint>
#include <cstdio>

#include "main_f.h"
#include "sprites_u.h"

namespace main_f {

using namespace sprites_u;

// The pointer's screen cell, as bytes: a pointer left of or above the surface wraps to 255 and
// below. "Bloqueado" shows where an actor may not step, which includes every cell off the map.
void TMainForm::DrawStatus() {
  platform::TCanvas& canvas = Draw.Surface().Canvas();
  canvas.Font.Color = platform::clRed;
  canvas.Font.Style = platform::fsBold;
  canvas.Font.Size = 10;
  const auto h = static_cast<std::uint8_t>(canvas.TextHeight("X"));
  const auto c = static_cast<std::uint8_t>(MouseX / map_u::TileSize);
  const auto r = static_cast<std::uint8_t>(MouseY / map_u::TileSize);

  char line[64];
  std::snprintf(line, sizeof line, "Bloco: %d.%d", c, r);
  canvas.TextOut(0, 0, line);
  std::snprintf(line, sizeof line, "Pos: %d.%d Mod: %lld.%lld", HeroTileX, HeroTileY,
                static_cast<long long>(std::trunc(HeroOffsetX)),
                static_cast<long long>(std::trunc(HeroOffsetY)));
  canvas.TextOut(0, h, line);
  if (map_u::CellBlocked(c, r)) canvas.TextOut(0, 2 * h, "Bloqueado");
}

}  // namespace main_f
