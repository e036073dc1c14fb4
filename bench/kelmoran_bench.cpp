// Frame costs of the game on the headless back surface: the tick, and how it grows with the
// number of NPCs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "main_f.h"
#include "platform/application.h"
#include "platform/virtual_keys.h"
#include "sprites_u.h"

namespace {

constexpr int FrameWidth = 475;
constexpr int FrameHeight = 264;
// The hero walks right from here; the rows it walks on and the one below stay free of NPCs,
// so it never meets one and the roster keeps its size.
constexpr int HeroStartColumn = 20;
constexpr int HeroRow = 20;
// Ticks between putting everyone back, well before the hero nears the map's right edge.
constexpr int TicksPerLap = 256;

platform::TApplication* application = nullptr;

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

std::unique_ptr<main_f::TMainForm> NewGame(int npcs) {
  auto form = std::make_unique<main_f::TMainForm>(*application);
  for (int i = 2; i < npcs; ++i) {
    form->SpawnNpc("npc" + std::to_string(i), 1 + (i * 7) % 74, NpcRowFor(i));
  }
  StartLap(*form);
  return form;
}

void Tick(main_f::TMainForm& form) { form.DrawTimerTimer(&form.DrawTimer, 1); }

void RunTicks(benchmark::State& state, main_f::TMainForm& form) {
  int lap = 0;
  for (auto _ : state) {
    Tick(form);
    if (++lap == TicksPerLap) {
      state.PauseTiming();
      StartLap(form);
      lap = 0;
      state.ResumeTiming();
    }
  }
}

void BM_Tick(benchmark::State& state) {
  auto form = NewGame(2);
  Tick(*form);
  if (form->Draw.Surface().Width() != FrameWidth || form->Draw.Surface().Height() != FrameHeight) {
    state.SkipWithError("the back surface is not 475 x 264");
    return;
  }
  RunTicks(state, *form);
}

void BM_Scaling(benchmark::State& state) {
  auto form = NewGame(static_cast<int>(state.range(0)));
  Tick(*form);
  RunTicks(state, *form);
  state.counters["npcs"] = static_cast<double>(form->NpcRoster->Count());
}

// Heap allocations per tick once the game has run through a whole lap: the measured laps
// repeat it exactly, so anything allocated there is allocated every frame.
void BM_TickAllocations(benchmark::State& state) {
  auto form = NewGame(2);
  for (int i = 0; i < 2 * TicksPerLap; ++i) {
    Tick(*form);
    if ((i + 1) % TicksPerLap == 0) StartLap(*form);
  }
  std::uint64_t allocations = 0;
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    const std::uint64_t before = alloc_counter::All();
    for (int i = 0; i < TicksPerLap; ++i) Tick(*form);
    allocations += alloc_counter::All() - before;
    ticks += TicksPerLap;
    StartLap(*form);
  }
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["allocations_per_tick"] =
      ticks ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0;
}

BENCHMARK(BM_Tick);
BENCHMARK(BM_Scaling)->Arg(2)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TickAllocations)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  alloc_counter::InstallSdlCounters();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  application = new platform::TApplication;
  application->ShowMessageBoxes = false;
  application->Initialize();
  application->SetActive(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
