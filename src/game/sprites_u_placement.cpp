#include "map_u.h"
#include "sprites_u.h"

namespace sprites_u {

using map_u::TileSize;

namespace {

// With offset 0 the hero's feet are 18 pixels below the top of its cell; an NPC stands 16
// pixels lower than the hero would in the same place.
constexpr int HeroFootDepth = 18;
constexpr int NpcDrop = 16;

}  // namespace

// Near the top and left edges the hero walks across the screen; elsewhere it is held at its
// screen cell and the view scrolls under it.
void PlaceHero() {
  if (HeroTileX < HeroScreenColumn || (HeroTileX == HeroScreenColumn && HeroOffsetX < 0)) {
    Hero->X = TileSize * HeroTileX + HeroOffsetX;
  } else {
    Hero->X = TileSize * HeroScreenColumn;
  }
  const int height = Hero->Height;
  if (HeroTileY < HeroScreenRow || (HeroTileY == HeroScreenRow && HeroOffsetY < 0)) {
    Hero->Y = (TileSize * HeroTileY + HeroFootDepth - height) + HeroOffsetY;
  } else {
    Hero->Y = TileSize * HeroScreenRow + HeroFootDepth - height;
  }
}

// Where the hero would be drawn in the NPC's cell, centred on the hero's width, feet on the
// hero's feet, then dropped.
void PlaceNpc(TNPC& npc) {
  npc.X = Hero->X - TileSize * (HeroTileX - npc.Column) + npc.OffsetX - HeroOffsetX;
  npc.Y = Hero->Y - TileSize * (HeroTileY - npc.Row) + npc.OffsetY - HeroOffsetY;
  npc.X = (Hero->Width / 2) + npc.X - (npc.Width / 2);
  npc.Y = Hero->Height + npc.Y - npc.Height + NpcDrop;
}

void DrawHeroSprite(THeroi& hero) {
  PlaceHero();
  hero.DrawFrame();
}

void DrawNpcSprite(TNPC& npc) {
  PlaceNpc(npc);
  npc.DrawFrame();
}

}  // namespace sprites_u
