/*
 * Turns user records into CSV rows and JSON objects, and applies such rows to records again. On
 * export each field becomes an ExportValue, by FastExportValue where the bytes allow and by
 * ExportValueOf otherwise, which the CSV or JSON writer then renders. On import CsvReader splits
 * the rows and CheckCsvHeader maps the columns for ApplyCsvRow, while SplitJsonExport cuts out the
 * users for ApplyJsonRowText. Both imports write into the user field by field, so a row that fails
 * may leave earlier fields changed.
 */
#include "maint/user_transfer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace lumora {
namespace {

// Blanks at either end ask for quotes as well, although CsvReader itself keeps them in an unquoted
// value.
bool NeedsQuotes(std::string_view value) {
  for (const char c : value) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return value.starts_with(' ') || value.ends_with(' ');
}

// First characters that a spreadsheet may take for the start of a formula. The apostrophe belongs
// to them because CsvTextValue drops one on import: a text 'abc must go out as ''abc to come back
// whole.
bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                           text[0] == '\t' || text[0] == '\r' || text[0] == '\'');
}


// True for an empty span too.
bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
}

// Writes one value of a row as the import takes it: "" for a bytes field
// of the user record means zero bytes.
ImportRowResult ApplyValue(const UserFieldEntry& field, std::string_view value, UserData& user, int confCount) {
  ImportRowResult result;
  // The record number is handed back in the result and not written to the user; an empty value
  // gives 0.
  if (field.name == "record") {
    std::int64_t record = 0;
    for (const char c : value) {
      // The limit is tested before the next digit is added, so the largest number accepted is
      // 1,000,000,009 and the sum cannot overflow. With 1000000010 the first nine digits make
      // 100,000,001, and the last one is refused.
      if (c < '0' || c > '9' || record > 100'000'000) return {false, "record: a record number" + std::string(" (got \"") + std::string(value) + "\")"};
      record = record * 10 + (c - '0');
    }
    result.record = record;
    return result;
  }
  // The reverse of the export, which writes an all-zero bytes field of the record as an empty
  // value. An empty value for bytes kept elsewhere goes to WriteUserField like any other.
  if (field.kind == UserValueKind::kBytes && value.empty() && field.area == UserArea::kRecord) {
    auto bytes = user.record.mutable_bytes().subspan(field.bytes.offset, field.bytes.width);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    return result;
  }
  const SetResult set = WriteUserField(field, user, value, ValueUse::kImport, confCount);
  if (!set.ok) return {false, set.error};
  return result;
}

}  // namespace

