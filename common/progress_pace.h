#pragma once
// When a long job redraws its progress on screen: the first time it asks,
// then at most once per period by the clock. Counters then move many times
// a second while the drawing (and the terminal update after it) stays a
// small part of the work, however fast the records go by. A job asks once
// per block of records, never per record.
#include "platform/clock.h"

namespace lumora {

// 20 redraws a second.
inline constexpr Millis kProgressPeriod{50};

class ProgressPace {
 public:
  explicit ProgressPace(Clock& clock, Millis period = kProgressPeriod) : clock_(clock), period_(period) {}

  // True when the progress should be drawn now.
  bool Due() {
    const SteadyTime now = clock_.Now();
    if (started_ && now < next_) return false;
    started_ = true;
    next_ = now + period_;
    return true;
  }

 private:
  Clock& clock_;
  Millis period_;
  SteadyTime next_{};
  bool started_ = false;
};

}  // namespace lumora
