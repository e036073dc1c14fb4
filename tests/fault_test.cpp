// What the game does when the platform lets it down: surfaces that fail or go away, or a window
// minimized or shrunk to nothing. The real program's faults are in e2e/program_fault_test.cpp.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "error_record.h"
#include "platform/virtual_keys.h"
#include "replay_script.h"
#include "support/game_fixture.h"
#include "support/refused_surfaces.h"

namespace kelmoran_test {
namespace {

using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;
using sprites_u::HeroTileX;
using sprites_u::HeroTileY;

// --- the game's state, as far as a skipped tick must leave it alone --------------------------

struct TNpcState {
  std::string Name;
  int Column, Row, TargetColumn, TargetRow, MoveBits, Facing, Pattern;
  double OffsetX, OffsetY, Phase;
  bool Standing;
  // The doubles are compared exactly, with no tolerance. Two runs are equal because they add the
  // same steps in the same order, so a tick that moved something there and back by different sums
  // would show.
  bool operator==(const TNpcState&) const = default;
};

// A snapshot by value, so it stays valid after the window it was taken from is gone. The overlay's
// text lines are in it too: a skipped tick must not blank or change them either.
struct TGameState {
  int TileX, TileY, MoveBits, Facing, Pattern;
  double OffsetX, OffsetY, Phase;
  bool Standing;
  std::vector<TNpcState> Npcs;
  std::vector<std::string> Status;
  bool operator==(const TGameState&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both sides of a failed comparison
// with it. The NPCs' move bits, facing, pattern and standing flag are compared but not printed, so
// two snapshots that read the same can still differ in these.
std::ostream& operator<<(std::ostream& out, const TGameState& s) {
  out << "hero " << s.TileX << "." << s.TileY << " off " << s.OffsetX << "," << s.OffsetY
      << " bits " << s.MoveBits << " facing " << s.Facing << " pattern " << s.Pattern << " phase "
      << s.Phase << (s.Standing ? " standing" : " walking") << "; npcs";
  for (const TNpcState& n : s.Npcs) {
    out << " [" << n.Name << " " << n.Column << "." << n.Row << " off " << n.OffsetX << ","
        << n.OffsetY << " to " << n.TargetColumn << "." << n.TargetRow << " phase " << n.Phase
        << "]";
  }
  out << "; status";
  for (const std::string& line : s.Status) out << " \"" << line << "\"";
  return out;
}

// Needs a living window, because the hero is reached through a global pointer that is null once
// the form is destroyed. The values are listed by position: a field added to TGameState or
// TNpcState must be added here in the same place.
TGameState StateOf(const main_f::TMainForm& form, const kelmoran_replay::TextWatch& overlay) {
  const sprites_u::THeroi& hero = *sprites_u::Hero;
  TGameState state{HeroTileX, HeroTileY, hero.MoveBits, hero.Facing, hero.CurrentPattern(),
                   HeroOffsetX, HeroOffsetY, hero.Phase, hero.Standing, {}, {}};
  for (int i = 0; i < form.NpcRoster->Count(); ++i) {
    // A roster entry that is no TNPC makes the reference cast throw std::bad_cast, which fails the
    // test instead of reading a wrong type.
    const auto& npc = dynamic_cast<const sprites_u::TNPC&>(*form.NpcRoster->Objects(i));
    state.Npcs.push_back({form.NpcRoster->Strings(i), npc.Column, npc.Row, npc.TargetColumn,
                          npc.TargetRow, npc.MoveBits, npc.Facing, npc.CurrentPattern(),
                          npc.OffsetX, npc.OffsetY, npc.Phase, npc.Standing});
  }
  for (const kelmoran_replay::DrawnText& line : overlay.Texts()) state.Status.push_back(line.Text);
  return state;
}

// Every pixel of the back surface, folded into one number.
std::uint64_t FrameHash(main_f::TMainForm& form) {
  platform::TDirectDrawSurface& surface = form.Draw.Surface();
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < surface.Height(); ++y) {
    // Multiplying after each XOR makes the result depend on the order, so the same pixels in other
    // places give another hash. The unsigned overflow is defined to wrap. The size is not folded
    // in, and a surface of no pixels gives the start value.
    for (int x = 0; x < surface.Width(); ++x) hash = (hash ^ surface.Pixel(x, y)) * 1099511628211ull;
  }
  return hash;
}

// --- faults that stop ticks for a while --------------------------------------------------------

// The hero walks right and down, "teste" walks towards (9, 2); the fault strikes before tick
// FaultAtTick and lasts SkippedTicks ticks.
constexpr int ScenarioTicks = 12;
// Three ticks have run by then, so the hero is between cells at offset (13.5, -2.5): 3 x 4.5 to
// the right, and 16 + 3 x 4.5 - 32 downwards. A skipped tick that still moved him would show at
// once.
constexpr int FaultAtTick = 4;

// The arrows are not let go, so the hero walks in each tick that runs. The order goes to the cell
// of the last mouse move, (293, 69) / 32 = (9, 2), which is why the release can pass zeros as its
// place.
void StartScenario(main_f::TMainForm& form) {
  form.KeyDown(platform::VK_RIGHT, 0);
  form.KeyDown(platform::VK_DOWN, 0);
  form.Draw.MouseMove(0, 9 * 32 + 5, 2 * 32 + 5);
  form.Draw.MouseUp(platform::TMouseButton::mbLeft, 0, 0, 0);
}

// Strike brings the fault about, the next SkippedTicks ticks must change nothing, and Mend ends
// it. With SkippedTicks at 0 the very next tick must already run in full, so the game has to
// recover within that tick.
struct TFaultCase {
  const char* Name;
  std::function<void(main_f::TMainForm&)> Strike;
  std::function<void(main_f::TMainForm&)> Mend;
  int SkippedTicks;
};

// Names the case in GoogleTest's output; without it the parameter would be printed as raw bytes.
void PrintTo(const TFaultCase& fault, std::ostream* out) { *out << fault.Name; }

class FaultTest : public testing::TestWithParam<TFaultCase> {
 protected:
  // The application is shared between tests and keeps its active flag, so the flag is set here and
  // not taken for granted.
  static std::unique_ptr<main_f::TMainForm> NewWindow() {
    HeadlessApplication().SetActive(true);
    return std::make_unique<main_f::TMainForm>(HeadlessApplication());
  }
  // Calls the timer's handler directly, so the number of ticks does not depend on a clock. The new
  // frame is announced first, so that the texts recorded next count as this tick's.
  static void Tick(main_f::TMainForm& form, kelmoran_replay::TextWatch& overlay) {
    overlay.NewFrame();
    form.DrawTimerTimer(&form.DrawTimer, 1);
  }
  // A failed ASSERT leaves the test before Mend has run. The refusal is not tied to one window, so
  // it would spoil the tests that follow if it were not lifted here.
  void TearDown() override { RefuseBackSurfaces(false); }
};

// Runs the scenario twice, first undisturbed to record the state and frame after each tick, then
// with the fault. Tick n of the second run must match tick n of the first, skipped ticks not
// counted.
TEST_P(FaultTest, TicksSkipWhileItLastsAndTheGameGoesOnAsIfNothingHappened) {
  const TFaultCase& fault = GetParam();
  SCOPED_TRACE(fault.Name);
  std::vector<TGameState> states;
  std::vector<std::uint64_t> frames;
  {
    // This window lives in a block of its own, because the hero is a global that the second window
    // sets up again. The overlay watch is declared after the form and so is destroyed before the
    // canvas it watches.
    auto form = NewWindow();
    kelmoran_replay::TextWatch overlay(form->Draw.Surface().Canvas());
    StartScenario(*form);
    for (int tick = 1; tick <= ScenarioTicks; ++tick) {
      Tick(*form, overlay);
      states.push_back(StateOf(*form, overlay));
      frames.push_back(FrameHash(*form));
    }
  }
  // Worked out from the movement rules: steps of 4.5 to the right from offset 0 cross into
  // column 2 at 22.5 (tick 5) and into 3 at 22 (tick 12); downwards from 16, into row 2 at 20.5
  // (tick 1) and into row 3 at 20 (tick 8), then 6 is left.
  ASSERT_EQ(states.back().TileX, 3);
  ASSERT_EQ(states.back().TileY, 3);
  // Entering a column takes the cell's 32 pixels off the offset: 22 - 32 = -10. Fixed numbers are
  // needed here, since two runs in which nobody moved would also agree with each other.
  ASSERT_EQ(states.back().OffsetX, -10.0);
  ASSERT_EQ(states.back().OffsetY, 6.0);

  auto form = NewWindow();
  kelmoran_replay::TextWatch overlay(form->Draw.Surface().Canvas());
  StartScenario(*form);
  for (int tick = 1; tick <= ScenarioTicks; ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick);
    if (tick == FaultAtTick) {
      // Holds the outcome of tick 3, which must survive the fault, the skipped ticks and whatever
      // Strike itself does.
      const TGameState before = StateOf(*form, overlay);
      fault.Strike(*form);
      for (int skipped = 0; skipped < fault.SkippedTicks; ++skipped) {
        Tick(*form, overlay);
        ASSERT_EQ(StateOf(*form, overlay), before) << "a skipped tick changed the game";
      }
      fault.Mend(*form);
    }
    // After the fault, tick 4 runs as if it came straight after tick 3: no skipped tick is made up
    // for. Its result is compared with entry 3, as the recorded lists count from 0.
    Tick(*form, overlay);
    ASSERT_EQ(StateOf(*form, overlay), states[static_cast<std::size_t>(tick - 1)]);
    EXPECT_EQ(FrameHash(*form), frames[static_cast<std::size_t>(tick - 1)])
        << "the frame differs from the one drawn without the fault";
  }
}

// For a fault that needs no mending. An empty std::function would throw std::bad_function_call
// when the test calls it.
void Nothing(main_f::TMainForm&) {}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        TFaultCase{"surfaces lost and restored at once",
                   [](main_f::TMainForm& f) { LoseSurfaces(f); }, Nothing, 0},
        TFaultCase{"surfaces lost and not restorable for a while",
                   [](main_f::TMainForm& f) {
                     // The refusal comes before the loss, so no attempt to restore the surfaces
                     // can succeed in between.
                     RefuseBackSurfaces(true);
                     LoseSurfaces(f);
                   },
                   [](main_f::TMainForm&) { RefuseBackSurfaces(false); }, 5},
        TFaultCase{"surfaces lost while the window is resized",
                   [](main_f::TMainForm& f) {
                     RefuseBackSurfaces(true);
                     LoseSurfaces(f);
                     f.ResizeClient(640, 480);
                   },
                   [](main_f::TMainForm& f) {
                     // The refusal is lifted first, so that the resize can get a surface again.
                     // The size must return to 475 x 264, or the frames could not match those of
                     // the undisturbed run.
                     RefuseBackSurfaces(false);
                     f.ResizeClient(475, 264);
                   },
                   3},
        TFaultCase{"minimized, then restored",
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_MINIMIZED); },
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_RESTORED); }, 4},
        TFaultCase{"minimized, then maximized to the same size",
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_MINIMIZED); },
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_MAXIMIZED); }, 2},
        TFaultCase{"sized to nothing by the system",
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0); },
                   [](main_f::TMainForm& f) {
                     SendWindowEvent(f, SDL_WINDOWEVENT_SIZE_CHANGED, 475, 264);
                   },
                   4},
        TFaultCase{"no width",
                   [](main_f::TMainForm& f) { f.ResizeClient(0, 264); },
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 264); }, 3},
        TFaultCase{"no height",
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 0); },
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 264); }, 3},
        TFaultCase{"lost while sized to nothing",
                   [](main_f::TMainForm& f) {
                     f.ResizeClient(0, 0);
                     LoseSurfaces(f);
                   },
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 264); }, 3}),
    [](const testing::TestParamInfo<TFaultCase>& info) {
      // GoogleTest accepts letters, digits and underscores here and wants the names distinct.
      // "minimized, then restored" becomes "minimized_then_restored". The cast is needed because
      // std::isalnum is undefined for negative char values.
      std::string name;
      for (const char* c = info.param.Name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        if (*c == ' ') name += '_';
      }
      return name;
    });

