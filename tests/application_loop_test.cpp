// The event loop itself, headless: SDL events pushed into its queue and a clock that the test
// moves by hand. Each case has an application of its own, as Run ends one for good.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "art.h"
#include "error_record.h"
#include "main_f.h"
#include "platform/application.h"
#include "sprites_u.h"
#include "support/game_fixture.h"
#include "text_watch.h"

namespace kelmoran_test {
namespace {

using sprites_u::HeroOffsetX;

class ApplicationLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    HeadlessApplication();  // the driver every test in this process uses
    application_.Initialize();
    form_ = &application_.CreateForm<main_f::TMainForm>();
    overlay_ = std::make_unique<kelmoran_replay::TextWatch>(form_->Draw.Surface().Canvas());
    form_->DrawTimer.SetClock([this] { return Now(); });
    // Only what a case pushes: nothing left from windows of earlier cases.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

  virtual std::uint64_t Now() { return now_; }

  void PushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode symbol) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDL_GetWindowID(form_->Window());
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void PushMouseMove(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(form_->Window());
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void PushButton(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(form_->Window());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void PushWindowEvent(Uint8 id, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(form_->Window());
    event.window.event = id;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // Counts the ticks from now on.
  void CountTicks() {
    const auto tick = form_->DrawTimer.OnTimer;
    form_->DrawTimer.OnTimer = [this, tick](platform::TObject* sender, int lag) {
      tick(sender, lag);
      ++ticks_;
    };
  }
  static void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  platform::TApplication application_;
  kelmoran_replay::ErrorRecord errors_{application_};
  main_f::TMainForm* form_ = nullptr;
  // Every text drawn since the case began.
  std::unique_ptr<kelmoran_replay::TextWatch> overlay_;
  std::uint64_t now_ = 0;
  int ticks_ = 0;
};

TEST_F(ApplicationLoopTest, StepHandlesTheWaitingEventsThenTheTimersThatAreDue) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  PushMouseMove(100, 70);
  application_.Step();
  EXPECT_EQ(sprites_u::Hero->MoveBits, sprites_u::MoveRight);
  EXPECT_EQ(form_->MouseX, 100);
  EXPECT_EQ(form_->MouseY, 70);
  EXPECT_EQ(HeroOffsetX, 0.0) << "no time has passed: no tick";

  now_ += 99;
  application_.Step();
  EXPECT_EQ(HeroOffsetX, 0.0);
  EXPECT_EQ(application_.MillisecondsUntilNextTimer(), 1);
  now_ += 1;
  application_.Step();
  EXPECT_EQ(HeroOffsetX, 4.5) << "one tick, 100 ms after the timer started";
  EXPECT_EQ(overlay_->Texts().size(), 2u) << "the tick drew the overlay";

  // The quit ends the turn: the key after it is not handled, and no timer runs any more.
  PushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  PushQuit();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT);
  now_ += 100;
  application_.Step();
  EXPECT_TRUE(application_.Terminated());
  EXPECT_EQ(sprites_u::Hero->MoveBits, 0);
  EXPECT_EQ(HeroOffsetX, 4.5);
  now_ += 100;
  application_.Step();
  EXPECT_EQ(HeroOffsetX, 4.5);
  EXPECT_EQ(sprites_u::Hero->MoveBits, 0);
}

TEST_F(ApplicationLoopTest, AtRestTheLoopSleepsUntilAnEventThenTicksAtOnce) {
  now_ += 100;
  application_.Step();
  ASSERT_EQ(overlay_->Texts().size(), 2u) << "the first tick ran";
  EXPECT_EQ(application_.MillisecondsUntilNextTimer(), -1) << "nothing moves: nothing to wake for";
  now_ += 5000;
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  application_.Step();
  EXPECT_EQ(HeroOffsetX, 4.5) << "the key's tick came at once";
  EXPECT_EQ(application_.MillisecondsUntilNextTimer(), 100) << "and the walk goes on ticking";
}

// At rest only an event that reaches a handler, or changes the window's focus, size or picture,
// has the sleeping timer tick; long after the last tick, that tick comes at once. The cases run
// in order, each from rest: the press comes before its release.
TEST_F(ApplicationLoopTest, AtRestOnlyEventsThatMatterWakeTheTimer) {
  CountTicks();
  const Uint32 window = SDL_GetWindowID(form_->Window());
  const struct {
    const char* event;
    std::function<void()> push;
    bool ticks;
  } cases[] = {
      // Over teste's own cell: the click's order leaves it standing, and the game at rest.
      {"a move over the surface", [&] { PushMouseMove(140, 200); }, true},
      {"a press of the left button", [&] { PushButton(SDL_MOUSEBUTTONDOWN, 140, 200); }, false},
      {"its release", [&] { PushButton(SDL_MOUSEBUTTONUP, 140, 200); }, true},
      {"a move beside it, no button held", [&] { PushMouseMove(600, 70); }, false},
      {"an arrow let go", [&] { PushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT); }, true},
      {"a key the form previews", [&] { PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a); }, true},
      {"a key of another window",
       [&] {
         SDL_Event event{};
         event.type = SDL_KEYUP;
         event.key.windowID = window + 1;
         event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
         SDL_PushEvent(&event);
       },
       false},
      {"the window moved", [&] { PushWindowEvent(SDL_WINDOWEVENT_MOVED, 10, 10); }, false},
      {"the pointer entering it", [&] { PushWindowEvent(SDL_WINDOWEVENT_ENTER); }, false},
      {"the window shown", [&] { PushWindowEvent(SDL_WINDOWEVENT_SHOWN); }, false},
      {"its picture lost", [&] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }, true},
      {"its size changed", [&] { PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 250); }, true},
      {"the focus gained", [&] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
      {"an event of no window",
       [&] {
         SDL_Event event{};
         event.type = SDL_USEREVENT;
         SDL_PushEvent(&event);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    now_ += 1000;
    application_.Step();
    ASSERT_EQ(application_.MillisecondsUntilNextTimer(), -1) << "at rest, asleep";
    ticks_ = 0;
    now_ += 1000;
    c.push();
    application_.Step();
    EXPECT_EQ(ticks_, c.ticks ? 1 : 0);
  }
}

// A handler that fails ran all the same: what it changed before failing is drawn by the next turn.
TEST_F(ApplicationLoopTest, AnEventWhoseHandlerFailsWakesTheTimerAllTheSame) {
  CountTicks();
  now_ += 100;
  application_.Step();
  ASSERT_EQ(application_.MillisecondsUntilNextTimer(), -1) << "at rest";
  form_->OnKeyDown = [](platform::TObject*, std::uint16_t&, platform::TShiftState) {
    throw platform::EPlatformError("a key failed");
  };
  ticks_ = 0;
  now_ += 1000;
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
  application_.Step();
  EXPECT_EQ(errors_.Last(), "a key failed");
  application_.Step();
  EXPECT_EQ(ticks_, 1);
}

// From rest the click's release gives the walk order and ticks at once: the next tick, one
// interval on, draws the rabbit's first step. The press before it woke nothing.
TEST_F(ApplicationLoopTest, AClickFromRestTicksOnItsReleaseAndTheWalkShowsOneIntervalOn) {
  CountTicks();
  PushMouseMove(176, 208);
  now_ += 100;
  application_.Step();
  now_ += 5000;
  application_.Step();
  ASSERT_EQ(application_.MillisecondsUntilNextTimer(), -1) << "at rest";
  ticks_ = 0;
  PushButton(SDL_MOUSEBUTTONDOWN, 176, 208);
  application_.Step();
  EXPECT_EQ(ticks_, 0) << "the press";
  now_ += 20;
  PushButton(SDL_MOUSEBUTTONUP, 176, 208);
  application_.Step();
  EXPECT_EQ(ticks_, 1) << "the release ticks at once";
  EXPECT_EQ(sprites_u::AsNpc(form_->NpcRoster->Objects(0))->OffsetX, 0.75) << "teste stepped";
  EXPECT_EQ(application_.MillisecondsUntilNextTimer(), 100) << "the step is drawn by the next tick";
}

// A clock that is a whole interval on at every reading: every turn has a tick due, so the loop
// never waits, and the third tick asks it to quit.
class RunLoopTest : public ApplicationLoopTest {
 protected:
  std::uint64_t Now() override { return now_ += 100; }
};

TEST_F(RunLoopTest, RunShowsTheWindowHandlesEventsTicksAndEndsOnQuit) {
  int ticks = 0;
  const auto tick = form_->DrawTimer.OnTimer;
  form_->DrawTimer.OnTimer = [&](platform::TObject* sender, int lag) {
    tick(sender, lag);
    if (++ticks == 3) PushQuit();
  };
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  application_.Run();
  EXPECT_TRUE(application_.Terminated());
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(HeroOffsetX, 3 * 4.5) << "the key was handled before the first tick";
  EXPECT_TRUE(SDL_GetWindowFlags(form_->Window()) & SDL_WINDOW_SHOWN);
}

// The overlay's face gone: the tick fails at the same place every 100 ms. One report, until a
// tick goes well again; another message is reported at once.
TEST_F(ApplicationLoopTest, AHandlerFailingEveryTickIsReportedOnceUntilATickGoesWell) {
  platform::TFont& font = form_->Draw.Surface().Canvas().Font;
  const auto tickTimes = [this](int count) {
    for (int i = 0; i < count; ++i) {
      now_ += 100;
      application_.Step();
    }
  };
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);  // a hero walking: every tick has work
  font.Faces = {};
  tickTimes(10);
  EXPECT_EQ(errors_.Count(), 1);
  EXPECT_EQ(errors_.Last(), "the canvas font has no face of 10 points bold");

  font.Faces = art::OverlayFaces();
  tickTimes(1);
  font.Faces = {};
  tickTimes(5);
  EXPECT_EQ(errors_.Count(), 2) << "reported again after a tick that went well";

  form_->OnKeyDown = [](platform::TObject*, std::uint16_t&, platform::TShiftState) {
    throw platform::EPlatformError("a key failed");
  };
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
  application_.Step();
  EXPECT_EQ(errors_.Count(), 3);
  EXPECT_EQ(errors_.Last(), "a key failed");
  tickTimes(1);
  EXPECT_EQ(errors_.Count(), 4) << "the tick's message differs from the last one";
}

}  // namespace
}  // namespace kelmoran_test
