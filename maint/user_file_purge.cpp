#include "maint/user_file_purge.h"

#include <algorithm>

#include "common/services.h"

namespace lumora {

std::optional<PurgeRule> PurgeRule::FromAnswers(std::string_view typedDate, std::string_view typedLevel) {
  const std::optional<CalendarDate> date = ParseTypedDate(typedDate);
  if (!date) return std::nullopt;
  PurgeRule rule;
  rule.cutoff = *date;
  rule.levelToKeep = ParseInteger(typedLevel.substr(0, std::min<std::size_t>(3, typedLevel.size())));
  return rule;
}

bool PurgeRule::Keeps(const UserRecord& record) const {
  if (record.Get(user_field::kSecurityLevel) >= levelToKeep) return true;
  const auto date = record.Area(user_field::kLastCalled);
  const std::string_view lastCalled(reinterpret_cast<const char*>(date.data()), date.size());
  if (const std::optional<CalendarDate> called = ParseStoredDate(lastCalled)) {
    return DayNumber(*called) >= DayNumber(cutoff);
  }
  // Never called: blanks, zeros or nothing at all.
  const bool never = std::ranges::all_of(lastCalled, [](char c) { return c == ' ' || c == '0' || c == '\0'; });
  return !never;
}

}  // namespace lumora
