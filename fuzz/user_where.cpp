// The --where condition of "lmrasm users list": any text either parses
// into a condition on a field of the table or is refused with a message,
// and a condition parsed is met or not by any record without a crash.
#include "common/user_records.h"
#include "fuzz/fuzz_target.h"
#include "maint/user_where.h"

LUMORA_FUZZ_TARGET(user_where) {
  using namespace lumora;
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 2);
  std::string error;
  const auto condition = ParseUserCondition(parts[0], error);
  FUZZ_CHECK(condition.has_value() == error.empty(), error);
  if (!condition) return 0;
  FUZZ_CHECK(condition->field != nullptr && FindUserField(condition->field->name) == condition->field, "");
  UserData user;
  std::array<std::uint8_t, kUserRecordLength> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < parts[1].size(); ++i) bytes[i] = static_cast<std::uint8_t>(parts[1][i]);
  user.record = UserRecord(bytes);
  if (parts[1].size() > bytes.size()) {
    const std::string_view rest = std::string_view(parts[1]).substr(bytes.size());
    user.coSysop.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(rest.size(), 128)));
    user.extended.assign(rest.begin(), rest.end());
  }
  for (const int confCount : {6, 50}) (void)UserMeets(*condition, user, 1, confCount);
  return 0;
}
