#pragma once
// The fields of a user by name: one table that the user editor's screen
// and the commands for scripts (lmrasm user / users) share. Each row says
// where the field lies in the user files, how its value is written as text
// ("level", "last_called" as an ISO date, "registered" as conference
// numbers), where the screen edits it, and the editor's rule for a value.
//
// A rule either accepts a value, corrects it (the editor stores uploads
// above 32000 as 32000) or refuses it (a security level above 255 cannot
// leave its field). The screen applies corrections as it always has; a
// script is told about them instead (user set refuses a value it would not
// store as given), and an import, which brings back what a board held,
// refuses only what the field cannot hold.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/board_date.h"
#include "common/record_layout.h"
#include "common/user_files.h"
#include "common/user_records.h"

namespace lumora {

// One user as the three files hold it: the USERS record, the bytes of its
// lmextusr record and of its co-sysop record as far as the files hold them
// (a record past the end of its file is empty).
struct UserData {
  UserRecord record;
  std::vector<std::uint8_t> extended;
  std::vector<std::uint8_t> coSysop;
};

// How a field's value is written.
enum class UserValueKind {
  kText,         // CP437 text as UTF-8, trailing blanks dropped
  kNumber,       // a whole number
  kDate,         // "YYYY-MM-DD" (stored "YYMMDD"), "" for a blank date
  kYesNo,        // "Y" or "N"
  kConferences,  // conference numbers, in the text form separated by blanks
  kBytes,        // bytes no program interprets, as hexadecimal digits
};

// What a rule makes of a value.
struct FieldRule {
  enum class Outcome { kAccept, kCorrect, kRefuse };
  Outcome outcome = Outcome::kAccept;
  std::string rule;  // the rule in words, for a correction or a refusal

  static FieldRule Accept() { return {}; }
  static FieldRule Correct(std::string why) { return {Outcome::kCorrect, std::move(why)}; }
  static FieldRule Refuse(std::string why) { return {Outcome::kRefuse, std::move(why)}; }
};

// Where the screen edits a field (row 0: the screen does not show it).
struct ScreenPlace {
  int row = 0;
  int column = 0;
  int width = 0;  // characters of a text, digits of a number
  bool upperCase = false;
  int helpTopic = 0;
};

// Which file, and which part of it, a field lies in.
enum class UserArea {
  kRecord,     // `bytes` of the USERS record
  kFileFlag,   // bit `bit` of byte 182
  kExtended,   // the whole lmextusr record
  kCoSysop,    // the co-sysop record
  kRegistered, // the registration: USERS bytes 193-197, then flag set 3 of lmextusr
};

enum class FieldAccess {
  kAll,         // shown, set, listed, exported
  kScreenOnly,  // shown, set and listed; exported as part of another field
  kExportOnly,  // exported and imported only: what no screen shows
};

struct UserFieldEntry {
  std::string_view name;
  std::string_view label;  // what the screen calls it
  UserValueKind kind;
  FieldAccess access;
  UserArea area;
  RecordField bytes;  // kRecord: where in USERS
  int bit = 0;        // kFileFlag
  ScreenPlace screen;
  // The editor's rule on a number (may correct `value`).
  FieldRule (*numberRule)(std::int64_t& value) = nullptr;
  // The editor's rule on a text (may correct `value`).
  FieldRule (*textRule)(std::string& value) = nullptr;
};

// Every field, in the order of the record; export files use this order.
std::span<const UserFieldEntry> UserFields();
// The field of that name (as a script writes it), or nullptr.
const UserFieldEntry* FindUserField(std::string_view name);
// The field of that name; the name must be in the table.
const UserFieldEntry& UserField(std::string_view name);
// The names of the fields, separated by ", " (for error messages).
// With `exported`, those an export writes, else those a script may set.
std::string UserFieldNames(bool exported);
inline bool IsSettable(const UserFieldEntry& field) { return field.access != FieldAccess::kExportOnly; }
inline bool IsExported(const UserFieldEntry& field) { return field.access != FieldAccess::kScreenOnly; }

// ---- Values ------------------------------------------------------------------

// A field's value read from a user: `text` as a script sees it (for the
// number kinds the decimal number), `number` for kNumber and kYesNo (1 =
// Y), `list` for kConferences. `exact` is false when the text does not give
// back the same bytes (a date that is no date, a text with bytes no UTF-8
// form keeps apart): an export then writes the bytes as "hex:" digits.
struct FieldValueOf {
  std::string text;
  std::int64_t number = 0;
  std::vector<int> list;
  bool exact = true;
};

// `confCount` is the board's number of conferences (for the co-sysop
// record).
FieldValueOf ReadUserField(const UserFieldEntry& field, const UserData& user, int confCount);

// Appends ReadUserField(...).text to `out` without making the value first
// (what a listing of a million users does); returns the characters
// appended.
std::size_t AppendUserFieldText(std::string& out, const UserFieldEntry& field, const UserData& user, int confCount);

// The number of a kNumber field (ReadUserField(...).number).
std::int64_t UserFieldNumber(const UserFieldEntry& field, const UserData& user);

// The bytes of the field in its user (for the "hex:" form).
std::vector<std::uint8_t> UserFieldBytes(const UserFieldEntry& field, const UserData& user);

enum class ValueUse {
  kSet,     // user set / users set: the editor's corrections are refused
  kImport,  // users import: values are taken as a board stored them
};

// Writes a value given as text (or, with `list`, conference numbers) into
// the user. On refusal nothing is changed and the result names the field
// and the rule. "hex:DIGITS" gives the field's bytes themselves (import
// only). Setting "deleted" to Y also takes the level to 0, as the editor
// does.
struct SetResult {
  bool ok = true;
  std::string error;  // "level: a security level is 0-255 (got 999)"
};
SetResult WriteUserField(const UserFieldEntry& field, UserData& user, std::string_view text, ValueUse use,
                         int confCount);
SetResult WriteUserFieldList(const UserFieldEntry& field, UserData& user, const std::vector<int>& list,
                             ValueUse use, int confCount);

// ---- Screen rules ----------------------------------------------------------------

// The rules of the screen's fields, for rows that edit UserEditFields.
FieldRule LevelRule(std::int64_t& value);
FieldRule TimeUsedRule(std::int64_t& value);
FieldRule CountRule(std::int64_t& value);       // uploads, downloads
FieldRule TimesCalledRule(std::int64_t& value);
FieldRule DeletedRule(std::string& value);
FieldRule YesNoRule(std::string& value);

// ---- Helpers shared by the commands ----------------------------------------------

// Hexadecimal digits (upper case) of bytes, and back (nullopt for an odd
// count or a non-digit).
std::string HexOf(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex);

// A whole number as a script types it (an optional "+"), and a list of
// conference numbers (0-1023) separated by blanks or commas.
std::optional<std::int64_t> ParseWhole(std::string_view text);
std::optional<std::vector<int>> ParseConferenceList(std::string_view text);

// A date as a script types it: "YYYY-MM-DD", "MMDDYY" or the editor's
// "MM/DD/YY".
std::optional<CalendarDate> TypedDate(std::string_view text);

// The text of a field as the user files hold it: trailing blanks dropped,
// CP437 as UTF-8.
std::string TextOfField(std::span<const std::uint8_t> bytes);

}  // namespace lumora
