#pragma once

#include <string>

#include "main_f.h"
#include "map_u.h"

namespace kelmoran_test {

// What must hold after any tick whatever the player did: one line per problem found, or "".
// An NPC spawned off the map stays where it was put, so the map check on NPCs is for runs that
// spawn them on it.
std::string GameProblems(const main_f::TMainForm& form, const map_u::TWorldMap& startMap,
                         bool npcsSpawnedOnTheMap);

}  // namespace kelmoran_test
