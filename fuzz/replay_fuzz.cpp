// Any bytes as a kelmoran-replay script, run on a fresh main window; after the run the game must
// still hold together. Scripts that would take long are turned away before they run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <streambuf>
#include <string_view>
#include <unordered_set>

#include "main_f.h"
#include "map_u.h"
#include "platform/string_list.h"
#include "replay_script.h"
#include "sprites_u.h"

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
    const kelmoran_replay::TParsedLine parsed = kelmoran_replay::ParseLine(script.substr(start, end - start));
    start = end + 1;
    // The run stops at the first bad line.
    if (parsed.Bad()) break;
    if (!parsed.Command) continue;
    const kelmoran_replay::TCommand& command = *parsed.Command;
    switch (command.Kind) {
      case kelmoran_replay::TCommandKind::Tick:
        ticks += command.A;
        pixels += area * command.A;
        break;
      case kelmoran_replay::TCommandKind::Resize:
        area = std::int64_t{command.A} * command.B;
        break;
      case kelmoran_replay::TCommandKind::Spawn:
        ++spawns;
        break;
      default:
        break;
    }
    if (ticks > MostTicks || pixels > MostPixelsCleared || spawns > MostSpawns) return false;
  }
  return true;
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken after the script: %s\n", what);
  std::abort();
}

void CheckGame(main_f::TMainForm& form) {
  using namespace sprites_u;
  Require(map_u::InsideMap(HeroTileX, HeroTileY), "the hero left the map");
  Require(-20 < HeroOffsetX && HeroOffsetX < 20 && -20 < HeroOffsetY && HeroOffsetY < 20,
          "the hero's offsets reached a threshold");
  const platform::TStringList& roster = *form.NpcRoster;
  std::unordered_set<const platform::TSprite*> actors = {Hero};
  for (int i = 0; i < roster.Count(); ++i) {
    for (int j = 0; j < i; ++j) {
      Require(!platform::SameText(roster.Strings(i), roster.Strings(j)), "a name listed twice");
    }
    const auto* npc = dynamic_cast<const sprites_u::TNPC*>(roster.Objects(i));
    Require(npc != nullptr, "a roster entry that is no NPC");
    Require(actors.insert(npc).second, "an NPC listed twice");
  }
  const platform::TSpriteEngine& engine = form.Engine.Engine;
  Require(engine.Count() == static_cast<int>(actors.size()), "sprites and actors differ in number");
  for (int i = 0; i < engine.Count(); ++i) {
    Require(actors.contains(engine.Items(i)), "a sprite that is no actor");
  }
  const main_f::TStatusRecord& status = form.LastStatus();
  Require(status.Count == 0 || status.Count == 2 || status.Count == 3, "overlay line count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  if (!WithinBudget(script)) return -1;
  TDiscard discard;
  std::ostream out(&discard);
  kelmoran_replay::TReplaySession session(kelmoran_replay::HeadlessApplication(), out);
  // Arbitrary input must never write files.
  session.SaveEnabled = false;
  kelmoran_replay::RunScript(script, session);
  CheckGame(session.Form());
  return 0;
}