// Quotes inside a quoted value are doubled, so a"b is written as "a""b".
void AppendCsvValue(std::string& out, std::string_view value) {
  if (!NeedsQuotes(value)) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (const char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// The apostrophe is put on before the quoting and so lands inside the quotes: =1,2 becomes
// "'=1,2".
void AppendCsvText(std::string& out, std::string_view text) {
  if (LooksLikeFormula(text)) {
    AppendCsvValue(out, "'" + std::string(text));
  } else {
    AppendCsvValue(out, text);
  }
}

// Undoes AppendCsvText. Just one apostrophe goes, whatever follows it, so a text typed into the
// file by hand as '90s arrives as 90s.
std::string_view CsvTextValue(std::string_view value) {
  if (value.starts_with('\'')) value.remove_prefix(1);
  return value;
}

// Reads one row. False means either the end of the text or a malformed row, and only the latter
// sets error_; values may then hold the part read so far. line_ is the line the row starts on,
// while nextLine_ runs ahead over line breaks inside quoted values.
bool CsvReader::Next(std::vector<std::string>& values) {
  values.clear();
  // Empty lines are passed over.
  while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r')) {
    // Only the newline counts here, so a CR LF pair is one line.
    if (text_[at_] == '\n') ++nextLine_;
    ++at_;
  }
  if (at_ >= text_.size()) return false;
  line_ = nextLine_;
  std::string value;
  // Each turn takes one value and the separator after it. A comma at the very end of the text
  // leads to one more turn with an empty value, so "a," gives two values.
  for (;;) {
    value.clear();
    if (at_ < text_.size() && text_[at_] == '"') {
      ++at_;
      for (;;) {
        if (at_ >= text_.size()) {
          error_ = "line " + std::to_string(line_) + ": a quoted value is not closed";
          return false;
        }
        const char c = text_[at_++];
        if (c == '"') {
          // A doubled quote stands for one quote; a single one closes the value.
          if (at_ < text_.size() && text_[at_] == '"') {
            value.push_back('"');
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n') ++nextLine_;
        value.push_back(c);
      }
      // Only a separator or the end of the text may follow the closing quote, so that "ab"c is
      // refused and not joined into one value.
      if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_[at_] != '\r') {
        error_ = "line " + std::to_string(line_) + ": text after a closing quote";
        return false;
      }
    } else {
      // The value is scanned to its separator first and a quote is only noted on the way; the
      // error comes after that.
      std::size_t stop = at_;
      bool quote = false;
      while (stop < text_.size()) {
        const char c = text_[stop];
        if (c == ',' || c == '\r' || c == '\n') break;
        quote = quote || c == '"';
        ++stop;
      }
      value.assign(text_.substr(at_, stop - at_));
      at_ = stop;
      if (quote) {
        error_ = "line " + std::to_string(line_) + ": a quote inside an unquoted value";
        return false;
      }
    }
    values.push_back(value);
    if (at_ >= text_.size()) return true;
    // The separator is consumed here. CR LF counts as one line break, and a CR alone ends the row
    // as well.
    const char c = text_[at_++];
    if (c == ',') continue;
    if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
    ++nextLine_;
    return true;
  }
}

// The pointers lead into the table of UserFields, and its order is the column order of the export.
std::vector<const UserFieldEntry*> ExportFields() {
  std::vector<const UserFieldEntry*> fields;
  for (const UserFieldEntry& field : UserFields()) {
    if (IsExported(field)) fields.push_back(&field);
  }
  return fields;
}

// The general way to an exported value. Wherever FastExportValue returns true it has to give the
// same value, or an export would depend on which path a field took.
ExportValue ExportValueOf(const UserFieldEntry& field, const UserData& user, std::int32_t record, int confCount) {
  ExportValue value;
  if (field.name == "record") {
    value.kind = ExportValue::Kind::kNumber;
    value.number = record;
    return value;
  }
  if (field.kind == UserValueKind::kBytes) {
    const std::vector<std::uint8_t> bytes = UserFieldBytes(field, user);
    // Only bytes of the user record are shortened to an empty value, since ApplyValue reads an
    // empty value as zero bytes for that area alone.
    if (field.area == UserArea::kRecord && AllZero(bytes)) return value;
    value.text = HexOf(bytes);
    return value;
  }
  // A value that has no exact readable form goes out as "hex:" and its raw bytes, so that nothing
  // of it is lost.
  const FieldValueOf read = ReadUserField(field, user, confCount);
  // A text that itself starts with "hex:" would read back as bytes.
  if (!read.exact || (field.kind != UserValueKind::kNumber && read.text.starts_with("hex:"))) {
    value.text = "hex:" + HexOf(UserFieldBytes(field, user));
    return value;
  }
  switch (field.kind) {
    case UserValueKind::kNumber:
      value.kind = ExportValue::Kind::kNumber;
      value.number = read.number;
      break;
    case UserValueKind::kConferences:
      value.kind = ExportValue::Kind::kList;
      value.list = read.list;
      break;
    default:
      value.text = read.text;
      break;
  }
  return value;
}

// The names are written without quoting, so a field name must not hold a comma, a quote or a line
// break.
std::string CsvHeader(std::span<const UserFieldEntry* const> fields) {
  std::string line;
  for (const UserFieldEntry* field : fields) {
    if (!line.empty()) line.push_back(',');
    line.append(field->name);
  }
  line.push_back('\n');
  return line;
}

namespace {

// The longest 64-bit number, -9223372036854775808, takes 20 characters, so the buffer always
// suffices and the error code of to_chars needs no test.
void AppendNumber(std::string& out, std::int64_t number) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// Grows the string once and fills the new part in place, high half of each byte first: 0x0A 0xFF
// gives "0AFF". The digits have to match those of HexOf, which ExportValueOf uses for the same
// fields.
void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* to = out.data() + at;
  for (const std::uint8_t b : bytes) {
    *to++ = kDigits[b >> 4];
    *to++ = kDigits[b & 0x0F];
  }
}

// Bits count from the lowest of each byte: i = 10 is bit 2 of byte 1. An index past the end reads
// as set, not as clear, so callers must rule out a missing span themselves.
bool Bit(std::span<const std::uint8_t> bits, int i) {
  const auto byte = static_cast<std::size_t>(i) / 8;
  return byte >= bits.size() || ((bits[byte] >> (i % 8)) & 1) != 0;
}

// The value of the export made in `value` (whose buffers are used again),
// without the steps of ExportValueOf where the field and its bytes allow
// (nearly always); false leaves it to ExportValueOf.
bool FastExportValue(const UserFieldEntry& field, const UserData& user, std::int32_t record, int confCount,
                     ExportValue& value) {
  // For the other areas the span stays empty. A yes/no field then falls back to ExportValueOf, and
  // a bytes field is fetched through UserFieldBytes.
  const auto bytes = field.area == UserArea::kRecord || field.area == UserArea::kRegistered
                         ? user.record.bytes().subspan(field.bytes.offset, field.bytes.width)
                         : std::span<const std::uint8_t>();
  // Clearing keeps the capacity of the text and the list, which is what makes passing the same
  // value for each field worthwhile.
  value.kind = ExportValue::Kind::kText;
  value.text.clear();
  value.list.clear();
  switch (field.kind) {
    case UserValueKind::kText:
    case UserValueKind::kDate:
      AppendUserFieldText(value.text, field, user, confCount);
      if (value.text.starts_with("hex:")) return false;
      // A readable date has a hyphen at index 4, as in 1994-05-01. A date text without it is left
      // to ExportValueOf, which decides whether the raw bytes must go out.
      return field.kind == UserValueKind::kText || value.text.empty() || value.text[4] == '-';
    case UserValueKind::kNumber:
      value.kind = ExportValue::Kind::kNumber;
      if (field.name == "record") {
        value.number = record;
        return true;
      }
      value.number = UserFieldNumber(field, user);
      // The number is encoded again and compared with the stored bytes. A stored 2.5 cannot pass,
      // as LongToMbf is given a whole number, and goes to ExportValueOf so that the fraction is
      // not dropped silently.
      return field.bytes.encoding != FieldEncoding::kMbfDouble ||
             std::ranges::equal(LongToMbf(static_cast<std::int32_t>(value.number)), bytes);
    case UserValueKind::kYesNo:
      // Any other byte is left to ExportValueOf.
      if (bytes.empty() || (bytes[0] != 'Y' && bytes[0] != 'N')) return false;
      value.text.push_back(static_cast<char>(bytes[0]));
      return true;
    case UserValueKind::kConferences: {
      value.kind = ExportValue::Kind::kList;
      // Conferences below kUserRecordConferences have their bits in the user record, the others in
      // flag set 3 of the extended record, counted from 0 again: with 40 in the record, conference
      // 42 is bit 2 of the set. The record's own conferences are listed even when the board has
      // fewer.
      if (field.area == UserArea::kRegistered) {
        const ExtUserLayout layout = ExtUserLayoutFor(confCount);
        const bool extended = layout.Present() && user.extended.size() >= layout.L;
        const auto set3 = extended ? layout.FlagSet(user.extended, 3) : std::span<const std::uint8_t>();
        for (int k = 0; k < std::max(confCount, kUserRecordConferences); ++k) {
          // The test of extended must come before Bit, because without an extended record set3 is
          // empty and Bit would report each of its conferences as registered.
          const bool on = k < kUserRecordConferences ? Bit(bytes, k)
                                                     : extended && Bit(set3, k - kUserRecordConferences);
          if (on) value.list.push_back(k);
        }
        return true;
      }
      // The co-sysop record in the form every program writes it: beyond
      // the conferences every bit is that of a blank.
      if (user.coSysop.size() != kCoSysopRecordLength) return false;
      const int count = std::min(confCount, kCoSysopFlags);
      for (int i = count; i < kCoSysopFlags; ++i) {
        // A whole byte that is blank passes at once; the 7 added here and the loop's own step make
        // 8.
        if (i % 8 == 0 && user.coSysop[static_cast<std::size_t>(i / 8)] == ' ') {
          i += 7;
          continue;
        }
        // A blank is 0x20, so of each byte only bit 5 may be set. With 10 conferences, flags 10 to
        // 15 are tested one by one: 13 must be set and the rest clear.
        if (Bit(user.coSysop, i) != ((' ' >> (i % 8)) & 1)) return false;
      }
      for (int k = 0; k < count; ++k) {
        if (Bit(user.coSysop, k)) value.list.push_back(k);
      }
      return true;
    }
    case UserValueKind::kBytes:
      if (field.area == UserArea::kRecord) {
        // The text stays empty for all zeros, as in ExportValueOf.
        if (!AllZero(bytes)) AppendHex(value.text, bytes);
      } else {
        AppendHex(value.text, UserFieldBytes(field, user));
      }
      return true;
  }
  return false;
}

// When the fast path gives up, value may be half filled, so it is replaced as a whole and not
// added to.
void ExportValueInto(const UserFieldEntry& field, const UserData& user, std::int32_t record, int confCount,
                     ExportValue& value) {
  if (!FastExportValue(field, user, record, confCount, value)) value = ExportValueOf(field, user, record, confCount);
}

}  // namespace

void AppendCsvRow(std::string& out, std::span<const UserFieldEntry* const> fields, const UserData& user,
                  std::int32_t record, int confCount) {
  bool first = true;
  ExportValue value;
  for (const UserFieldEntry* field : fields) {
    if (!first) out.push_back(',');
    first = false;
    ExportValueInto(*field, user, record, confCount, value);
    switch (value.kind) {
      case ExportValue::Kind::kNumber: AppendNumber(out, value.number); break;
      case ExportValue::Kind::kList:
        // A list becomes numbers with single blanks between them, such as 0 3 17, and an empty
        // list an empty value.
        for (std::size_t i = 0; i < value.list.size(); ++i) {
          if (i > 0) out.push_back(' ');
          AppendNumber(out, value.list[i]);
        }
        break;
      case ExportValue::Kind::kText:
        // Only text fields get the apostrophe, because ApplyCsvRow takes it off for these alone; a
        // negative number goes out unmarked.
        if (field->kind == UserValueKind::kText) {
          AppendCsvText(out, value.text);
        } else {
          AppendCsvValue(out, value.text);
        }
        break;
    }
  }
  out.push_back('\n');
}

// Creates the keys once, in the order of the fields. Row relies on this to match keys and fields
// by position, so no name may occur twice in fields: the object would then have fewer keys than
// there are fields.
JsonRows::JsonRows(std::span<const UserFieldEntry* const> fields) : fields_(fields.begin(), fields.end()) {
  row_ = OrderedJson::object();
  for (const UserFieldEntry* field : fields_) row_[std::string(field->name)] = nullptr;
}

// The reference leads to the object's own row, which the next call overwrites; a caller that wants
// to keep a row must copy it.
const OrderedJson& JsonRows::Row(const UserData& user, std::int32_t record, int confCount) {
  // The row's keys stay; only the values are set anew.
  auto slot = row_.begin();
  for (const UserFieldEntry* field : fields_) {
    ExportValueInto(*field, user, record, confCount, value_);
    switch (value_.kind) {
      case ExportValue::Kind::kNumber: *slot = value_.number; break;
      case ExportValue::Kind::kList: *slot = value_.list; break;
      case ExportValue::Kind::kText: *slot = value_.text; break;
    }
    ++slot;
  }
  return row_;
}

OrderedJson JsonRow(std::span<const UserFieldEntry* const> fields, const UserData& user, std::int32_t record,
                    int confCount) {
  JsonRows rows(fields);
  // The return type is a value, so the row is copied before the local rows object goes away.
  return rows.Row(user, record, confCount);
}

// Returns a message for the first bad name and nothing when the header is good. The fields are
// collected on the way, so after an error the list is incomplete and its last entry may be null.
std::optional<std::string> CheckCsvHeader(std::span<const std::string> names,
                                          std::vector<const UserFieldEntry*>& fields) {
  fields.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const UserFieldEntry* field = FindUserField(names[i]);
    fields.push_back(field);
    if (!field || !IsExported(*field)) {
      return "the header names \"" + names[i] + "\", which is no field of an export; the fields are " +
             UserFieldNames(true);
    }
    // Only the names before this one are searched, so the second occurrence is the one reported.
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
        names.begin() + static_cast<std::ptrdiff_t>(i)) {
      return "the header names \"" + names[i] + "\" twice";
    }
  }
  return std::nullopt;
}

