#include "platform/clock.h"

#include <thread>

namespace lumora {

SteadyTime SystemClock::Now() { return std::chrono::steady_clock::now(); }

void SystemClock::SleepUntil(SteadyTime when) { std::this_thread::sleep_until(when); }

std::tm SystemClock::TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::tm FakeClock::TimeOfDay() {
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch() - std::chrono::hours(1));
  const long long total = (originSeconds_ + elapsed.count()) % 86400;
  std::tm out{};
  out.tm_hour = static_cast<int>(total / 3600);
  out.tm_min = static_cast<int>(total / 60 % 60);
  out.tm_sec = static_cast<int>(total % 60);
  return out;
}

}  // namespace lumora
