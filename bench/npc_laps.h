#pragma once

#include <memory>

#include "main_f.h"
#include "platform/application.h"

// The game set up for timing its tick headless: the hero walking right with the arrow held and
// every NPC walking, laps short enough that the hero never nears the map's edge.
namespace npc_laps {

// Ticks between putting everyone back at the start of a lap.
constexpr int TicksPerLap = 256;

// A new main window of application with this many NPCs, the first lap started.
std::unique_ptr<main_f::TMainForm> NewGame(platform::TApplication& application, int npcs);
void StartLap(main_f::TMainForm& form);
void Tick(main_f::TMainForm& form);

}  // namespace npc_laps
