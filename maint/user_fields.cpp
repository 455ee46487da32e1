/*
 * Converts the fields of a user between their stored bytes and text, driven by one table that
 * gives each field's kind, access, area, bytes, screen place and rules. Reading goes from an entry
 * through ReadUserField, which also says whether the text is exact, or through
 * AppendUserFieldText, which appends to a string with shortcuts for common kinds. Writing goes
 * through WriteUserField, which parses the text, applies the checks of the kind and changes the
 * UserData in memory only. The use matters throughout: kSet holds a value to the editor's rules,
 * while kImport aims to bring back what a record held.
 */
#include "maint/user_fields.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/board_date.h"
#include "common/text.h"
#include "maint/help_topics.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

namespace uf = user_field;
namespace topic = lmrasm_topic;

using K = UserValueKind;
using A = FieldAccess;
using U = UserArea;

// Columns of the two halves of the editor's screen.
constexpr int kLeft = 19;
// Left() and Right() fix the column, so a table row gives only its row, width, help topic and
// whether it is typed in upper case.
constexpr int kRight = 70;

constexpr ScreenPlace Left(int row, int width, int helpTopic, bool upper = false) {
  return {row, kLeft, width, upper, helpTopic};
}
constexpr ScreenPlace Right(int row, int width, int helpTopic, bool upper = false) {
  return {row, kRight, width, upper, helpTopic};
}

// For rows whose value is not a byte range of the user record. Its width of 0 makes RecordBytes
// return an empty span, so code must go by the area or the record number before it touches the
// bytes.
constexpr RecordField kNoBytes{"", 0, 0, FieldEncoding::kKept};