// --- a drawing surface that never came up ----------------------------------------------------

// The rest of the creation happens, the error is reported, and the window takes every later
// event while its timer never ticks and a tick run by hand does nothing.
TEST(SurfaceSetUpFaultTest, TheWindowTakesEveryLaterEventAndTheTimerNeverTicks) {
  platform::TApplication& application = HeadlessApplication();
  application.SetActive(true);
  std::unique_ptr<main_f::TMainForm> form;
  {
    // The refusal covers just the window's creation. The later events run with back surfaces
    // allowed again, and the window must still stay without one. Searching backwards from position
    // 0 can match only at the start, so this checks how the message begins.
    const kelmoran_replay::ErrorRecord errors(application);
    const RefusedBackSurfaces refused;
    form = std::make_unique<main_f::TMainForm>(application);
    ASSERT_EQ(errors.Last().rfind("cannot create the back surface", 0), 0u) << errors.Last();
  }
  auto overlay = std::make_unique<kelmoran_replay::TextWatch>(form->Draw.Surface().Canvas());
  EXPECT_FALSE(form->DrawTimer.Enabled());
  EXPECT_EQ(form->NpcRoster->Count(), 2) << "the rest of the creation happened";
  form->KeyDown(platform::VK_RIGHT, 0);
  form->DrawTimerTimer(&form->DrawTimer, 1);
  EXPECT_EQ(HeroOffsetX, 0.0) << "a tick run by hand skips";
  form->KeyUp(platform::VK_RIGHT, 0);

  std::uint64_t now = 0;
  // The timer reads this variable instead of the real time, so the loop below can let a second
  // pass after each event without waiting.
  form->DrawTimer.SetClock([&now] { return now; });
  form->Show();
  const std::function<void()> events[] = {
      [&] { form->KeyDown(platform::VK_DOWN, 0); },
      [&] { form->Draw.MouseMove(0, 100, 70); },
      [&] { form->Draw.MouseUp(platform::TMouseButton::mbLeft, 0, 100, 70); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_EXPOSED); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600); },
      [&] { LoseSurfaces(*form); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_LOST); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_GAINED); },
      [&] { form->KeyDown(platform::VK_RIGHT, 0); },
  };
  int index = 0;
  for (const auto& event : events) {
    SCOPED_TRACE(testing::Message() << "event " << index++);
    event();
    now += 1000;
    // Idle gives a due timer its chance to fire. With a second gone by, a timer that some event
    // had switched on would show here or in the -1 checked next.
    application.Idle();
    EXPECT_EQ(application.MillisecondsUntilNextTimer(), -1) << "no timer may be waiting";
    EXPECT_FALSE(form->Draw.CanDraw());
    EXPECT_TRUE(overlay->Texts().empty()) << "no tick ever drew the overlay";
    EXPECT_EQ(HeroOffsetX, 0.0);
    EXPECT_EQ(HeroOffsetY, 16.0);
    EXPECT_EQ(form->Draw.Surface().Width(), 0);
  }
  EXPECT_EQ(form->ClientWidth(), 800) << "the window itself still follows its size";
  // Right alone is left: the down arrow pressed first was released when the focus went, and right
  // was pressed after it came back.
  EXPECT_EQ(sprites_u::Hero->MoveBits, sprites_u::MoveRight) << "the handlers still ran";
  // The watch goes before the form, whose canvas it refers to.
  overlay.reset();
  form.reset();
  EXPECT_EQ(sprites_u::Hero, nullptr);
}