// Fields are applied in the order of the header, so where two columns touch the same bytes the
// later one wins. The first error ends the row, with the columns before it already written.
ImportRowResult ApplyCsvRow(std::span<const UserFieldEntry* const> fields, std::span<const std::string> values,
                            UserData& user, int confCount) {
  if (values.size() != fields.size()) {
    return {false, std::to_string(values.size()) + " values for " + std::to_string(fields.size()) + " fields"};
  }
  ImportRowResult result;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const UserFieldEntry* field = fields[i];
    if (!field) return {false, "a field without a name"};
    const std::string_view value = field->kind == UserValueKind::kText ? CsvTextValue(values[i]) : values[i];
    const ImportRowResult one = ApplyValue(*field, value, user, confCount);
    if (!one.ok) return one;
    if (field->name == "record") result.record = one.record;
  }
  return result;
}

// Applies the fields present in the object; one that is absent keeps its value in the user.
ImportRowResult ApplyJsonRow(const nlohmann::json& row, UserData& user, int confCount) {
  if (!row.is_object()) return {false, "a user is a JSON object"};
  ImportRowResult result;
  static const std::vector<const UserFieldEntry*> kExported = ExportFields();
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const UserFieldEntry* field : kExported) names.emplace_back(field->name);
    return names;
  }();
  std::size_t found = 0;
  // In the table's order, so that a later field (the extended record)
  // wins over an earlier one that also touches it (the registration).
  for (std::size_t i = 0; i < kExported.size(); ++i) {
    const UserFieldEntry* field = kExported[i];
    const auto at = row.find(kNames[i]);
    if (at == row.end()) continue;
    ++found;
    const nlohmann::json& value = *at;
    ImportRowResult one;
    // An integer passes through its decimal text, so that JSON and CSV values meet the same checks
    // in ApplyValue. A number written as 5.0 is a float to the parser and is refused below.
    if (value.is_number_integer()) {
      one = ApplyValue(*field, std::to_string(value.get<std::int64_t>()), user, confCount);
    } else if (value.is_string()) {
      one = ApplyValue(*field, value.get_ref<const std::string&>(), user, confCount);
    } else if (value.is_array() && field->kind == UserValueKind::kConferences) {
      // The whole list is checked before any of it is written, so a bad number in it leaves this
      // field as it was.
      std::vector<int> list;
      for (const nlohmann::json& k : value) {
        if (!k.is_number_integer() || k.get<std::int64_t>() < 0 || k.get<std::int64_t>() > 1023) {
          return {false, std::string(field->name) + ": conference numbers 0-1023"};
        }
        list.push_back(static_cast<int>(k.get<std::int64_t>()));
      }
      const SetResult set = WriteUserFieldList(*field, user, list, ValueUse::kImport, confCount);
      if (!set.ok) return {false, set.error};
    } else {
      return {false, std::string(field->name) + ": a value of the wrong kind (" + value.dump() + ")"};
    }
    if (!one.ok) return one;
    if (field->name == "record") result.record = one.record;
  }
  // Every key a field of the export: then each was found above.
  if (found == row.size()) return result;
  // Reached when some key was not matched, to name it in the error. The known fields are already
  // written to the user by then.
  for (const auto& [key, value] : row.items()) {
    const UserFieldEntry* field = FindUserField(key);
    if (!field || !IsExported(*field)) return {false, "no field \"" + key + "\" in an export"};
  }
  return result;
}

