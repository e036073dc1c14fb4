#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dx_timer.h"
#include "platform/form.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

// A frame timer on its own window, with a clock the test moves by hand.
class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    HeadlessApplication().SetActive(true);
    timer.SetClock([this] { return now; });
    timer.Interval = 100;
    timer.ActiveOnly = true;
    timer.OnTimer = [this](platform::TObject*, int lag) {
      lags.push_back(lag);
      now += tickCost;
    };
    timer.SetEnabled(true);
  }
  void TearDown() override { HeadlessApplication().SetActive(true); }

  // Lets the timer look at the clock at this moment, as idle time does.
  void IdleAt(std::uint64_t time) {
    now = time;
    timer.Idle();
  }

  std::uint64_t now = 1000;
  std::uint64_t tickCost = 0;
  std::vector<int> lags;
  platform::TForm form{HeadlessApplication()};
  platform::TDXTimer timer{form};
};

TEST_F(TimerTest, NeverTicksSoonerThanTheIntervalAfterTheLastTickStarted) {
  IdleAt(1099);
  EXPECT_TRUE(lags.empty());
  IdleAt(1100);
  EXPECT_EQ(lags, std::vector<int>{1});
  IdleAt(1199);
  EXPECT_EQ(lags.size(), 1u);
  IdleAt(1200);
  EXPECT_EQ(lags.size(), 2u);
}

TEST_F(TimerTest, LagCountIsTheWholeNumberOfIntervalsPassed) {
  const struct {
    std::uint64_t after;
    int lag;
  } cases[] = {{100, 1}, {199, 1}, {250, 2}, {1000, 10}, {1099, 10}};
  std::uint64_t start = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    lags.clear();
    IdleAt(start + c.after);
    ASSERT_EQ(lags.size(), 1u);
    EXPECT_EQ(lags[0], c.lag);
    start = now;
  }
}

TEST_F(TimerTest, NoTickWhileTheApplicationIsInactive) {
  HeadlessApplication().SetActive(false);
  IdleAt(5000);
  EXPECT_TRUE(lags.empty());
  EXPECT_EQ(timer.MillisecondsUntilDue(), -1) << "an idle loop must not wake for it";
}

TEST_F(TimerTest, ActivationRestartsTheClockWithoutMakingUpLostTime) {
  HeadlessApplication().SetActive(false);
  now = 9000;
  HeadlessApplication().SetActive(true);
  IdleAt(9099);
  EXPECT_TRUE(lags.empty());
  IdleAt(9100);
  EXPECT_EQ(lags, std::vector<int>{1});
}

TEST_F(TimerTest, ALongTickDelaysTheNextOneWithoutCatchingUp) {
  tickCost = 350;
  IdleAt(1100);  // this tick takes until 1450
  ASSERT_EQ(lags.size(), 1u);
  tickCost = 0;
  timer.Idle();  // 350 ms after that tick started: one tick, not three
  timer.Idle();
  timer.Idle();
  EXPECT_EQ(lags, (std::vector<int>{1, 3}));
}

TEST_F(TimerTest, TellsTheIdleLoopHowLongItMaySleep) {
  now = 1030;
  EXPECT_EQ(timer.MillisecondsUntilDue(), 70);
  now = 1200;
  EXPECT_EQ(timer.MillisecondsUntilDue(), 0);
  timer.SetEnabled(false);
  EXPECT_EQ(timer.MillisecondsUntilDue(), -1);
  IdleAt(5000);
  EXPECT_TRUE(lags.empty()) << "a disabled timer never fires";
}

// Asleep it never fires, and the idle loop has no time to wake up for it; the next event that
// matters to a window (here its picture lost) wakes it on its old schedule: at once if the
// interval has passed, else once it has.
TEST_F(TimerTest, AsleepItWaitsForTheApplicationsNextEvent) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  event.window.windowID = SDL_GetWindowID(form.Window());
  IdleAt(1100);
  timer.AsleepUntilEvent = true;
  IdleAt(1130);
  EXPECT_EQ(timer.MillisecondsUntilDue(), -1);
  HeadlessApplication().Dispatch(event);
  EXPECT_EQ(timer.MillisecondsUntilDue(), 70);

  timer.AsleepUntilEvent = true;
  IdleAt(5000);
  EXPECT_EQ(lags, std::vector<int>{1}) << "no tick while asleep";
  HeadlessApplication().Dispatch(event);
  IdleAt(5000);
  EXPECT_EQ(lags, (std::vector<int>{1, 39})) << "woken, it fires at once";
}

TEST_F(TimerTest, EnablingStartsTheClockAndEnablingAgainChangesNothing) {
  timer.SetEnabled(false);
  now = 2000;
  timer.SetEnabled(true);
  now = 2050;
  timer.SetEnabled(true);
  IdleAt(2099);
  EXPECT_TRUE(lags.empty());
  IdleAt(2100);
  EXPECT_EQ(lags.size(), 1u);
}

}  // namespace
}  // namespace kelmoran_test