// Back surfaces come back however the refusal's scope is left.
TEST(SurfaceSetUpFaultTest, RefusedBackSurfacesEndWithTheirScope) {
  platform::TApplication& application = HeadlessApplication();
  try {
    // Declared before the window, so it is destroyed after it when the exception unwinds the
    // block. The window made afterwards shows that the refusal ended there too.
    const RefusedBackSurfaces refused;
    main_f::TMainForm failing(application);
    ASSERT_FALSE(failing.Draw.Initialized());
    throw std::runtime_error("leaving early");
  } catch (const std::runtime_error&) {
  }
  main_f::TMainForm form(application);
  EXPECT_TRUE(form.Draw.Initialized());
}

// A replay session whose window cannot be set up throws, saying why, however often it happens;
// the next one that can starts.
TEST(SurfaceSetUpFaultTest, AReplaySessionThatCannotStartSaysWhy) {
  std::ostringstream out;
  // The second attempt shows that a failed start leaves nothing behind that changes the next one.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    try {
      const RefusedBackSurfaces refused;
      kelmoran_replay::ReplaySession session(HeadlessApplication(), out);
      // Records the failure without leaving the test, so the second attempt and the final session
      // still run.
      ADD_FAILURE() << "the session started";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what())
                    .rfind("the main window could not be set up: cannot create the back surface",
                           0),
                0u)
          << error.what();
    }
  }
  kelmoran_replay::ReplaySession session(HeadlessApplication(), out);
  EXPECT_TRUE(session.Form().Draw.Initialized());
}

}  // namespace
}  // namespace kelmoran_test