// The "record" row must stay first, because UserField falls back to entry 0. The number after the
// bytes is the bit within the file flags and counts only in the kFileFlag area. The last two
// places are the number rule and the text rule, so a Y/N row writes nullptr before its own. The
// two private file rows are screen views of the byte that file_flags exports whole.
const std::array<UserFieldEntry, 34> kFields = {{
    {"record", "Record Number", K::kNumber, A::kAll, U::kRecord, kNoBytes, 0, {}},
    {"name", "Name", K::kText, A::kAll, U::kRecord, uf::kName.Describe(), 0,
     Left(5, 25, topic::kUserName, true)},
    {"city", "City/State", K::kText, A::kAll, U::kRecord, uf::kCityState.Describe(), 0,
     Left(6, 24, topic::kCityState, true)},
    {"password", "Password", K::kText, A::kAll, U::kRecord, uf::kPassword.Describe(), 0,
     Left(7, 12, topic::kPassword, true)},
    {"data_phone", "Data Phone", K::kText, A::kAll, U::kRecord, uf::kDataPhone.Describe(), 0,
     Left(8, 13, topic::kDataPhone)},
    {"voice_phone", "Voice Phone", K::kText, A::kAll, U::kRecord, uf::kVoicePhone.Describe(), 0,
     Left(9, 13, topic::kVoicePhone)},
    {"last_called", "Last Called", K::kDate, A::kAll, U::kRecord, uf::kLastCalled.Describe(), 0,
     Left(13, 8, topic::kLastCalled)},
    {"kept_93", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kKept93.Describe(), 0, {}},
    {"kept_98", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kKept98.Describe(), 0, {}},
    {"protocol", "Transfer Protocol", K::kText, A::kAll, U::kRecord, uf::kProtocol.Describe(), 0,
     Right(7, 1, topic::kProtocol, true)},
    {"kept_100", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kKept100.Describe(), 0, {}},
    {"kept_101", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kKept101.Describe(), 0, {}},
    {"level", "Access", K::kNumber, A::kAll, U::kRecord, uf::kSecurityLevel.Describe(), 0,
     Left(10, 3, topic::kSecurityLevel), LevelRule},
    {"times_called", "Times Called", K::kNumber, A::kAll, U::kRecord, uf::kTimesCalled.Describe(), 0,
     Right(5, 5, topic::kTimesCalled), TimesCalledRule},
    {"screen_lines", "Screen Lines", K::kNumber, A::kAll, U::kRecord, uf::kScreenLines.Describe(), 0,
     Right(6, 2, topic::kScreenLines)},
    {"uploads", "Uploads", K::kNumber, A::kAll, U::kRecord, uf::kUploads.Describe(), 0,
     Left(14, 5, topic::kUploads), CountRule},
    {"downloads", "DownLoads", K::kNumber, A::kAll, U::kRecord, uf::kDownloads.Describe(), 0,
     Left(15, 5, topic::kDownloads), CountRule},
    {"dl_today", "D/L Today", K::kNumber, A::kAll, U::kRecord, uf::kDownloadedToday.Describe(), 0,
     Right(11, 9, topic::kDownloadedToday)},
    {"kept_123", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kKept123.Describe(), 0, {}},
    {"file_flags", "", K::kNumber, A::kExportOnly, U::kRecord, uf::kFileFlags.Describe(), 0, {}},
    {"private_files_ok", "Private Files OK", K::kYesNo, A::kScreenOnly, U::kFileFlag, kNoBytes, 0,
     Right(9, 1, topic::kPrivateFilesOk, true), nullptr, YesNoRule},
    {"private_files_available", "Priv. Files Avail", K::kYesNo, A::kScreenOnly, U::kFileFlag, kNoBytes, 1,
     Right(10, 1, topic::kPrivateFilesAvailable, true), nullptr, YesNoRule},
    {"time_used", "Time Used", K::kNumber, A::kAll, U::kRecord, uf::kTimeUsed.Describe(), 0,
     Left(11, 3, topic::kTimeUsed), TimeUsedRule},
    {"expire_date", "Expire Date", K::kDate, A::kAll, U::kRecord, uf::kExpireDate.Describe(), 0,
     Right(8, 6, topic::kExpireDate, true)},
    {"kept_191", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kKept191.Describe(), 0, {}},
    {"registered", "Registered in", K::kConferences, A::kAll, U::kRegistered,
     uf::kRegistrationFlags.Describe(), 0, {}},
    {"flag_set_2", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kFlagSet2.Describe(), 0, {}},
    {"flag_set_3", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kFlagSet3.Describe(), 0, {}},
    {"dl_bytes", "D/L Bytes", K::kNumber, A::kAll, U::kRecord, uf::kTotalDownloaded.Describe(), 0,
     Left(17, 9, topic::kBytesDownloaded)},
    {"ul_bytes", "U/L Bytes", K::kNumber, A::kAll, U::kRecord, uf::kTotalUploaded.Describe(), 0,
     Left(16, 9, topic::kBytesUploaded)},
    {"deleted", "Deleted", K::kYesNo, A::kAll, U::kRecord, uf::kDeleted.Describe(), 0,
     Left(12, 1, topic::kDeleted, true), nullptr, DeletedRule},
    {"remainder", "", K::kBytes, A::kExportOnly, U::kRecord, uf::kRemainder.Describe(), 0, {}},
    {"extended", "", K::kBytes, A::kExportOnly, U::kExtended, kNoBytes, 0, {}},
    {"co_sysop", "Co-Sysop in", K::kConferences, A::kAll, U::kCoSysop, kNoBytes, 0, {}},
}};

// The "record" row is the number of the user, not a part of the record.
bool IsRecordNumber(const UserFieldEntry& field) { return field.name == "record"; }

// The offset and width come from the table entry unchecked, so an entry must lie inside the
// record.
std::span<const std::uint8_t> RecordBytes(const UserFieldEntry& field, const UserData& user) {
  return user.record.bytes().subspan(field.bytes.offset, field.bytes.width);
}
std::span<std::uint8_t> MutableRecordBytes(const UserFieldEntry& field, UserData& user) {
  return user.record.mutable_bytes().subspan(field.bytes.offset, field.bytes.width);
}

