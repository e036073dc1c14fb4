/*
 * Game state is read after a tick and every rule found broken is written as a line to one shared
 * stream, so a single call can report several problems. The hero is checked through globals, the
 * NPCs through the form's roster, and the roster is then matched against the sprite container.
 * Nothing is modified.
 */
#include "support/game_invariants.h"

#include <cstring>
#include <set>
#include <sstream>
#include <unordered_set>

#include "platform/string_list.h"
#include "sprites_u.h"

namespace kelmoran_test {

namespace {

using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;
using sprites_u::HeroTileX;
using sprites_u::HeroTileY;

// Folds ASCII letters only; bytes of accented UTF-8 letters pass unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void CheckHero(std::ostream& problems) {
  if (!map_u::InsideMap(HeroTileX, HeroTileY)) {
    problems << "hero off the map at " << HeroTileX << "." << HeroTileY << "\n";
  }
  // Written as a negated range so that NaN is reported too: any comparison with NaN is false.
  if (!(-20 < HeroOffsetX && HeroOffsetX < 20 && -20 < HeroOffsetY && HeroOffsetY < 20)) {
    problems << "hero offsets " << HeroOffsetX << ", " << HeroOffsetY << " reach a threshold\n";
  }
}

void CheckRosterAndSprites(const main_f::TMainForm& form, bool npcsSpawnedOnTheMap,
                           std::ostream& problems) {
  const platform::TStringList& roster = *form.NpcRoster;
  std::set<std::string> folded;
  // The hero is counted from the start, so two distinct NPCs call for three registered sprites.
  std::unordered_set<const platform::TSprite*> actors = {sprites_u::Hero};
  for (int i = 0; i < roster.Count(); ++i) {
    // "Teste" and "teste" fold to one key, and the second insert reports the clash.
    if (!folded.insert(Lower(roster.Strings(i))).second) {
      problems << "roster name " << roster.Strings(i) << " listed twice\n";
    }
    const auto* npc = dynamic_cast<const sprites_u::TNPC*>(roster.Objects(i));
    if (!npc) {
      problems << "roster entry " << roster.Strings(i) << " is no NPC\n";
      continue;
    }
    if (!actors.insert(npc).second) problems << "one NPC listed twice\n";
    if (npcsSpawnedOnTheMap && !map_u::InsideMap(npc->Column, npc->Row)) {
      problems << "NPC " << roster.Strings(i) << " off the map at " << npc->Column << "."
               << npc->Row << "\n";
    }
    // The bounds are strict and differ by axis: -32.5 passes for OffsetX but is reported for
    // OffsetY.
    if (!(-33 < npc->OffsetX && npc->OffsetX < 32 && -32 < npc->OffsetY && npc->OffsetY < 32)) {
      problems << "NPC " << roster.Strings(i) << " offsets " << npc->OffsetX << ", "
               << npc->OffsetY << " past its cell\n";
    }
  }
  const platform::TSpriteEngine& engine = form.Engine.Engine;
  if (engine.Count() != static_cast<int>(actors.size())) {
    problems << engine.Count() << " sprites registered for " << actors.size() << " actors\n";
  }
  // Equal counts alone would miss a stray sprite standing in for a missing actor.
  for (int i = 0; i < engine.Count(); ++i) {
    if (!actors.contains(engine.Items(i))) problems << "sprite " << i << " is no actor\n";
  }
}

}  // namespace

std::string GameProblems(const main_f::TMainForm& form, std::size_t overlayLines,
                         const map_u::TWorldMap& startMap, bool npcsSpawnedOnTheMap) {
  std::ostringstream problems;
  CheckHero(problems);
  CheckRosterAndSprites(form, npcsSpawnedOnTheMap, problems);
  // Compares the raw bytes of the whole map, so startMap must be a copy taken before the run.
  if (std::memcmp(&startMap, &map_u::WorldMap, sizeof(map_u::TWorldMap)) != 0) {
    problems << "the world map changed\n";
  }
  if (overlayLines != 0 && overlayLines != 2 && overlayLines != 3) {
    problems << "an overlay of " << overlayLines << " lines\n";
  }
  return problems.str();
}

}  // namespace kelmoran_test
