#pragma once
// Users as text for other programs: the rows of "lmrasm users export" and
// "users import" (CSV and JSON), and the JSON of "user show" and "users
// list". A row holds every field of the table (maint/user_fields) by name,
// so an export read back by an import gives the same bytes:
//   - texts in UTF-8 (code page 437 as Unicode), trailing blanks dropped;
//   - dates as ISO dates with their century, "" for a blank date;
//   - numbers as numbers, conference lists as numbers (in CSV separated
//     by blanks);
//   - bytes no program interprets as hexadecimal digits ("" when all are
//     zero), and a value whose text form would not give back its bytes
//     (a date that is no date, an MBF double with a fraction) as
//     "hex:DIGITS".
// In CSV a text that a spreadsheet would take for a formula (it starts
// with = + - @ or a tab) is written with a ' in front, as is one that
// starts with ' itself; the import takes one leading ' away again.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "maint/user_fields.h"

namespace lumora {

using OrderedJson = nlohmann::ordered_json;

// ---- CSV -------------------------------------------------------------------------

// One CSV value, quoted where it must be (RFC 4180).
void AppendCsvValue(std::string& out, std::string_view value);
// A text value with the formula guard, quoted where it must be.
void AppendCsvText(std::string& out, std::string_view text);
// Takes the formula guard off a text read from CSV.
std::string_view CsvTextValue(std::string_view value);

// Reads CSV records (RFC 4180: quoted values may hold commas, doubled
// quotes and line ends; lines end with LF or CR LF).
class CsvReader {
 public:
  // `firstLine`: the number of the text's first line in its file.
  explicit CsvReader(std::string_view text, std::int64_t firstLine = 1) : text_(text), nextLine_(firstLine) {}
  // The next record; false at the end or on an error (then Error() says
  // what). An empty line is no record.
  bool Next(std::vector<std::string>& values);
  const std::string& Error() const { return error_; }
  // The line the last record started on, from 1.
  std::int64_t Line() const { return line_; }
  // Where the next record starts, and its line.
  std::size_t Offset() const { return at_; }
  std::int64_t NextLine() const { return nextLine_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::int64_t line_ = 0;
  std::int64_t nextLine_ = 1;
  std::string error_;
};

// ---- Rows ------------------------------------------------------------------------

// The value of a field in an export (its exact form, see above).
struct ExportValue {
  enum class Kind { kText, kNumber, kList } kind = Kind::kText;
  std::string text;
  std::int64_t number = 0;
  std::vector<int> list;
};
ExportValue ExportValueOf(const UserFieldEntry& field, const UserData& user, std::int32_t record, int confCount);

// The header line and the row of one user, CSV (lines end with LF).
std::string CsvHeader(std::span<const UserFieldEntry* const> fields);
void AppendCsvRow(std::string& out, std::span<const UserFieldEntry* const> fields, const UserData& user,
                  std::int32_t record, int confCount);
OrderedJson JsonRow(std::span<const UserFieldEntry* const> fields, const UserData& user, std::int32_t record,
                    int confCount);

// The rows of a JSON export, one object used again for every user.
class JsonRows {
 public:
  explicit JsonRows(std::span<const UserFieldEntry* const> fields);
  const OrderedJson& Row(const UserData& user, std::int32_t record, int confCount);

 private:
  std::vector<const UserFieldEntry*> fields_;
  OrderedJson row_;
  ExportValue value_;
};

// The fields an export writes, in the table's order.
std::vector<const UserFieldEntry*> ExportFields();

// What an import row makes of a user: the values by field name, written
// over `user` (the record's present state, or a new user's) with the
// checks of an import. `record` is what the row's "record" says (0 when
// it has none). An error names the field and the rule.
struct ImportRowResult {
  bool ok = true;
  std::string error;
  std::int64_t record = 0;
};
// `fields`: the fields of the header's names (CheckCsvHeader).
ImportRowResult ApplyCsvRow(std::span<const UserFieldEntry* const> fields, std::span<const std::string> values,
                            UserData& user, int confCount);
ImportRowResult ApplyJsonRow(const nlohmann::json& row, UserData& user, int confCount);
// The same of a row's text, read through the parser's events without
// building the row (a row that is no JSON: error "not JSON: ...").
ImportRowResult ApplyJsonRowText(std::string_view text, UserData& user, int confCount);

// A JSON export cut apart without parsing its users, so that they can be
// parsed on several threads: the text of each element of the top-level
// object's "users" array, and the document with that array empty.
// nullopt when the text is not laid out so (no such array, "users" twice,
// a string or the array not closed); the whole text is then parsed as one,
// which says what is wrong.
struct JsonExportParts {
  std::string rest;
  std::vector<std::string_view> users;
};
std::optional<JsonExportParts> SplitJsonExport(std::string_view text);

// The header of a CSV import: every name a field, none twice; their fields
// go to `fields`. An error names the first that is not.
std::optional<std::string> CheckCsvHeader(std::span<const std::string> names,
                                          std::vector<const UserFieldEntry*>& fields);

}  // namespace lumora