namespace {

// The values of a row's fields as the parser hands them over, in the
// slots of the export's fields; `Plain()` is false for anything but an
// object of known fields with integers, strings and lists of conference
// numbers (ApplyJsonRow then says what is wrong).
class JsonRowEvents : public nlohmann::json_sax<nlohmann::json> {
 public:
  struct Slot {
    // The kind alone says which member counts: text and list may still hold the values of an
    // earlier row.
    enum class Kind { kNone, kNumber, kText, kList } kind = Kind::kNone;
    std::int64_t number = 0;
    std::string text;
    std::vector<int> list;
  };
  // Only a view of the fields is kept, so the array behind it must outlive this object.
  explicit JsonRowEvents(std::span<const UserFieldEntry* const> fields) : fields_(fields), slots_(fields.size()) {}

  bool Plain() const { return plain_; }
  const Slot& SlotOf(std::size_t i) const { return slots_[i]; }
  // Needed before each parse, since the object serves many rows; a slot left filled would carry
  // one user's value into the next.
  void Reset() {
    for (Slot& slot : slots_) slot.kind = Slot::Kind::kNone;
    plain_ = true;
    depth_ = 0;
    next_ = 0;
    current_ = nullptr;
    inList_ = false;
  }

  bool null() override { return Odd(); }
  bool boolean(bool) override { return Odd(); }
  bool number_integer(number_integer_t value) override { return Number(value); }
  bool number_unsigned(number_unsigned_t value) override {
    // The parser reports non-negative integers here and negative ones through number_integer. The
    // limit keeps the cast within the signed range and leaves larger numbers to ApplyJsonRow.
    return value > 1'000'000'000'000ULL ? Odd() : Number(static_cast<std::int64_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return Odd(); }
  bool string(string_t& value) override {
    // A string counts only as the direct value of a known key, not inside a list.
    if (depth_ != 1 || !current_ || inList_) return Odd();
    current_->kind = Slot::Kind::kText;
    current_->text.assign(value);
    return true;
  }
  bool binary(binary_t&) override { return Odd(); }
  // The first object is the row itself; a second level is not plain.
  bool start_object(std::size_t) override { return ++depth_ == 1 || Odd(); }
  bool key(string_t& name) override {
    // An export's keys come in the table's order: the one after the last
    // is tried first.
    current_ = nullptr;
    if (next_ < fields_.size() && fields_[next_]->name == name) {
      current_ = &slots_[next_++];
      return true;
    }
    // Reached when keys are missing or in another order. The scan also moves next_ behind the
    // match, so after one skipped field the following keys are found at the first try again. A
    // repeated key fills its slot anew, and the last value wins.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i]->name == name) {
        current_ = &slots_[i];
        next_ = i + 1;
      }
    }
    return current_ || Odd();
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ != 1 || !current_ || inList_) return Odd();
    current_->kind = Slot::Kind::kList;
    current_->list.clear();
    inList_ = true;
    return true;
  }
  bool end_array() override {
    inList_ = false;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return Odd(); }

 private:
  // Returning false makes the parser stop at once, and plain_ records that the row needs
  // ApplyJsonRow.
  bool Odd() {
    plain_ = false;
    return false;
  }
  bool Number(std::int64_t value) {
    if (depth_ != 1 || !current_) return Odd();
    if (inList_) {
      if (value < 0 || value > 1023) return Odd();
      current_->list.push_back(static_cast<int>(value));
    } else {
      current_->kind = Slot::Kind::kNumber;
      current_->number = value;
    }
    return true;
  }

  std::span<const UserFieldEntry* const> fields_;
  std::vector<Slot> slots_;
  Slot* current_ = nullptr;
  std::size_t next_ = 0;
  int depth_ = 0;
  bool inList_ = false;
  bool plain_ = true;
};

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// May return the size of the text, so callers test the position before they read there.
std::size_t SkipJsonSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && IsJsonSpace(text[at])) ++at;
  return at;
}

