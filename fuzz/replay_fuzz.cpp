// Any bytes as a kelmoran-replay script, run on a fresh main window; after the run the game must
// still hold together. Scripts that would take long are turned away before they run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <streambuf>
#include <string_view>
#include <string>

#include "map_u.h"
#include "replay_script.h"
#include "support/game_invariants.h"

namespace {

// What one input may cost: ticks in all, and pixels cleared in all (a tick clears the whole
// back surface, up to 4096 x 4096).
constexpr std::int64_t MostTicks = 3000;
constexpr std::int64_t MostPixelsCleared = 200'000'000;
constexpr std::int64_t MostSpawns = 400;

// State lines are formatted in full and then dropped.
class TDiscard : public std::streambuf {
 protected:
  int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool WithinBudget(std::string_view script) {
  std::int64_t ticks = 0, pixels = 0, spawns = 0;
  std::int64_t area = 475 * 264;
  std::size_t start = 0;
  while (start < script.size()) {
    std::size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    const kelmoran_replay::ParsedLine parsed = kelmoran_replay::ParseLine(script.substr(start, end - start));
    start = end + 1;
    // The run stops at the first bad line.
    if (parsed.Bad()) break;
    if (!parsed.Command) continue;
    const kelmoran_replay::ScriptCommand& command = *parsed.Command;
    switch (command.Kind) {
      case kelmoran_replay::CommandKind::Tick:
        ticks += command.A;
        pixels += area * command.A;
        break;
      case kelmoran_replay::CommandKind::Resize:
        area = std::int64_t{command.A} * command.B;
        break;
      case kelmoran_replay::CommandKind::Spawn:
        ++spawns;
        break;
      default:
        break;
    }
    if (ticks > MostTicks || pixels > MostPixelsCleared || spawns > MostSpawns) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  if (!WithinBudget(script)) return -1;
  TDiscard discard;
  std::ostream out(&discard);
  kelmoran_replay::ReplaySession session(kelmoran_replay::HeadlessApplication(), out);
  // Arbitrary input must never write files.
  session.SaveEnabled = false;
  static const map_u::TWorldMap startMap = map_u::WorldMap;
  kelmoran_replay::RunScript(script, session);
  // Spawns may put NPCs anywhere, off the map too.
  const std::string problems = kelmoran_test::GameProblems(session.Form(), session.Overlay().size(),
                                                                startMap, false);
  if (!problems.empty()) {
    std::fprintf(stderr, "broken after the script:\n%s", problems.c_str());
    std::abort();
  }
  return 0;
}
