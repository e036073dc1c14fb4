#pragma once

#include <cstddef>
#include <string>

#include "main_f.h"
#include "map_u.h"

namespace kelmoran_test {

// What must hold after any tick whatever the player did, the overlay's lines as drawn last among
// it: one line per problem found, or "". An NPC spawned off the map stays where it was put, so
// the map check on NPCs is for runs that spawn them on it.
std::string GameProblems(const main_f::TMainForm& form, std::size_t overlayLines,
                         const map_u::TWorldMap& startMap, bool npcsSpawnedOnTheMap);

}  // namespace kelmoran_test