// An encoding that is no number reads as 0 instead of failing.
std::int64_t NumberAt(const UserFieldEntry& field, const UserData& user) {
  const auto bytes = user.record.bytes();
  switch (field.bytes.encoding) {
    case FieldEncoding::kUInt8: return ReadUInt8(bytes, field.bytes.offset);
    case FieldEncoding::kInt16: return ReadInt16LE(bytes, field.bytes.offset);
    case FieldEncoding::kMbfDouble: return MbfToLong(RecordBytes(field, user));
    default: return 0;
  }
}

// The whole numbers a field's bytes hold.
std::pair<std::int64_t, std::int64_t> RangeOf(const UserFieldEntry& field) {
  switch (field.bytes.encoding) {
    case FieldEncoding::kUInt8: return {0, 255};
    case FieldEncoding::kInt16: return {-32768, 32767};
    default: return {-2147483648LL, 2147483647LL};
  }
}

// The casts narrow without a check, so the value must already lie within RangeOf: 256 in a
// one-byte field would be stored as 0. WriteUserField makes that check before it calls this.
void PutNumber(const UserFieldEntry& field, UserData& user, std::int64_t value) {
  auto bytes = user.record.mutable_bytes();
  switch (field.bytes.encoding) {
    case FieldEncoding::kUInt8: WriteUInt8(bytes, field.bytes.offset, static_cast<std::uint8_t>(value)); break;
    case FieldEncoding::kInt16: WriteInt16LE(bytes, field.bytes.offset, static_cast<std::int16_t>(value)); break;
    case FieldEncoding::kMbfDouble: {
      const auto mbf = LongToMbf(static_cast<std::int32_t>(value));
      std::copy(mbf.begin(), mbf.end(), MutableRecordBytes(field, user).begin());
      break;
    }
    default: break;
  }
}

// Registration flag k as stored: USERS for 0..39, flag set 3 of lmextusr
// beyond (off where the extended record is missing).
bool StoredRegistration(const UserData& user, int k, const ExtUserLayout& layout) {
  // The flag number starts again in the second store: conference 39 is flag 39 in the user record,
  // and conference 45 is flag 5 of flag set 3.
  if (k < kUserRecordConferences) return GetFlag(user.record.Area(uf::kRegistrationFlags), k);
  if (!layout.Present() || user.extended.size() < layout.L) return false;
  return GetFlag(layout.FlagSet(user.extended, 3), k - kUserRecordConferences);
}

std::string ListText(const std::vector<int>& list) {
  std::string text;
  for (const int k : list) text += (text.empty() ? "" : " ") + std::to_string(k);
  return text;
}

std::string Got(std::string_view text) { return " (got \"" + std::string(text) + "\")"; }

SetResult Refused(const UserFieldEntry& field, std::string_view rule, std::string_view text) {
  return {false, std::string(field.name) + ": " + std::string(rule) + Got(text)};
}

}  // namespace

// Takes the whole text or nothing: "+5" gives 5 and "-5" gives -5, but "5 " , "5x", an empty text
// and a number too large for 64 bits give nullopt. The plus is removed by hand because from_chars
// does not accept one.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
  std::int64_t value = 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Blanks and commas separate in any mixture, so "1, 3 5" gives 1, 3 and 5. An empty text is a
// valid empty list, not an error. Order and duplicates are kept here.
std::optional<std::vector<int>> ParseConferenceList(std::string_view text) {
  std::vector<int> list;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == ',') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != ',') ++end;
    const auto k = ParseWhole(text.substr(at, end - at));
    // This is only the outer bound for both conference fields; WriteUserFieldList checks against
    // the limit of the field and the conference count.
    if (!k || *k < 0 || *k >= kCoSysopFlags) return std::nullopt;
    list.push_back(static_cast<int>(*k));
    at = end;
  }
  return list;
}

// The form with slashes is taken apart here, so "01/31/25" goes to ParseMmddyy as "013125". Other
// texts go to ParseTypedDate.
std::optional<CalendarDate> TypedDate(std::string_view text) {
  if (text.size() == 8 && text[2] == '/' && text[5] == '/') {
    return ParseMmddyy(std::string(text.substr(0, 2)) + std::string(text.substr(3, 2)) +
                       std::string(text.substr(6, 2)));
  }
  return ParseTypedDate(text);
}

