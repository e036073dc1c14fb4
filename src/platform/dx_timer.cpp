/*
 * Fires a callback by polling: Idle measures the clock against start_ and calls OnTimer when the
 * interval is over, while MillisecondsUntilDue gives the wait left. Both ask CanRun first.
 */
#include "dx_timer.h"

#include <SDL.h>

#include <algorithm>

#include "application.h"
#include "form.h"

namespace platform {

TDXTimer::TDXTimer(TForm& owner)
    : application_(owner.Application()), clock_([] { return std::uint64_t{SDL_GetTicks64()}; }) {
  application_.AddTimer(this);
}

TDXTimer::~TDXTimer() { application_.RemoveTimer(this); }

void TDXTimer::SetEnabled(bool enabled) {
  // Enabling a timer that already runs keeps its progress.
  if (enabled && !enabled_) start_ = clock_();
  enabled_ = enabled;
}

void TDXTimer::SetClock(MillisecondClock clock) {
  clock_ = std::move(clock);
  start_ = clock_();
}

bool TDXTimer::CanRun() const {
  return enabled_ && !AsleepUntilEvent && (!ActiveOnly || application_.Active()) && OnTimer;
}

void TDXTimer::Restart() { start_ = clock_(); }

bool TDXTimer::Idle() {
  if (!CanRun()) return false;
  const std::uint64_t now = clock_();
  // A clock reading before start_ counts as 0 elapsed instead of wrapping round.
  const std::uint64_t elapsed = now - std::min(now, start_);
  const std::uint64_t interval = static_cast<std::uint64_t>(std::max(Interval, 1));
  if (elapsed < interval) return false;
  // Set before the handler runs, so a Restart made inside it stands.
  start_ = now;
  // With Interval 10 and 35 elapsed, one call gets a lag of 3.
  const auto lag = std::min<std::uint64_t>(elapsed / interval, INT32_MAX);
  OnTimer(this, static_cast<int>(lag));
  return true;
}

int TDXTimer::MillisecondsUntilDue() const {
  if (!CanRun()) return -1;
  const std::uint64_t now = clock_();
  const std::uint64_t due = start_ + static_cast<std::uint64_t>(std::max(Interval, 1));
  return due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(due - now, INT32_MAX));
}

}  // namespace platform
