#include <cmath>
#include <cstdio>
#include <cstring>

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

  lastStatus_.Count = 0;
  char line[64];
  std::snprintf(line, sizeof line, "Bloco: %d.%d", c, r);
  WriteStatusLine(0, line);
  std::snprintf(line, sizeof line, "Pos: %d.%d Mod: %lld.%lld", HeroTileX, HeroTileY,
                static_cast<long long>(std::trunc(HeroOffsetX)),
                static_cast<long long>(std::trunc(HeroOffsetY)));
  WriteStatusLine(h, line);
  if (map_u::CellBlocked(c, r)) WriteStatusLine(2 * h, "Bloqueado");
  // The canvas writes straight into the back surface: it holds no device context to release.
}

void TMainForm::WriteStatusLine(int y, const char* text) {
  platform::TCanvas& canvas = Draw.Surface().Canvas();
  canvas.TextOut(0, y, text);
  TStatusLine& line = lastStatus_.Lines[static_cast<std::size_t>(lastStatus_.Count++)];
  // The last byte is never written: it stays the terminating zero.
  std::strncpy(line.Text.data(), text, line.Text.size() - 1);
  const platform::TSize extent = canvas.TextExtent(text);
  line.Box = platform::TRect{0, y, extent.cx, y + extent.cy};
}

}  // namespace main_f