std::span<const UserFieldEntry> UserFields() { return kFields; }

const UserFieldEntry* FindUserField(std::string_view name) {
  for (const UserFieldEntry& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// An unknown name gives the "record" entry, which WriteUserField refuses to set. Use FindUserField
// where a wrong name must be noticed.
const UserFieldEntry& UserField(std::string_view name) {
  const UserFieldEntry* field = FindUserField(name);
  return field ? *field : kFields[0];
}

std::string UserFieldNames(bool exported) {
  std::string names;
  for (const UserFieldEntry& field : kFields) {
    // The record number is left out of the settable names although its access is kAll, because it
    // chooses a user and is not written.
    if (exported ? !IsExported(field) : (!IsSettable(field) || IsRecordNumber(field))) continue;
    names += (names.empty() ? "" : ", ") + std::string(field.name);
  }
  return names;
}

// ---- Rules ---------------------------------------------------------------------

FieldRule LevelRule(std::int64_t& value) {
  // Refuse leaves the value alone, so the caller must ask again. The rules that return Correct
  // change the value through the reference first.
  return value < 0 || value > 255 ? FieldRule::Refuse("a security level is 0-255") : FieldRule::Accept();
}

FieldRule TimeUsedRule(std::int64_t& value) {
  // Both ends are accepted: -200 and 1000 stay, 1001 becomes 0 and not the nearest limit.
  if (value >= -200 && value <= 1000) return FieldRule::Accept();
  value = 0;
  return FieldRule::Correct("minutes outside -200 to 1000 are stored as 0");
}

FieldRule CountRule(std::int64_t& value) {
  // There is no lower limit here, so a negative count passes and 32001 becomes 32000.
  if (value <= 32000) return FieldRule::Accept();
  value = 32000;
  return FieldRule::Correct("a count above 32000 is stored as 32000");
}

FieldRule TimesCalledRule(std::int64_t& value) {
  // Only the upper end is tested; in WriteUserField the lower end comes from RangeOf.
  return value > 32767 ? FieldRule::Refuse("at most 32767 calls") : FieldRule::Accept();
}

FieldRule DeletedRule(std::string& value) {
  // The test is exact, so a lower-case "y" is stored as N unless it was raised to upper case
  // before.
  if (value == "Y" || value == "N") return FieldRule::Accept();
  value = "N";
  return FieldRule::Correct("Y deletes; anything else is stored as N");
}

FieldRule YesNoRule(std::string& value) {
  if (value == "Y" || value == "N") return FieldRule::Accept();
  value = "N";
  return FieldRule::Correct("Y or N; anything else is stored as N");
}

// ---- Reading ----------------------------------------------------------------

std::string HexOf(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The high half comes first: 0x1F gives "1F".
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex) {
  // Two digits make a byte, so an odd length is refused at once. An empty text gives an empty list
  // of bytes, and both cases of the letters are accepted: "1f" is 1 * 16 + 15 = 31.
  if (hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = digit(hex[2 * i]), low = digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return bytes;
}

// Only trailing blanks are dropped; leading blanks and zero bytes stay. A field of nothing but
// blanks gives an empty text.
std::string TextOfField(std::span<const std::uint8_t> bytes) {
  std::size_t length = bytes.size();
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
}

// The record number is not known from UserData, so that entry gives 0 and the caller must supply
// the number itself.
std::int64_t UserFieldNumber(const UserFieldEntry& field, const UserData& user) {
  return IsRecordNumber(field) ? 0 : NumberAt(field, user);
}

// Appends the field's text to `out` without clearing it and returns its length in characters, not
// in UTF-8 bytes. Text, numbers and valid dates are built in place; what remains goes through
// ReadUserField. It does not report whether the text is exact.
std::size_t AppendUserFieldText(std::string& out, const UserFieldEntry& field, const UserData& user, int confCount) {
  switch (field.kind) {
    case K::kText: {
      const auto bytes = RecordBytes(field, user);
      std::size_t length = bytes.size();
      while (length > 0 && bytes[length - 1] == ' ') --length;
      for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t c = bytes[i];
        // Printable ASCII is the same in code page 437 and UTF-8, so it is copied as it is. Other
        // codes go through the table and may take several bytes in `out`, yet count as one in the
        // returned length.
        if (c >= 0x20 && c < 0x7F) {
          out.push_back(static_cast<char>(c));
        } else {
          AppendUtf8(out, Cp437ToUnicode(c));
        }
      }
      return length;
    }
    case K::kNumber: {
      // Room enough for any 64-bit number, which needs at most 20 characters with its sign, so the
      // result of to_chars needs no error check.
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, NumberAt(field, user)).ptr;
      out.append(digits, end);
      return static_cast<std::size_t>(end - digits);
    }
    case K::kDate: {
      const auto bytes = RecordBytes(field, user);
      const std::string_view stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (const auto date = ParseStoredDate(stored)) {
        // The stored order is month, day, year, so "013125" becomes "2025-01-31". Only the century
        // is taken from the parsed date; the other digits are copied from the field.
        char text[10] = {static_cast<char>('0' + date->Year / 1000), static_cast<char>('0' + date->Year / 100 % 10),
                         stored[0], stored[1], '-', stored[2], stored[3], '-', stored[4], stored[5]};
        out.append(text, sizeof text);
        return sizeof text;
      }
      // A field that holds no date is left to ReadUserField below, which tells blanks from other
      // text.
      break;
    }
    default: break;
  }
  const std::string text = ReadUserField(field, user, confCount).text;
  out += text;
  return Utf8ToCp437(text).size();
}

// For the registered field these are only the flags in the user record; the conferences beyond
// them lie in the extended record.
std::vector<std::uint8_t> UserFieldBytes(const UserFieldEntry& field, const UserData& user) {
  switch (field.area) {
    case U::kExtended: return user.extended;
    case U::kCoSysop: return user.coSysop;
    case U::kFileFlag: return {user.record.Get(uf::kFileFlags)};
    case U::kRegistered:
    case U::kRecord: {
      const auto bytes = RecordBytes(field, user);
      return {bytes.begin(), bytes.end()};
    }
  }
  return {};
}

FieldValueOf ReadUserField(const UserFieldEntry& field, const UserData& user, int confCount) {
  FieldValueOf value;
  switch (field.kind) {
    case K::kText: {
      // Every CP437 code has a character of its own, and the blanks
      // dropped at the end come back as the field's padding: exact.
      value.text = TextOfField(RecordBytes(field, user));
      break;
    }
    case K::kNumber:
      value.number = IsRecordNumber(field) ? 0 : NumberAt(field, user);
      value.text = std::to_string(value.number);
      // An MBF double with a fraction, or too large, reads as another
      // number than it holds.
      if (field.bytes.encoding == FieldEncoding::kMbfDouble) {
        value.exact = std::ranges::equal(LongToMbf(static_cast<std::int32_t>(value.number)),
                                         RecordBytes(field, user));
      }
      break;
    case K::kDate: {
      const auto bytes = RecordBytes(field, user);
      const std::string_view stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      // The date must also give the same stored text again. Otherwise the ISO form would not bring
      // back the original bytes, and the field is shown as plain text instead.
      if (const auto date = ParseStoredDate(stored); date && StoredDateText(*date) == stored) {
        value.text = IsoDateText(*date);
      } else if (std::ranges::all_of(stored, [](char c) { return c == ' '; })) {
        value.text.clear();
      } else {
        // A text that is no date ("000000" for never) is written as it
        // stands, unless it would read back as a date.
        value.text = TextOfField(bytes);
        value.exact = !TypedDate(value.text).has_value();
      }
      break;
    }
    case K::kYesNo: {
      if (field.area == U::kFileFlag) {
        value.number = (user.record.Get(uf::kFileFlags) >> field.bit) & 1;
      } else {
        const std::uint8_t mark = RecordBytes(field, user)[0];
        value.number = mark == 'Y';
        // Any mark other than Y reads as N, but one that is neither letter is flagged as inexact,
        // since writing N back would change it.
        value.exact = mark == 'Y' || mark == 'N';
      }
      value.text = value.number ? "Y" : "N";
      break;
    }
    case K::kConferences: {
      if (field.area == U::kRegistered) {
        const ExtUserLayout layout = ExtUserLayoutFor(confCount);
        // The flags in the user record are read even when the board has fewer conferences: with 10
        // conferences, 0 to 39 are still looked at, so flags set beyond the count are not lost
        // from the list.
        const int count = std::max(confCount, kUserRecordConferences);
        for (int k = 0; k < count; ++k) {
          if (StoredRegistration(user, k, layout)) value.list.push_back(k);
        }
      } else {
        const CoSysopRecord stored = CoSysopRecord::FromStored(user.coSysop);
        // Here the conference count does limit the list; flags set beyond it are not listed and
        // show up only through the exact test below.
        for (int k = 0; k < std::min(confCount, kCoSysopFlags); ++k) {
          if (stored.Get(k)) value.list.push_back(k);
        }
        // Exact when the record is in the form every program writes.
        const CoSysopRecord built = CoSysopRecord::Build(confCount, [&](int k) {
          return std::ranges::find(value.list, k) != value.list.end();
        });
        // The length is compared too, so a short or missing co-sysop record is not exact even when
        // its list is right.
        value.exact = user.coSysop.size() == kCoSysopRecordLength && std::ranges::equal(built.bytes(), user.coSysop);
      }
      value.text = ListText(value.list);
      break;
    }
    case K::kBytes:
      value.text = HexOf(UserFieldBytes(field, user));
      break;
  }
  return value;
}

// ---- Writing ----------------------------------------------------------------

namespace {

// Applies the editor's rule: a correction is refused for a script (it
// would store another value than the one given) and ignored for an import.
template <typename Value>
std::optional<SetResult> ApplyRule(const UserFieldEntry& field, FieldRule (*rule)(Value&), Value& value,
                                   ValueUse use, std::string_view text) {
  // nullopt means the value may go on to the range check, also when the field has no rule.
  if (!rule) return std::nullopt;
  // The rule works on a copy, so a correction never reaches the caller. An upload count of 32500
  // is refused for kSet, while an import goes on with 32500 and not with 32000.
  Value corrected = value;
  const FieldRule verdict = rule(corrected);
  if (verdict.outcome == FieldRule::Outcome::kRefuse) return Refused(field, verdict.rule, text);
  if (verdict.outcome == FieldRule::Outcome::kCorrect && use == ValueUse::kSet) {
    return Refused(field, verdict.rule, text);
  }
  return std::nullopt;
}

SetResult WriteBytes(const UserFieldEntry& field, UserData& user, std::span<const std::uint8_t> bytes,
                     std::string_view text) {
  switch (field.area) {
    case U::kExtended: user.extended.assign(bytes.begin(), bytes.end()); return {};
    case U::kCoSysop:
      // A shorter record is accepted and kept at its length, without filling it up. The extended
      // record above is taken at any length.
      if (bytes.size() > kCoSysopRecordLength) return Refused(field, "at most 128 bytes", text);
      user.coSysop.assign(bytes.begin(), bytes.end());
      return {};
    case U::kFileFlag:
      return Refused(field, "takes Y or N", text);
    case U::kRecord:
    case U::kRegistered:
      // Fields inside the record have a fixed place, so the bytes must fill the width exactly;
      // more would run into the next field and fewer would leave old bytes behind.
      if (bytes.size() != field.bytes.width) {
        return Refused(field, std::to_string(field.bytes.width) + " bytes as " +
                                  std::to_string(2 * field.bytes.width) + " hexadecimal digits", text);
      }
      std::ranges::copy(bytes, MutableRecordBytes(field, user).begin());
      return {};
  }
  return {};
}

}  // namespace

// Replaces the whole set: a conference missing from the list is switched off, and an empty list
// clears the flags. The checks come before the first change, so a refused list leaves the user as
// it was.
SetResult WriteUserFieldList(const UserFieldEntry& field, UserData& user, const std::vector<int>& list,
                             ValueUse use, int confCount) {
  (void)use;
  // With 10 conferences the registration field still takes 0 to 39, since the user record has
  // those flags anyway, but the co-sysop field takes only 0 to 9.
  const int limit = field.area == U::kRegistered ? std::max(confCount, kUserRecordConferences)
                                                 : std::min(confCount, kCoSysopFlags);
  for (const int k : list) {
    if (k < 0 || k >= limit) {
      return Refused(field, "conference numbers 0-" + std::to_string(limit - 1), ListText(list));
    }
  }
  // Turning the list into one mark per conference makes its order and duplicates irrelevant.
  std::vector<bool> in(static_cast<std::size_t>(std::max(limit, 0)), false);
  for (const int k : list) in[static_cast<std::size_t>(k)] = true;
  // The bounds test matters because the flag sets may ask about conferences past the limit; those
  // count as off.
  auto has = [&in](int k) { return static_cast<std::size_t>(k) < in.size() && in[static_cast<std::size_t>(k)]; };
  if (field.area == U::kRegistered) {
    const ExtUserLayout layout = ExtUserLayoutFor(confCount);
    // Without the extended record a list that stays below 40 can still be stored, so only one that
    // reaches further is refused.
    if (layout.Present() && std::ranges::any_of(list, [](int k) { return k >= kUserRecordConferences; }) &&
        user.extended.size() < layout.L) {
      return Refused(field, "conferences from 40 need the extended user file, which lacks this user",
                     ListText(list));
    }
    // Every flag set explicitly, as the editor's save builds them.
    FillBlankFlagSet(user.record.MutableArea(uf::kRegistrationFlags), kUserRecordConferences, has);
    // Flag j of this set is conference j + 40, the reverse of the step in StoredRegistration.
    if (layout.Present() && user.extended.size() >= layout.L) {
      FillBlankFlagSet(layout.MutableFlagSet(user.extended, 3), static_cast<int>(layout.X),
                       [&](int j) { return has(j + kUserRecordConferences); });
    }
  } else {
    const CoSysopRecord built = CoSysopRecord::Build(confCount, has);
    user.coSysop.assign(built.bytes().begin(), built.bytes().end());
  }
  return {};
}

// Returns a refusal with the field's name, the rule and the text given, and in that case leaves
// the user unchanged. An accepted value changes only `user`; saving it is up to the caller.
SetResult WriteUserField(const UserFieldEntry& field, UserData& user, std::string_view text, ValueUse use,
                         int confCount) {
  if (IsRecordNumber(field)) return Refused(field, "the record number cannot be set", text);
  // Tested before the kind, so an import can give the raw bytes of a field whose readable text
  // would not be exact. A set refuses the prefix, even for a text field.
  if (text.starts_with("hex:")) {
    if (use != ValueUse::kImport) return Refused(field, "bytes are given only in an import", text);
    const auto bytes = BytesOfHex(text.substr(4));
    if (!bytes) return Refused(field, "hexadecimal digits after hex:", text);
    return WriteBytes(field, user, *bytes, text);
  }
  switch (field.kind) {
    case K::kText: {
      std::string cp437 = Utf8ToCp437(text);
      // Converting there and back must give the same text; a character that the code page lacks
      // would otherwise be stored as something else.
      if (Cp437ToUtf8(cp437) != text) return Refused(field, "only characters of code page 437", text);
      // Letters are typed in upper case in the editor's upper-case fields.
      if (field.screen.upperCase && use == ValueUse::kSet) cp437 = UpperCaseAscii(cp437);
      // The width is compared after the conversion, so an accented letter that takes two bytes in
      // UTF-8 counts as one character.
      if (cp437.size() > field.bytes.width) {
        return Refused(field, "at most " + std::to_string(field.bytes.width) + " characters", text);
      }
      // The editor keeps its fields at full width, so the whole field is
      // replaced.
      user.record.Set(FixedTextField{field.bytes.name, field.bytes.offset, field.bytes.width}, cp437);
      return {};
    }
    case K::kNumber: {
      const auto parsed = ParseWhole(text);
      const auto [low, high] = RangeOf(field);
      if (!parsed) return Refused(field, "a whole number", text);
      std::int64_t value = *parsed;
      // The rule runs before the range check, so a level of 300 is refused with the rule's own
      // wording. A value that an import carries past a correction must still fit the field's
      // bytes.
      if (auto refused = ApplyRule(field, field.numberRule, value, use, text)) return *refused;
      if (value < low || value > high) {
        return Refused(field, "a number from " + std::to_string(low) + " to " + std::to_string(high), text);
      }
      PutNumber(field, user, value);
      return {};
    }
    case K::kDate: {
      std::string stored;
      // An empty text skips the parsing and stores an empty date, which reads back as empty.
      if (!text.empty()) {
        const std::optional<CalendarDate> date = TypedDate(text);
        // An import brings back a stored text that is no date as it was.
        const std::string raw = Utf8ToCp437(text);
        // Only a text that TypedDate cannot read takes this way. A real date that cannot be
        // stored, such as one before 1980, is refused below even in an import.
        if (!date && use == ValueUse::kImport && raw.size() <= field.bytes.width && Cp437ToUtf8(raw) == text) {
          user.record.Set(FixedTextField{field.bytes.name, field.bytes.offset, field.bytes.width}, raw);
          return {};
        }
        if (!date || !IsStorable(*date)) {
          return Refused(field, "a date such as 2025-01-31, from 1980 to 2079", text);
        }
        stored = StoredDateText(*date);
      }
      user.record.Set(FixedTextField{field.bytes.name, field.bytes.offset, field.bytes.width}, stored);
      return {};
    }
    case K::kYesNo: {
      // Case does not matter and the common words are accepted, so "true", "yes" and "1" all
      // become Y. Anything else is refused here, not turned into N as the editor's rule does.
      std::string answer = UpperCaseAscii(text);
      if (answer == "YES" || answer == "TRUE" || answer == "1") answer = "Y";
      if (answer == "NO" || answer == "FALSE" || answer == "0") answer = "N";
      if (answer != "Y" && answer != "N") return Refused(field, "Y or N", text);
      const bool yes = answer == "Y";
      if (field.area == U::kFileFlag) {
        const std::uint8_t flags = user.record.Get(uf::kFileFlags);
        // SetFileFlags takes both flags, so the one not being written is read from the current
        // byte. With flags 0x01, a Y for bit 1 passes true for both.
        const bool ok = field.bit == 0 ? yes : (flags & 0x01) != 0;
        const bool available = field.bit == 1 ? yes : (flags & 0x02) != 0;
        user.record.SetFileFlags(ok, available);
      } else {
        user.record.SetDeleted(yes);
        // As in the editor, a user deleted loses the level (an import
        // brings back the level the record held).
        if (yes && use == ValueUse::kSet) user.record.Set(uf::kSecurityLevel, std::uint8_t{0});
      }
      return {};
    }
    case K::kConferences: {
      const auto list = ParseConferenceList(text);
      if (!list) return Refused(field, "conference numbers separated by blanks or commas", text);
      return WriteUserFieldList(field, user, *list, use, confCount);
    }
    case K::kBytes: {
      // A field of this kind takes hexadecimal digits without the hex: prefix, which is the form
      // ReadUserField gives.
      const auto bytes = BytesOfHex(text);
      if (!bytes) return Refused(field, "hexadecimal digits", text);
      return WriteBytes(field, user, *bytes, text);
    }
  }
  return {};
}

}  // namespace lumora
