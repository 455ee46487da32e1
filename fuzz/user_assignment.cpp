// FIELD=VALUE of "lmrasm user set" and the values of "users import": any
// value either goes into its field, and then reads back as a value that
// writes the very same bytes again, or is refused, naming the field, with
// the user left exactly as it was.
#include "common/user_records.h"
#include "fuzz/fuzz_target.h"
#include "maint/user_fields.h"
#include "maint/user_transfer.h"

LUMORA_FUZZ_TARGET(user_assignment) {
  using namespace lumora;
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  const std::span<const UserFieldEntry> fields = UserFields();
  const UserFieldEntry& field = fields[(parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0])) % fields.size()];
  const ValueUse use = parts[0].size() > 1 && (parts[0][1] & 1) ? ValueUse::kImport : ValueUse::kSet;
  constexpr int kConfCount = 50;
  UserData user;
  std::array<std::uint8_t, kUserRecordLength> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < parts[2].size(); ++i) bytes[i] = static_cast<std::uint8_t>(parts[2][i]);
  user.record = UserRecord(bytes);
  user.extended.assign(ExtUserLayoutFor(kConfCount).L, ' ');
  user.coSysop.assign(kCoSysopRecordLength, ' ');
  const UserData before = user;
  const SetResult result = WriteUserField(field, user, parts[1], use, kConfCount);
  if (!result.ok) {
    FUZZ_CHECK(result.error.rfind(std::string(field.name) + ": ", 0) == 0, result.error);
    FUZZ_CHECK(user.record == before.record && user.extended == before.extended && user.coSysop == before.coSysop,
               "a refused value changed the user");
    return 0;
  }
  if (!IsExported(field) || field.name == "record") return 0;
  // What an export writes of the field brings back the same bytes.
  const ExportValue value = ExportValueOf(field, user, 1, kConfCount);
  UserData again = before;
  SetResult back;
  if (value.kind == ExportValue::Kind::kList) {
    back = WriteUserFieldList(field, again, value.list, ValueUse::kImport, kConfCount);
  } else {
    std::string text = value.kind == ExportValue::Kind::kNumber ? std::to_string(value.number) : value.text;
    if (text.empty() && field.kind == UserValueKind::kBytes && field.area == UserArea::kRecord) {
      text.assign(2 * field.bytes.width, '0');
    }
    back = WriteUserField(field, again, text, ValueUse::kImport, kConfCount);
  }
  FUZZ_CHECK(back.ok, back.error);
  FUZZ_CHECK(UserFieldBytes(field, again) == UserFieldBytes(field, user), std::string(field.name));
  return 0;
}
