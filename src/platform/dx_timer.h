#pragma once

#include <cstdint>
#include <functional>

#include "object.h"

namespace platform {

class TForm;
class TApplication;

// A millisecond clock that only ever moves forward; replaceable so tests can drive time.
using MillisecondClock = std::function<std::uint64_t()>;

// Fires no sooner than Interval milliseconds after the previous firing started, never catches
// up on missed intervals, and with ActiveOnly pauses while the application is inactive.
class TDXTimer : public TObject {
 public:
  using TTimerEvent = std::function<void(TObject* Sender, int LagCount)>;

  explicit TDXTimer(TForm& owner);
  ~TDXTimer() override;

  int Interval = 1000;
  bool ActiveOnly = true;
  TTimerEvent OnTimer;
  // Holds the timer until the application's next event, for ticks that would change nothing.
  bool AsleepUntilEvent = false;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  void SetClock(MillisecondClock clock);

  // True when it fired.
  bool Idle();
  // Time spent inactive is not made up.
  void Restart();
  // -1 when it cannot fire now.
  int MillisecondsUntilDue() const;

 private:
  bool CanRun() const;

  TApplication& application_;
  MillisecondClock clock_;
  bool enabled_ = false;
  std::uint64_t start_ = 0;
};

}  // namespace platform