// Past the closing quote of the string whose opening quote is at `at`;
// npos when it is not closed.
std::size_t StringEnd(std::string_view text, std::size_t at) {
  // Jumps from quote to quote. In "a\"b" the inner quote has one backslash before it and is
  // skipped; in "a\\" the two backslashes are a pair, so the quote after them closes the string.
  // The count stops at the opening quote.
  for (std::size_t from = at + 1;;) {
    const void* quote = std::memchr(text.data() + from, '"', text.size() - from);
    if (!quote) return std::string_view::npos;
    const auto i = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    // Escaped by an odd number of backslashes before it.
    std::size_t backslashes = 0;
    while (i - backslashes > at + 1 && text[i - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i + 1;
    from = i + 1;
  }
}

// The elements of the array whose '[' is at `open`, each without the
// blanks around it; past its ']', or npos when it is not closed.
std::size_t SplitArray(std::string_view text, std::size_t open, std::vector<std::string_view>& elements) {
  // Only strings and brackets are tracked, and the elements are not checked as JSON. They are
  // views into the text, which must outlive them. For [{"a":1}, [2,3]] they are {"a":1} and [2,3];
  // a comma before the closing bracket gives an empty last element.
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t at = SkipJsonSpace(text, open + 1);
  if (at < text.size() && text[at] == ']') return at + 1;
  for (;;) {
    at = SkipJsonSpace(text, at);
    const std::size_t from = at;
    int depth = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') {
        const std::size_t end = StringEnd(text, at);
        if (end == npos) return npos;
        // Strings are jumped over whole, so that commas and brackets inside them do not count; the
        // loop's step then passes the closing quote.
        at = end - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        // A closing bracket at depth 0 belongs to the array itself. If it is a brace, the array is
        // malformed and the test after the loop refuses it.
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    if (at >= text.size() || text[at] == '}') return npos;
    std::size_t to = at;
    while (to > from && IsJsonSpace(text[to - 1])) --to;
    elements.push_back(text.substr(from, to - from));
    if (text[at] == ']') return at + 1;
    ++at;
  }
}

}  // namespace

// Separates the users from the rest of an export, so that each can be parsed alone.
// {"count":1,"users":[{}]} gives one user, {}, and the rest {"count":1,"users":[]}. Nothing is
// returned when the top-level users array is absent, occurs twice, is no array or is not closed.
std::optional<JsonExportParts> SplitJsonExport(std::string_view text) {
  constexpr std::size_t npos = std::string_view::npos;
  JsonExportParts parts;
  std::size_t arrayFrom = npos, arrayTo = npos;
  int depth = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c != '"') {
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      ++at;
      continue;
    }
    const std::size_t end = StringEnd(text, at);
    if (end == npos) return std::nullopt;
    const std::string_view string = text.substr(at, end - at);
    std::size_t next = SkipJsonSpace(text, end);
    // Moves past the string before the tests, so that each way on continues behind it.
    at = end;
    // A key of the top-level object.
    if (depth != 1 || next >= text.size() || text[next] != ':' || string != "\"users\"") continue;
    if (arrayFrom != npos) return std::nullopt;
    next = SkipJsonSpace(text, next + 1);
    if (next >= text.size() || text[next] != '[') return std::nullopt;
    arrayFrom = next;
    arrayTo = SplitArray(text, next, parts.users);
    if (arrayTo == npos) return std::nullopt;
    // The brackets of the array are passed without being counted, so depth is still 1 here.
    at = arrayTo;
  }
  if (arrayFrom == npos) return std::nullopt;
  // The array's length goes and two characters for the empty one come in its place.
  parts.rest.reserve(text.size() - (arrayTo - arrayFrom) + 2);
  parts.rest.append(text.substr(0, arrayFrom)).append("[]").append(text.substr(arrayTo));
  return parts;
}

