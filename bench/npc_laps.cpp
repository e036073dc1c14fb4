#include "npc_laps.h"

#include <string>

#include "platform/virtual_keys.h"
#include "sprites_u.h"

namespace npc_laps {

namespace {

// The hero walks right from here; the rows it walks on and the one below stay free of NPCs,
// so it never meets one and the roster keeps its size.
constexpr int HeroStartColumn = 20;
constexpr int HeroRow = 20;

sprites_u::TNPC* NpcAt(main_f::TMainForm& form, int index) {
  return dynamic_cast<sprites_u::TNPC*>(form.NpcRoster->Objects(index));
}

int NpcRowFor(int i) {
  int row = 1 + (i * 13) % 74;
  if (row >= HeroRow - 1 && row <= HeroRow + 2) row += 4;
  return row;
}

// Sends every NPC that has stopped on towards the far side of its row.
void KeepNpcsWalking(main_f::TMainForm& form) {
  for (int i = 0; i < form.NpcRoster->Count(); ++i) {
    sprites_u::TNPC* npc = NpcAt(form, i);
    if (npc && npc->MoveBits == 0) npc->WalkTo(npc->Column < 38 ? 74 : 1, npc->Row);
  }
}

}  // namespace

// The hero back at its start with the right arrow held; the two NPCs of the game walking a
// few rows above and below it, inside the view.
void StartLap(main_f::TMainForm& form) {
  sprites_u::HeroTileX = HeroStartColumn;
  sprites_u::HeroTileY = HeroRow;
  sprites_u::HeroOffsetX = 0.0;
  sprites_u::HeroOffsetY = 0.0;
  form.KeyDown(platform::VK_RIGHT, 0);
  const int teste = form.NpcRoster->IndexOf("teste");
  const int teste2 = form.NpcRoster->IndexOf("teste2");
  if (teste >= 0) {
    NpcAt(form, teste)->PlaceAt(HeroStartColumn - 2, HeroRow - 3);
    NpcAt(form, teste)->WalkTo(74, HeroRow - 3);
  }
  if (teste2 >= 0) {
    NpcAt(form, teste2)->PlaceAt(HeroStartColumn - 2, HeroRow + 3);
    NpcAt(form, teste2)->WalkTo(74, HeroRow + 3);
  }
  KeepNpcsWalking(form);
}

std::unique_ptr<main_f::TMainForm> NewGame(platform::TApplication& application, int npcs) {
  auto form = std::make_unique<main_f::TMainForm>(application);
  for (int i = 2; i < npcs; ++i) {
    form->SpawnNpc("npc" + std::to_string(i), 1 + (i * 7) % 74, NpcRowFor(i));
  }
  StartLap(*form);
  return form;
}

void Tick(main_f::TMainForm& form) { form.DrawTimerTimer(&form.DrawTimer, 1); }

}  // namespace npc_laps
