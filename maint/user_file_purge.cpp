/*
 * Turns the typed answers into a cut-off and a level, then tests a user record against both;
 * passing either test is enough for the user to stay.
 */
#include "maint/user_file_purge.h"

#include <algorithm>

#include "common/services.h"

namespace lumora {

PurgeRule PurgeRule::FromAnswers(std::string_view typedDate, std::string_view typedLevel) {
  PurgeRule rule;
  const std::size_t n = typedDate.size();
  // The year goes first so that Keeps can compare dates as text: "063095" becomes "950630". An
  // empty date gives an empty cut-off, which nothing sorts before, so every user stays.
  const std::string_view year = n >= 2 ? typedDate.substr(n - 2) : typedDate;
  rule.cutoff = std::string(year) + std::string(typedDate.substr(0, std::min<std::size_t>(4, n)));
  rule.levelToKeep = ParseInteger(typedLevel.substr(0, std::min<std::size_t>(3, typedLevel.size())));
  return rule;
}

bool PurgeRule::Keeps(const UserRecord& record) const {
  const auto date = record.Area(user_field::kLastCalled);
  const std::string_view lastCalled(reinterpret_cast<const char*>(date.data()), date.size());
  // Compared byte by byte as unsigned values, as text comparison does.
  const bool recent = !std::lexicographical_compare(
      lastCalled.begin(), lastCalled.end(), cutoff.begin(), cutoff.end(),
      [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
  return recent || record.Get(user_field::kSecurityLevel) >= levelToKeep;
}

}  // namespace lumora
