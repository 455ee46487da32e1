// The file of "lmrasm users import", CSV or JSON: any text is read row by
// row without a crash; a row is taken or refused with a line naming what
// is wrong; and a row written by the export is read back to the same user.
#include <nlohmann/json.hpp>

#include "common/user_records.h"
#include "fuzz/fuzz_target.h"
#include "maint/user_transfer.h"

LUMORA_FUZZ_TARGET(users_import) {
  using namespace lumora;
  const std::string_view text = fuzz::AsText(data, size);
  constexpr int kConfCount = 50;
  const std::vector<const UserFieldEntry*> fields = ExportFields();
  const auto fresh = [] {
    UserData user;
    user.extended.assign(ExtUserLayoutFor(kConfCount).L, 0);
    user.coSysop.assign(kCoSysopRecordLength, ' ');
    return user;
  };
  const auto checkRoundTrip = [&](const UserData& user) {
    std::string csv = CsvHeader(fields);
    AppendCsvRow(csv, fields, user, 1, kConfCount);
    CsvReader reader(csv);
    std::vector<std::string> names, values;
    FUZZ_CHECK(reader.Next(names) && reader.Next(values), reader.Error());
    std::vector<const UserFieldEntry*> columns;
    FUZZ_CHECK(!CheckCsvHeader(names, columns), "the export's header");
    UserData back = fresh();
    const ImportRowResult row = ApplyCsvRow(columns, values, back, kConfCount);
    FUZZ_CHECK(row.ok, row.error);
    FUZZ_CHECK(back.record == user.record, "CSV round trip");
    UserData fromJson = fresh();
    const ImportRowResult json =
        ApplyJsonRow(nlohmann::json::parse(JsonRow(fields, user, 1, kConfCount).dump()), fromJson, kConfCount);
    FUZZ_CHECK(json.ok, json.error);
    FUZZ_CHECK(fromJson.record == user.record && fromJson.coSysop == user.coSysop, "JSON round trip");
  };

  // The input as a CSV file.
  CsvReader reader(text);
  std::vector<std::string> names, values;
  std::vector<const UserFieldEntry*> columns;
  if (reader.Next(names) && !CheckCsvHeader(names, columns)) {
    for (int rows = 0; rows < 16 && reader.Next(values); ++rows) {
      UserData user = fresh();
      const ImportRowResult row = ApplyCsvRow(columns, values, user, kConfCount);
      FUZZ_CHECK(row.ok == row.error.empty(), row.error);
      if (row.ok) checkRoundTrip(user);
    }
  }
  // The input as one JSON user.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) {
    UserData user = fresh();
    const ImportRowResult row = ApplyJsonRow(parsed, user, kConfCount);
    FUZZ_CHECK(row.ok == row.error.empty(), row.error);
    // Read through the parser's events, the row's text makes the same.
    UserData same = fresh();
    const ImportRowResult events = ApplyJsonRowText(text, same, kConfCount);
    FUZZ_CHECK(events.ok == row.ok && events.error == row.error && events.record == row.record, events.error);
    FUZZ_CHECK(same.record == user.record && same.extended == user.extended && same.coSysop == user.coSysop,
               "the same user from the parser's events");
    if (row.ok) checkRoundTrip(user);
  }
  // The input as a JSON export cut into its users: each a piece of the
  // text, in order, and the rest without them.
  if (const auto parts = SplitJsonExport(text)) {
    const char* last = text.data();
    for (const std::string_view user : parts->users) {
      FUZZ_CHECK(user.data() >= last && user.data() + user.size() <= text.data() + text.size(), "a user's piece");
      last = user.data() + user.size();
    }
    FUZZ_CHECK(parts->rest.size() <= text.size() + 2, "the rest");
  }
  // The input's bytes as a record: the export of any record reads back.
  UserData user = fresh();
  std::array<std::uint8_t, kUserRecordLength> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < text.size(); ++i) bytes[i] = static_cast<std::uint8_t>(text[i]);
  user.record = UserRecord(bytes);
  checkRoundTrip(user);
  return 0;
}
