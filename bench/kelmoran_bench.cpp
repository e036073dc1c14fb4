// Frame costs of the game on the headless back surface: the tick, and how it grows with the
// number of NPCs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "main_f.h"
#include "npc_laps.h"
#include "platform/application.h"

namespace {

constexpr int FrameWidth = 475;
constexpr int FrameHeight = 264;

using npc_laps::StartLap;
using npc_laps::Tick;
using npc_laps::TicksPerLap;

// Set by main before the benchmarks run, since the library passes them only their State.
platform::TApplication* application = nullptr;

std::unique_ptr<main_f::TMainForm> NewGame(int npcs) { return npc_laps::NewGame(*application, npcs); }

// Each iteration is one tick; after the 256th the lap is restarted with the clock paused, so
// StartLap's cost stays out of the result.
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
  // An untimed tick first, so whatever only the first one does is not measured.
  Tick(*form);
  if (form->Draw.Surface().Width() != FrameWidth || form->Draw.Surface().Height() != FrameHeight) {
    state.SkipWithError("the back surface is not 475 x 264");
    return;
  }
  RunTicks(state, *form);
}

void BM_Scaling(benchmark::State& state) {
  // NewGame adds to the two NPCs the form makes itself: an argument of 100 spawns 98 more.
  auto form = NewGame(static_cast<int>(state.range(0)));
  Tick(*form);
  RunTicks(state, *form);
  state.counters["npcs"] = static_cast<double>(form->NpcRoster->Count());
}

// Heap allocations per tick once the game has run through a whole lap: the measured laps
// repeat it exactly, so anything allocated there is allocated every frame.
void BM_TickAllocations(benchmark::State& state) {
  auto form = NewGame(2);
  // Two laps, 512 ticks, with a restart after ticks 256 and 512, so measuring starts at the
  // beginning of a lap.
  for (int i = 0; i < 2 * TicksPerLap; ++i) {
    Tick(*form);
    if ((i + 1) % TicksPerLap == 0) StartLap(*form);
  }
  std::uint64_t allocations = 0;
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    // The two readings enclose the ticks alone; what StartLap allocates is left out.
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
// An iteration here is a whole lap, so 8 of them measure 2048 ticks.
BENCHMARK(BM_TickAllocations)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  alloc_counter::InstallSdlCounters();
  // SDL reads this when its video starts, so it is set before the application exists; the dummy
  // driver needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  application = new platform::TApplication;
  application->OnException = [](const std::string& message) {
    std::fprintf(stderr, "kelmoran_bench: %s\n", message.c_str());
  };
  application->Initialize();
  application->SetActive(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
