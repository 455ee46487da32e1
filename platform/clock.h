#pragma once
// Time as the programs see it: a monotonic clock for pauses and the timer
// ticks, and the local time of day for the clock on the bottom row. Tests
// use FakeClock, which only moves when told to or when something sleeps.
#include <chrono>
#include <cstdint>
#include <ctime>

namespace lumora {

using SteadyTime = std::chrono::steady_clock::time_point;
using Millis = std::chrono::milliseconds;

// The PC timer ticks 18.2065 times per second.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SteadyTime Now() = 0;
  virtual void SleepUntil(SteadyTime when) = 0;
  // Local time of day as hours, minutes and seconds.
  virtual std::tm TimeOfDay() = 0;
  // The moment at which TimeOfDay next shows a new second, so that a wait
  // can end there and a clock on screen changes when the second does.
  virtual SteadyTime NextSecond() { return Now() + std::chrono::seconds(1); }

  // Timer ticks since an arbitrary origin.
  std::int64_t Ticks() {
    const double seconds =
        std::chrono::duration<double>(Now().time_since_epoch()).count();
    return static_cast<std::int64_t>(seconds * kTicksPerSecond);
  }
  void SleepFor(std::chrono::nanoseconds span) { SleepUntil(Now() + span); }
};

class SystemClock final : public Clock {
 public:
  SteadyTime Now() override;
  void SleepUntil(SteadyTime when) override;
  std::tm TimeOfDay() override;
  SteadyTime NextSecond() override;
};

class FakeClock final : public Clock {
 public:
  SteadyTime Now() override { return now_; }
  void SleepUntil(SteadyTime when) override {
    if (when > now_) now_ = when;
  }
  std::tm TimeOfDay() override;
  SteadyTime NextSecond() override;
  void Advance(std::chrono::nanoseconds span) { now_ += span; }
  // The time of day shown at the fake clock's origin (default 12:00:00).
  void SetTimeOfDay(int hours, int minutes, int seconds) {
    originSeconds_ = hours * 3600 + minutes * 60 + seconds;
  }

 private:
  SteadyTime now_{std::chrono::hours(1)};
  int originSeconds_ = 12 * 3600;
};

}  // namespace lumora
