// When the window host's timer ticks: each tick comes the interval and one millisecond after
// the one before (a late tick moves the next one on from when it ran). The frame gate asks
// for strictly more than 60 ms since the last frame, so a timer that fired exactly every
// 60 ms would pass it only every second tick; one millisecond more, as the old desktop
// timers gave and as the headless clock does, lets it pass on every tick.
#pragma once

#include <algorithm>
#include <cstdint>

namespace v6 {

class TickSchedule {
 public:
  // A new interval (at start and at every retune) counts from now.
  void SetInterval(int64_t now, int interval_ms) {
    interval_ = std::max(1, interval_ms);
    next_ = now + interval_ + 1;
  }
  bool Due(int64_t now) const { return now >= next_; }
  // A tick runs at `now`.
  void Ticked(int64_t now) { next_ = now + interval_ + 1; }
  // Milliseconds until the next tick, 0 when it is due.
  int64_t Wait(int64_t now) const { return std::max<int64_t>(0, next_ - now); }
  int64_t next() const { return next_; }
  int interval() const { return interval_; }

 private:
  int interval_ = 50;
  int64_t next_ = 0;
};

}  // namespace v6