// Gives what ApplyJsonRow would give for the parsed text, but without building a JSON tree for
// ordinary rows. The events are collected in full before the first field is written, so the
// fallback still finds the user untouched.
ImportRowResult ApplyJsonRowText(std::string_view text, UserData& user, int confCount) {
  static const std::vector<const UserFieldEntry*> kExported = ExportFields();
  // Each thread has its own slots and reuses their buffers from row to row, while the field list
  // is shared and only read.
  thread_local JsonRowEvents events(kExported);
  events.Reset();
  const bool parsed = nlohmann::json::sax_parse(text, &events);
  if (!parsed || !events.Plain()) {
    try {
      // Text that is no JSON also ends up here; parsing it again throws, and that yields the
      // message for the result.
      return ApplyJsonRow(nlohmann::json::parse(text), user, confCount);
    } catch (const nlohmann::json::exception& e) {
      return {false, std::string("not JSON: ") + e.what()};
    }
  }
  ImportRowResult result;
  // In the table's order, as ApplyJsonRow.
  for (std::size_t i = 0; i < kExported.size(); ++i) {
    const UserFieldEntry& field = *kExported[i];
    const JsonRowEvents::Slot& slot = events.SlotOf(i);
    ImportRowResult one;
    switch (slot.kind) {
      // This continues the loop over the fields, so a field the row does not name stays as it is.
      case JsonRowEvents::Slot::Kind::kNone: continue;
      case JsonRowEvents::Slot::Kind::kNumber: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, slot.number).ptr;
        one = ApplyValue(field, std::string_view(digits, static_cast<std::size_t>(end - digits)), user, confCount);
        break;
      }
      case JsonRowEvents::Slot::Kind::kText: one = ApplyValue(field, slot.text, user, confCount); break;
      case JsonRowEvents::Slot::Kind::kList: {
        // A list for a field of another kind is left to ApplyJsonRow for its error message. It
        // starts again from the first field and writes the same values a second time, which
        // changes nothing.
        if (field.kind != UserValueKind::kConferences) return ApplyJsonRow(nlohmann::json::parse(text), user, confCount);
        const SetResult set = WriteUserFieldList(field, user, slot.list, ValueUse::kImport, confCount);
        if (!set.ok) return {false, set.error};
        break;
      }
    }
    if (!one.ok) return one;
    if (field.name == "record") result.record = one.record;
  }
  return result;
}

}  // namespace lumora
