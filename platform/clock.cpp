#include "platform/clock.h"

#include <thread>

namespace lumora {

SteadyTime SystemClock::Now() { return std::chrono::steady_clock::now(); }

void SystemClock::SleepUntil(SteadyTime when) { std::this_thread::sleep_until(when); }

// The time of day and NextSecond read the same clock: time() may run on a
// coarser clock and still show the old second when NextSecond says it has
// turned.
std::tm SystemClock::TimeOfDay() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto now =
      static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(sinceEpoch).count());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

SteadyTime SystemClock::NextSecond() {
  const SteadyTime steady = Now();
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto intoSecond = sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto rest = std::chrono::seconds(1) - intoSecond;
  return steady + std::chrono::duration_cast<SteadyTime::duration>(rest);
}

SteadyTime FakeClock::NextSecond() {
  const SteadyTime origin{std::chrono::hours(1)};
  const auto whole = std::chrono::floor<std::chrono::seconds>(now_ - origin);
  return origin + whole + std::chrono::seconds(1);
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
