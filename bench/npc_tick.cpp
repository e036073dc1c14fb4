// The tick with many NPCs where Google Benchmark is not built (the browser build, run by node):
// for each roster size, the median over 15 repetitions of the time per tick, in milliseconds.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "npc_laps.h"

namespace {

constexpr int Repetitions = 15;
constexpr auto RepetitionTime = std::chrono::milliseconds(100);

double MedianTickMilliseconds(platform::TApplication& application, int npcs) {
  using Clock = std::chrono::steady_clock;
  auto form = npc_laps::NewGame(application, npcs);
  npc_laps::Tick(*form);
  std::vector<double> times;
  int lap = 0;
  for (int repetition = 0; repetition < Repetitions; ++repetition) {
    int ticks = 0;
    Clock::duration spent{};
    while (spent < RepetitionTime) {
      const auto start = Clock::now();
      npc_laps::Tick(*form);
      spent += Clock::now() - start;
      ++ticks;
      if (++lap == npc_laps::TicksPerLap) npc_laps::StartLap(*form), lap = 0;
    }
    times.push_back(std::chrono::duration<double, std::milli>(spent).count() / ticks);
  }
  std::nth_element(times.begin(), times.begin() + Repetitions / 2, times.end());
  return times[Repetitions / 2];
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::TApplication application;
  application.OnException = [](const std::string& message) {
    std::fprintf(stderr, "npc_tick: %s\n", message.c_str());
  };
  application.Initialize();
  application.SetActive(true);
  for (const int npcs : {2, 1000, 10000}) {
    std::printf("%d %.4f\n", npcs, MedianTickMilliseconds(application, npcs));
  }
  return 0;
}
