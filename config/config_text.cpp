/*
 * Writes a node's settings and conference records as TOML, and reads such text back into them
 * under the rules of the edit screens. Writing walks the setting groups and then the conference
 * key table; reading passes through one TextImport object, which parses, fills working copies,
 * checks what differs from the node and finally hands the copies over. Reader and the checks add
 * to one shared error list instead of stopping, so after a successful parse all phases run. The
 * caller's settings and conferences are overwritten only in the last step, and only when that list
 * is empty.
 */
#include "config/config_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <toml++/toml.h>

#include "common/setting_names.h"
#include "config/conference_chooser.h"
#include "config/directory_path.h"
#include "config/screen_conference.h"
#include "config/screen_rows.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

namespace cf = conference_field;

// Joins several lambdas into one callable, so that std::visit picks the lambda by the type of a
// setting's member pointer. An alternative that none of the lambdas accepts fails to compile
// rather than being skipped at run time.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} take its type list from the lambdas, for compilers that do not deduce it
// for aggregates by themselves.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// ---- Text in TOML ------------------------------------------------------------

// CP437 bytes as UTF-8: the glyphs above 0x7F, ASCII as it is. Control
// codes stay control codes (written as escapes), so every byte comes back.
std::string ToUtf8(std::string_view cp437) {
  std::string out;
  for (const char ch : cp437) {
    // Where char is signed, a byte above 0x7F is negative and would pass the ASCII test below; the
    // cast keeps it in the range 128 to 255.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437ToUnicode(c));
    }
  }
  return out;
}

// The CP437 bytes of UTF-8 text; nullopt when a character has no CP437 code.
std::optional<std::string> FromUtf8(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Step step = DecodeUtf8(utf8);
    if (step.kind != Utf8Step::kChar) return std::nullopt;
    // Codes below 0x80 bypass the table, just as ToUtf8 leaves them alone, so a control code comes
    // back as the same byte and not as the glyph CP437 shows for it.
    const int code = step.code_point < 0x80 ? static_cast<int>(step.code_point) : UnicodeToCp437(step.code_point);
    if (code < 0) return std::nullopt;
    out += static_cast<char>(code);
    utf8.remove_prefix(step.length);
  }
  return out;
}

// A TOML string: a literal string ('C:\BBS', backslashes as they are) when
// the text allows one, else a basic string with escapes.
std::string TomlString(std::string_view cp437) {
  const std::string text = ToUtf8(cp437);
  // A TOML literal string knows no escapes, so a single quote or a control code rules it out.
  // C:\BBS becomes 'C:\BBS' as it stands, while JOE'S has to become "JOE'S".
  const bool literal = std::ranges::none_of(text, [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return ch == '\'' || c < 0x20 || c == 0x7F;
  });
  if (literal) return "'" + text + "'";
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// The shortest text that reads back as the same single, as a TOML float.
std::string TomlFloat(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // The shortest form of 5.0 is "5", which TOML would read as an integer; the added ".0" keeps it
  // a float. A form with an exponent, such as 1e+20, is a float already.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Makes a whole comment line of a label: "Node Number  : " becomes "# Node Number". Nothing is
// escaped here, so a label must not hold a line break, which would end the comment early.
std::string Comment(std::string_view text) {
  std::string line = ToUtf8(text);
  // Labels end in the colon their value follows on the screen.
  while (!line.empty() && (line.back() == ' ' || line.back() == ':')) line.pop_back();
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  return "# " + line + "\n";
}

// ---- The conference fields -------------------------------------------------------

struct ConferenceKey {
  std::string_view key;
  std::string_view field;  // the name in the record layout
  std::string_view label;  // the conference screen's label
  // One of text and byte is set in each row of the table. The code tests text first and uses byte
  // without a test when text is null, so a row with neither would dereference a null member
  // pointer. yesNo has a meaning for byte fields only.
  std::string ConferenceRecord::*text = nullptr;
  std::uint8_t ConferenceRecord::*byte = nullptr;
  bool yesNo = false;
};

using CR = ConferenceRecord;
// The order of the rows is the order of the exported lines. The same table finds a field by its
// TOML key on import and by its address when a screen row is matched to it. The second name of a
// text row must stand in kConferenceLayout, because the width lookup in Reader::Conference uses
// what it finds without checking for the end.
const ConferenceKey kConferenceKeys[] = {
    {"name", "ConfName", "Conference Name", &CR::ConfName},
    {"message_base", "MsgBase", "Message Path/name", &CR::MsgBase},
    {"read_level", "ReadLevel", "Read Security", nullptr, &CR::ReadLevel},
    {"reply_level", "ReplyLevel", "Reply Security", nullptr, &CR::ReplyLevel},
    {"write_level", "WriteLevel", "Write Security", nullptr, &CR::WriteLevel},
    {"public_upload_level", "PubUploadLevel", "Pub U/L: Sec Lvl", nullptr, &CR::PubUploadLevel},
    {"public_upload_list", "PubUploadList", "Pub U/L: Path/Name Upload DIR File", &CR::PubUploadList},
    {"public_upload_dir", "PubUploadDir", "Pub U/L: Uploads Location", &CR::PubUploadDir},
    {"private_upload_level", "PrivUploadLevel", "Priv U/L: Sec Lvl", nullptr, &CR::PrivUploadLevel},
    {"private_upload_list", "PrivUploadList", "Priv U/L: Path/Name Upload DIR File", &CR::PrivUploadList},
    {"private_upload_dir", "PrivUploadDir", "Priv U/L: Uploads Location", &CR::PrivUploadDir},
    {"bulletin_menu_file", "BltMenuFile", "Bulletins: Menu File", &CR::BltMenuFile},
    {"bulletin_list_file", "BltListFile", "Bulletins: Path/Name of List File", &CR::BltListFile},
    {"door_menu_file", "DoorMenuFile", "Doors: Menu File", &CR::DoorMenuFile},
    {"door_list_file", "DoorListFile", "Doors: Path/Name of List File", &CR::DoorListFile},
    {"directory_menu_file", "DirMenuFile", "Directories: Menu File", &CR::DirMenuFile},
    {"directory_list_file", "DirListFile", "Directories: Path/Name of List File", &CR::DirListFile},
    {"download_path_list_file", "DlPathFile", "File Download Paths Listing", &CR::DlPathFile},
    {"directory_index_file", "DirIndexFile", "Directory Index File Name", &CR::DirIndexFile},
    {"echo", "Echo", "Echo this Conf.", nullptr, &CR::Echo, true},
    {"public", "Public", "Public Conference", nullptr, &CR::Public, true},
    {"message_blocks", "MsgBlocks", "Message Blocks", nullptr, &CR::MsgBlocks},
    {"private_mail_only", "PrivMailOnly", "Private Mail ONLY", nullptr, &CR::PrivMailOnly, true},
};
// Kept out of the table because the tail is an array of bytes, neither a text nor a single number,
// and so has its own branch when written and when read.
constexpr std::string_view kTailKey = "reserved_bytes";

// Two digits a byte with the high half first, so 0x0A gives "0A". Reader::Conference relies on
// this: byte i stands at characters 2i and 2i+1.
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// ---- The settings -------------------------------------------------------------

const SettingsLine& LayoutLine(int line) { return SettingsLayout()[static_cast<std::size_t>(line - 1)]; }

// The layout line's member pointer decides how the value is written. The import uses this text
// too, both in its messages and to see whether a yes/no setting holds a proper "true" or "false",
// so a change of the spelling here changes those checks as well.
std::string SettingValueText(const Settings& s, const SettingName& name) {
  const SettingsLine& line = LayoutLine(name.line);
  return std::visit(
      Overloaded{
          [&](std::string Settings::*m) {
            const std::string& v = s.*m;
            // Just "Y" and "N" turn into booleans. A yes/no setting that holds something else,
            // such as "y", is written as quoted text, so the export shows what the node really
            // holds.
            if (name.yesValue != 0 && (v == "Y" || v == "N")) return std::string(v == "Y" ? "true" : "false");
            return TomlString(v);
          },
          [&](int16_t Settings::*m) {
            const int16_t v = s.*m;
            // With a yesValue of -1, the value -1 is written as true and 0 as false, but 5 stays
            // the number 5, which Number takes back for such a setting.
            if (name.yesValue != 0 && (v == name.yesValue || v == 0)) {
              return std::string(v == 0 ? "false" : "true");
            }
            return std::to_string(v);
          },
          [&](float Settings::*m) { return TomlFloat(s.*m); },
          [&](int32_t Settings::*m) { return std::to_string(s.*m); },
          [&](FixedLine) { return std::string(); },
          [&](CommPortLine) { return std::to_string(s.CommPort); },
      },
      line.target);
}

// ---- Reading ---------------------------------------------------------------------

class Reader {
 public:
  Reader(EditContext& ctx, std::vector<ConfigurationError>* errors) : ctx_(ctx), errors_(errors) {}

  void Error(const toml::node* node, std::string key, std::string message) {
    errors_->push_back({node ? static_cast<int>(node->source().begin.line) : 0, std::move(key), std::move(message)});
  }

  // An empty result means the error is already in the list, so callers just skip the value and
  // leave the field as it was.
  std::optional<std::string> Text(const toml::node& node, const std::string& key) {
    const auto* value = node.as_string();
    if (!value) {
      Error(&node, key, "wants text in quotes");
      return std::nullopt;
    }
    const std::optional<std::string> text = FromUtf8(value->get());
    if (!text) {
      Error(&node, key, "holds a character the board's code page (437) does not have");
      return std::nullopt;
    }
    return text;
  }

  // A whole number within [low, high]; a yes/no setting also takes true or
  // false (yes and no give yesValue and 0).
  std::optional<std::int64_t> Number(const toml::node& node, const std::string& key, std::int64_t low,
                                     std::int64_t high, std::int64_t yesValue) {
    // The boolean is mapped to yesValue or 0 before the range test. When yesValue is 0 the setting
    // is no yes/no setting, and a boolean falls through to the "whole number" error.
    if (const auto* b = node.as_boolean(); b && yesValue != 0) return b->get() ? yesValue : 0;
    const auto* value = node.as_integer();
    if (!value) {
      Error(&node, key, yesValue != 0 ? "wants true or false" : "wants a whole number");
      return std::nullopt;
    }
    // TOML integers have 64 bits. This test is what makes the callers' casts to 16 bits, 32 bits
    // or one byte keep the value: 40000 for a 16-bit setting is refused here instead of wrapping
    // to a negative number.
    if (value->get() < low || value->get() > high) {
      Error(&node, key, "wants a number from " + std::to_string(low) + " to " + std::to_string(high));
      return std::nullopt;
    }
    return value->get();
  }

  // Sets one setting from its node; false (with the error noted) when the
  // node cannot be that setting.
  void Setting(const toml::node& node, const SettingName& name, Settings& s) {
    const std::string key = std::string(name.group) + "." + std::string(name.key);
    // Noted before the value is examined, so a line whose value is then refused is in the map too.
    // Its setting still holds the node's value in that case. The pointer leads into the parsed
    // tree, which has to outlive this Reader's use of it.
    set_[name.line] = &node;
    const SettingsLine& line = LayoutLine(name.line);
    std::visit(Overloaded{
                   [&](std::string Settings::*m) {
                     if (const auto* b = node.as_boolean(); b && name.yesValue != 0) {
                       s.*m = b->get() ? "Y" : "N";
                       return;
                     }
                     const std::optional<std::string> text = Text(node, key);
                     if (!text) return;
                     // SRCONFIG keeps its settings by line, so a line break inside a value would
                     // push the settings after it out of place, and an end-of-file mark could cut
                     // the file short.
                     if (text->find_first_of("\r\n\x1a") != std::string::npos) {
                       return Error(&node, key, "cannot hold a line break or an end-of-file mark");
                     }
                     s.*m = *text;
                   },
                   [&](int16_t Settings::*m) {
                     if (const auto v = Number(node, key, -32768, 32767, name.yesValue)) {
                       s.*m = static_cast<int16_t>(*v);
                     }
                   },
                   [&](float Settings::*m) {
                     // TOML tells 5 and 5.0 apart, and both are accepted for a single.
                     const auto* f = node.as_floating_point();
                     const auto* i = node.as_integer();
                     if (!f && !i) return Error(&node, key, "wants a number");
                     const double v = f ? f->get() : static_cast<double>(i->get());
                     // A finite 1e39 lies above the largest single, about 3.4e38, and is refused
                     // before the cast. Infinity and nan are let through, so that what TomlFloat
                     // writes for them can be read again.
                     if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
                       return Error(&node, key, "is too large for a single-precision number");
                     }
                     s.*m = static_cast<float>(v);
                   },
                   [&](int32_t Settings::*m) {
                     if (const auto v = Number(node, key, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max(), 0)) {
                       s.*m = static_cast<int32_t>(*v);
                     }
                   },
                   [&](FixedLine) {},
                   [&](CommPortLine) {
                     if (const auto v = Number(node, key, 0, 9, 0)) s.CommPort = static_cast<int>(*v);
                   },
               },
               line.target);
  }

  // Changes just the fields the table names. The record arrives holding the node's conference or a
  // prefilled new one, so a key left out, or one refused with an error, keeps that value.
  void Conference(const toml::table& table, std::size_t index, ConferenceRecord& record) {
    const std::string prefix = "conference[" + std::to_string(index) + "].";
    for (const auto& [k, node] : table) {
      const std::string_view key = k.str();
      const std::string full = prefix + std::string(key);
      if (key == "number") {
        // The number does not place the conference, since its position in the list does that. It
        // is a guard against tables that were removed or moved: a third table that says number = 3
        // is refused, because counting starts at 0 and it is conference 2. Leaving the key out is
        // allowed.
        const auto* n = node.as_integer();
        if (!n || n->get() != static_cast<std::int64_t>(index)) {
          Error(&node, full, "says conference " + (n ? std::to_string(n->get()) : std::string("?")) +
                                 ", but it is conference " + std::to_string(index) +
                                 " (conferences are numbered in the order they stand)");
        }
        continue;
      }
      if (key == kTailKey) {
        const std::optional<std::string> hex = Text(node, full);
        if (!hex) continue;
        // The exact length makes sure that each byte of the tail gets a value, and the digit test
        // comes before std::stoi, which would throw on a pair such as "ZZ".
        if (hex->size() != 2 * record.Tail.size() || hex->find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
          Error(&node, full, "wants " + std::to_string(2 * record.Tail.size()) + " hexadecimal digits");
          continue;
        }
        for (std::size_t i = 0; i < record.Tail.size(); ++i) {
          record.Tail[i] = static_cast<std::uint8_t>(std::stoi(hex->substr(2 * i, 2), nullptr, 16));
        }
        continue;
      }
      const auto* entry = std::ranges::find_if(kConferenceKeys, [&](const ConferenceKey& c) { return c.key == key; });
      if (entry == std::end(kConferenceKeys)) {
        Error(&node, full, "is no field of a conference");
        continue;
      }
      if (entry->text) {
        const std::optional<std::string> text = Text(node, full);
        if (!text) continue;
        const auto* field = std::ranges::find_if(kConferenceLayout, [&](const RecordField& f) { return f.name == entry->field; });
        // The length is that of the CP437 text, one byte a character, as the record stores it. An
        // accented letter that takes two bytes in the UTF-8 text counts once.
        if (text->size() > field->width) {
          Error(&node, full, "is longer than the record's " + std::to_string(field->width) + " characters");
          continue;
        }
        record.*entry->text = *text;
      } else if (const auto v = Number(node, full, 0, 255, entry->yesNo ? 1 : 0)) {
        // A yes/no field is accepted up to 255 here, because the export writes a byte above 1 as a
        // number. CheckConference refuses such a value later, and only if the text changed it.
        record.*entry->byte = static_cast<std::uint8_t>(*v);
      }
    }
  }

  // The lines the text sets, with the node that sets each.
  const std::map<int, const toml::node*>& Set() const { return set_; }

  EditContext& ctx_;
  std::vector<ConfigurationError>* errors_;
  std::map<int, const toml::node*> set_;
};

// ---- The screens' rules -----------------------------------------------------------

using RowMaker = std::function<std::vector<FieldRow>(EditContext&, Settings&)>;

struct ScreenOfGroup {
  std::string_view group;
  RowMaker rows;
};

// The wrappers give all screens one signature, as only the first needs the edit context. The rows
// point into the Settings object passed in, so that object must outlive them and must be the one
// later given to LineOfRow.
std::vector<ScreenOfGroup> Screens() {
  return {
      {"general_1", [](EditContext& ctx, Settings& s) { return GeneralInfo1Rows(ctx, s); }},
      {"general_2", [](EditContext&, Settings& s) { return GeneralInfo2Rows(s); }},
      {"modem_node", [](EditContext&, Settings& s) { return ModemNodeRows(s); }},
      {"file_locations_1", [](EditContext&, Settings& s) { return FileLocations1Rows(s); }},
      {"file_locations_2", [](EditContext&, Settings& s) { return FileLocations2Rows(s); }},
      {"security_levels", [](EditContext&, Settings& s) { return SecurityLevelRows(s); }},
      {"function_keys", [](EditContext&, Settings& s) { return FunctionKeyRows(s); }},
  };
}

// Which line a row edits: the line whose setting in `scratch` (the
// configuration the rows were made over) is the row's setting. The yes/no
// text twin of ZipComments stands for its line.
int LineOfRow(const FieldRow& row, const Settings& scratch) {
  if (row.setting == nullptr) return 0;
  const void* setting = row.setting == &scratch.ZipCommentsText ? &scratch.ZipComments : row.setting;
  for (const SettingsLine& line : SettingsLayout()) {
    // The match is by address, not by value. Assigning other settings to scratch keeps its members
    // where they are, so rows stay matched; comparing against a different Settings object would
    // find nothing.
    if (SettingOfLine(scratch, line.number) == setting) return line.number;
  }
  return 0;
}

// Which conference field a row of the conference screen edits, by its
// setting in `scratch` (the record the rows were made over).
const ConferenceKey* KeyOfRow(const FieldRow& row, const ConferenceRecord& scratch) {
  // Works by address as LineOfRow does, so scratch has to be the very record the rows were made
  // over. A row that edits none of the table's fields gives a null pointer, and the caller passes
  // over it.
  for (const ConferenceKey& key : kConferenceKeys) {
    const void* field = key.text ? static_cast<const void*>(&(scratch.*key.text))
                                 : static_cast<const void*>(&(scratch.*key.byte));
    if (field == row.setting) return &key;
  }
  return nullptr;
}

// The first control code of a text (0-31 and 127), which no field of the
// screens can take from the keyboard.
std::optional<int> ControlCodeIn(std::string_view text) {
  // The result is optional because 0 is itself a control code and must differ from "none found".
  // Bytes of 0x80 and above are CP437 characters and pass.
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return c;
  }
  return std::nullopt;
}

// The settings the screens edit as a time of day (HH:MM, or HHMM as
// typed): the board never reaches a time past 23:59.
constexpr std::string Settings::*kTimesOfDay[] = {&Settings::EventTime, &Settings::PageStartTime,
                                                  &Settings::PageStopTime};

// "23:59" becomes "2359" and passes: the hour is 23 and the first minute digit is 5. "24:00" fails
// on the hour, "12:60" on the minutes, and "7:30" because its colon is left among the four
// characters. An empty text fails too, so the caller tests for that first.
bool IsTimeOfDay(std::string_view t) {
  std::string digits(t);
  if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
  if (digits.size() != 4 || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return false;
  return (digits[0] - '0') * 10 + (digits[1] - '0') <= 23 && digits[2] <= '5';
}

// The time of day a line holds, when it is one of those settings.
const std::string* TimeOfDayAt(const Settings& s, int line) {
  for (const auto member : kTimesOfDay) {
    if (SettingOfLine(s, line) == &(s.*member)) return &(s.*member);
  }
  return nullptr;
}

std::string ControlCodeMessage(int code) {
  return "holds the control code " + std::to_string(code) + ", which no screen can type";
}

// Drops the sign and the fraction, so -123.9 gives "123", three digits, and 0 gives "0", one
// digit.
std::string IntegerDigits(double number) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(std::fabs(number)));
  return std::string(buffer, result.ptr);
}

// Runs one row's rules on the value it loads from `scratch`; the message
// of the first rule it breaks, or nothing.
std::optional<std::string> BrokenRule(EditContext& ctx, const std::vector<FieldRow>& rows, int index,
                                      bool runAfter = true) {
  const FieldRow& row = rows[static_cast<std::size_t>(index)];
  // The value comes through the row from the scratch object, so the caller must have copied the
  // wanted values there first. The plain limits of the field are tested before the row's own rule,
  // and the first one broken is the one reported.
  const FieldValue loaded = row.load ? row.load() : FieldValue{};
  if (row.kind == FieldKind::kText) {
    if (const std::optional<int> code = ControlCodeIn(loaded.text)) return ControlCodeMessage(*code);
    if (static_cast<int>(loaded.text.size()) > row.width) {
      return "is longer than the " + std::to_string(row.width) + " characters the screen takes";
    }
    if (row.upperCase && UpperCaseAscii(loaded.text) != loaded.text) {
      return "must be in capitals, as the screen stores it";
    }
    if (row.itemLine && !FitsItemLine(loaded.text)) {
      return "cannot hold a comma or start with a blank or a double quote";
    }
  }
  // The sign is not counted: with three digits allowed, -999 passes and 1000 is refused. Rows with
  // decimals are left to their own rule.
  if (row.kind == FieldKind::kNumber && row.decimals == 0 &&
      static_cast<int>(IntegerDigits(loaded.number).size()) > row.digits) {
    return "has more than the " + std::to_string(row.digits) + " digits the screen takes";
  }
  if (!runAfter || !row.after) return std::nullopt;
  // The rule may alter the value in place. It works on a copy, so the comparisons below can tell
  // what the text gave from what the screen would make of it.
  FieldValue value = loaded;
  FieldChain chain(ctx, rows);
  // As left with Esc, so that no rule opens a further field.
  FieldStep step{chain, ctx, index, FieldExit::kLeave};
  const Verdict verdict = row.after(value, step);
  // A rule can refuse outright, or put another value in the field and ask again. If 12 is turned
  // into 10 with a repeat, the message says that 12 is refused and 10 is offered. A refusal
  // without a changed value points to the help instead.
  if (!verdict.store || verdict.repeat) {
    const bool offers = verdict.store && (value.text != loaded.text || value.number != loaded.number);
    // The value itself, so the sysop sees what was refused; the screen's
    // F1 help gives the values it takes.
    const std::string shown = row.kind == FieldKind::kNumber ? PlainNumberText(loaded.number)
                                                              : "'" + ToUtf8(loaded.text) + "'";
    if (!offers) return shown + " is refused by the screen (see its F1 help for the values it takes)";
    return shown + " is refused by the screen, which offers " +
           (row.kind == FieldKind::kNumber ? PlainNumberText(value.number) : "'" + ToUtf8(value.text) + "'") +
           " instead";
  }
  // Here the screen would accept the value but store a different one. That counts as an error as
  // well, since otherwise the node would end up with something the text does not say.
  if (value.text != loaded.text || value.number != loaded.number) {
    return "would be changed by the screen to " +
           (row.kind == FieldKind::kNumber ? PlainNumberText(value.number) : "'" + ToUtf8(value.text) + "'");
  }
  return std::nullopt;
}

}  // namespace

// Writes the settings exactly as passed, with no defaults filled in. The export command passes
// what SRCONFIG holds, so a value LMCFG would replace on loading is still shown as the file has
// it.
std::string ConfigurationText(const Settings& settings, const std::vector<ConferenceRecord>& conferences) {
  std::ostringstream out;
  out << "# The configuration of a Lumora node, as written by \"lmcfg export\".\n"
         "# Every SRCONFIG setting stands in the section of the LMCFG screen that\n"
         "# edits it, under the screen's label; yes/no settings are true or false,\n"
         "# paths are DOS paths. Then every conference of LMCONF.@@@, in order.\n"
         "# \"lmcfg import FILE\" checks the values with the screens' rules and saves\n"
         "# them as the screens do; a setting left out keeps the node's value.\n";
  for (const SettingGroup& group : SettingGroups()) {
    out << "\n[" << group.key << "]  # " << group.title << "\n";
    for (const SettingName& name : SettingNames()) {
      // The names are filtered for each group because a TOML section may be opened once only; all
      // settings of a group have to follow its one header, whatever the order of the name list.
      if (name.group != group.key) continue;
      out << Comment(name.label) << name.key << " = " << SettingValueText(settings, name) << "\n";
    }
  }
  for (std::size_t k = 0; k < conferences.size(); ++k) {
    const ConferenceRecord& c = conferences[k];
    out << "\n[[conference]]\nnumber = " << k << "\n";
    for (const ConferenceKey& key : kConferenceKeys) {
      out << key.key << " = ";
      if (key.text) {
        out << TomlString(c.*key.text);
      } else {
        const std::uint8_t v = c.*key.byte;
        // A yes/no byte above 1 is written as its number, since true would come back as 1 and lose
        // the stored value.
        if (key.yesNo && v <= 1) out << (v ? "true" : "false"); else out << static_cast<int>(v);
      }
      out << "  # " << key.label << "\n";
    }
    // A tail of zeros is left out. On import a missing tail leaves the record's bytes as they are,
    // so leaving it out does not clear the tail of a conference that has one.
    if (std::ranges::any_of(c.Tail, [](std::uint8_t b) { return b != 0; })) {
      out << "# Bytes 439-499 of the record, which no field uses, as they are\n"
          << kTailKey << " = '" << Hex(c.Tail) << "'\n";
    }
  }
  return out.str();
}

namespace {

// Reading a text back, in its phases: the settings and the conferences the
// text gives, then the checks of everything it changes.
class TextImport {
 public:
  // The node's settings and conferences are kept by reference, and ReadConfigurationText passes
  // the same objects that Finish later overwrites. Until then they are the standard for what has
  // changed, so no earlier phase may write to them.
  TextImport(EditContext& ctx, std::string_view startDir, const Settings& node,
             const std::vector<ConferenceRecord>& conferences, std::vector<ConfigurationError>* errors,
             std::vector<ConfigurationError>* notices)
      : ctx_(ctx),
        startDir_(startDir),
        node_(node),
        conferences_(conferences),
        errors_(errors),
        notices_(notices),
        reader_(ctx, errors) {
    current_ = node;
    ApplyDefaults(current_, startDir);
    written_ = node;
    wantedConferences_ = conferences;
  }

  bool Parse(std::string_view text) {
    try {
      root_ = toml::parse(text);
    } catch (const toml::parse_error& error) {
      // The key is empty because a syntax error belongs to no setting. There is no tree to examine
      // after it, so this one error is reported alone.
      errors_->push_back({static_cast<int>(error.source().begin.line), "", std::string(error.description())});
      return false;
    }
    return true;
  }

  // Every [section] of settings into written_.
  void ReadSettingSections() {
    for (const auto& [k, node] : root_) {
      const std::string_view key = k.str();
      if (key == "conference") continue;
      const auto group = std::ranges::find_if(SettingGroups(), [&](const SettingGroup& g) { return g.key == key; });
      const auto* table = node.as_table();
      // Catches an unknown name and also a known one used as a plain value, such as general_1 = 5.
      // The remaining sections are still read.
      if (group == SettingGroups().end() || !table) {
        reader_.Error(&node, std::string(key), "is no section of the configuration");
        continue;
      }
      for (const auto& [settingKey, value] : *table) {
        // Named here: clang 14 cannot capture a structured binding.
        const std::string_view settingName = settingKey.str();
        const auto name = std::ranges::find_if(SettingNames(), [&](const SettingName& n) {
          return n.group == key && n.key == settingName;
        });
        if (name == SettingNames().end()) {
          reader_.Error(&value, std::string(key) + "." + std::string(settingName), "is no setting of this section");
          continue;
        }
        reader_.Setting(value, *name, written_);
      }
    }
    // The configuration as LMCFG's loading makes it, for the screens' rules.
    wanted_ = written_;
    // Has to follow the last section, so that the defaults are applied over the complete settings,
    // in the same way as they were for current_.
    ApplyDefaults(wanted_, startDir_);
  }

  // The [[conference]] tables into wantedConferences_; new ones start as
  // the conference screen prefills one.
  void ReadConferenceTables() {
    const toml::node* list = root_.get("conference");
    // A text without conferences leaves those of the node unchanged. Once the list is present it
    // must cover all of them, as the size test below demands.
    if (!list) return;
    const auto* array = list->as_array();
    if (!array || !array->is_array_of_tables()) return reader_.Error(list, "conference", "wants [[conference]] tables");
    if (array->size() < conferences_.size()) {
      return reader_.Error(list, "conference",
                           "lists " + std::to_string(array->size()) + " conferences, but LMCONF.@@@ has " +
                               std::to_string(conferences_.size()) + " and conferences cannot be removed");
    }
    if (array->size() > static_cast<std::size_t>(kMaxConferences)) {
      return reader_.Error(list, "conference", "lists more than 1024 conferences");
    }
    // Set only after the tests of the whole list. When one of them fails, the wanted conferences
    // still equal the node's, and CheckConferences finds nothing to examine.
    conferenceList_ = array;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (i >= wantedConferences_.size()) {
        // A new conference is prefilled from the node's first one. If the node has none, the first
        // table of the text takes that part: with two tables, conference 0 starts from no model
        // and conference 1 from conference 0 as just read. The pointer may lead into the vector
        // being extended, which is sound because the new record is complete before push_back can
        // move the elements.
        const ConferenceRecord* main = !conferences_.empty() ? &conferences_.front()
                                       : wantedConferences_.empty() ? nullptr
                                                                    : &wantedConferences_.front();
        wantedConferences_.push_back(NewConferenceRecord(main));
      }
      reader_.Conference(*array->get(i)->as_table(), i, wantedConferences_[i]);
    }
  }

  // A changed value that LMCFG's loading would replace (an answer ring
  // outside 1-10, a main directory in small letters) is not what the text
  // says it is. A value the node holds already passes, with a notice.
  void CheckLoaderReplacements() {
    for (const auto& [line, node] : reader_.Set()) {
      // Both sides come from the text, and the defaults are the only difference between them. A
      // line that is equal here survives LMCFG's loading unchanged.
      if (SameSettingLine(wanted_, written_, line)) continue;
      const SettingName& name = NameOfLine(line);
      const std::string message = "would be replaced by " + SettingValueText(wanted_, name) + " when LMCFG loads it";
      // Compares the values without defaults on both sides, so it tells whether the text really
      // changed the setting. An export imported again unchanged gets at most notices here, never
      // errors.
      if (!SameSettingLine(written_, node_, line)) {
        reader_.Error(node, KeyOf(line), message);
      } else if (notices_) {
        notices_->push_back({LineOfNode(line), KeyOf(line), "the node's own value is kept as it is; it " + message});
      }
    }
  }

  // Every changed setting through the rules of the screen that edits it.
  void CheckScreenRules() {
    // Line numbers start at 1, so the extra element lets them serve as the index directly.
    // CheckUnscreenedTexts reads this list and therefore has to run after this method.
    onScreen_.assign(kSettingsLineCount + 1, false);
    for (const ScreenOfGroup& screen : Screens()) {
      Settings scratch;
      const std::vector<FieldRow> rows = screen.rows(ctx_, scratch);
      for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const FieldRow& row = rows[static_cast<std::size_t>(i)];
        const int line = LineOfRow(row, scratch);
        if (line == 0) continue;
        // Marked before the test for a change, so that the list means "some screen has a row for
        // this line" and not "this line was checked".
        onScreen_[static_cast<std::size_t>(line)] = true;
        if (SameSettingLine(wanted_, current_, line)) continue;
        // The rows read from scratch, so this assignment is what puts the wanted values on the
        // screen. It is repeated for each changed row, so that nothing an earlier row's rule did
        // to scratch carries over, and it must come before active() and load().
        scratch = wanted_;
        if (row.active && !row.active()) continue;  // the screen does not offer it now
        if (row.kind == FieldKind::kYesNo) {
          // The screen stores its yes or its no, nothing else.
          const std::string shown = row.load ? row.load().text : "";
          const std::string value = SettingValueText(wanted_, NameOfLine(line));
          // Both views must agree that the value is a plain yes or no. A number other than 0 and
          // the setting's yesValue comes out of SettingValueText as digits and is refused here.
          if ((shown != "Y" && shown != "N") || (value != "true" && value != "false")) {
            Error(line, "wants true or false");
          }
          continue;
        }
        const std::string* time = TimeOfDayAt(wanted_, line);
        if (const std::optional<std::string> broken = BrokenRule(ctx_, rows, i)) {
          // The time test runs only when the row's own rules found nothing, so a setting gets one
          // error at most here. An empty time is accepted.
          Error(line, *broken);
        } else if (time && !time->empty() && !IsTimeOfDay(*time)) {
          Error(line, "'" + ToUtf8(*time) + "' is no time of day from 00:00 to 23:59");
        }
      }
    }
  }

  // Texts that no screen's row edits (the reserved text, the port's
  // address and interrupt) hold no control code, and on item lines keep
  // the item-line rule all the same.
  void CheckUnscreenedTexts() {
    for (const SettingName& name : SettingNames()) {
      const SettingsLine& line = LayoutLine(name.line);
      const auto* member = std::get_if<std::string Settings::*>(&line.target);
      // Settings with a screen row were handled by CheckScreenRules, and unchanged ones are never
      // held against the text, even if the node's own value breaks a rule.
      if (!member || onScreen_[static_cast<std::size_t>(name.line)] ||
          SameSettingLine(wanted_, current_, name.line)) {
        continue;
      }
      const std::string& value = wanted_.**member;
      if (const std::optional<int> code = ControlCodeIn(value)) {
        Error(name.line, ControlCodeMessage(*code));
      } else if (line.readAs == ReadAs::Item && !FitsItemLine(value)) {
        Error(name.line, "cannot hold a comma or start with a blank or a double quote");
      }
    }
  }

  // Every changed or added conference through the conference screen's rules.
  void CheckConferences() {
    for (std::size_t k = 0; k < wantedConferences_.size(); ++k) {
      const bool added = k >= conferences_.size();
      // An unchanged conference is not examined, so an old record that breaks a rule does not
      // block an import that leaves it alone.
      if (!added && wantedConferences_[k] == conferences_[k]) continue;
      CheckConference(k, added);
    }
  }

  bool Finish(Settings& settings, std::vector<ConferenceRecord>& conferences) {
    std::ranges::stable_sort(*errors_, {}, &ConfigurationError::line);
    if (!errors_->empty()) return false;
    // The copy without defaults is returned, so values filled in for the checks do not get into
    // SRCONFIG as if the text had given them. The node_ and conferences_ references may name these
    // same objects, so no check can follow this point.
    settings = written_;
    conferences = wantedConferences_;
    return true;
  }

 private:
  void CheckConference(std::size_t k, bool added) {
    ConferenceRecord scratch;
    const std::vector<FieldRow> rows = ConferenceRows(scratch);
    const toml::table* table =
        conferenceList_ && k < conferenceList_->size() ? conferenceList_->get(k)->as_table() : nullptr;
    // Gives the line of the key, or the line of the table when the key is absent, as when a new
    // conference has no name. Without a table it gives 0.
    const auto where = [&](std::string_view key) {
      const toml::node* node = table ? table->get(key) : nullptr;
      return node ? static_cast<int>(node->source().begin.line)
                  : (table ? static_cast<int>(table->source().begin.line) : 0);
    };
    const ConferenceRecord& wanted = wantedConferences_[k];
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const FieldRow& row = rows[static_cast<std::size_t>(i)];
      const ConferenceKey* key = KeyOfRow(row, scratch);
      if (!key) continue;
      // An added conference has all its screen fields checked, the prefilled ones included.
      // Testing added first also keeps conferences_[k] from being read past its end.
      const bool same = !added && (key->text ? wanted.*key->text == conferences_[k].*key->text
                                             : wanted.*key->byte == conferences_[k].*key->byte);
      if (same) continue;
      scratch = wanted;
      const std::string full = "conference[" + std::to_string(k) + "]." + std::string(key->key);
      if (row.kind == FieldKind::kYesNo) {
        if (scratch.*key->byte > 1) errors_->push_back({where(key->key), full, "wants true or false"});
        continue;
      }
      // The message base's own rule makes its directory; it is checked here
      // without making anything, and made by the save.
      const bool messageBase = key->field == "MsgBase";
      // For the message base the limits on length, capitals and control codes still apply; only
      // the row's closing rule is left out, and MessageBaseRefusal takes its place once those
      // limits are met.
      if (const std::optional<std::string> broken = BrokenRule(ctx_, rows, i, !messageBase)) {
        errors_->push_back({where(key->key), full, *broken});
      } else if (messageBase) {
        if (const std::optional<std::string> refused = MessageBaseRefusal(scratch.MsgBase)) {
          errors_->push_back({where(key->key), full, *refused});
        }
      }
    }
    // Also refuses a name that starts with a blank or a control code. The cast keeps a first
    // letter above 0x7F from counting as negative and being refused.
    if (added && (wanted.ConfName.empty() || static_cast<unsigned char>(wanted.ConfName[0]) <= ' ')) {
      errors_->push_back({where("name"), "conference[" + std::to_string(k) + "].name", "a new conference needs a name"});
    }
  }

  static std::optional<std::string> MessageBaseRefusal(const std::string& path) {
    // The length is tested first so that path[1] exists. Further down, a directory part of three
    // characters or fewer, such as C:\, can only be a root: C:\MAIN is refused there and
    // C:\BBS\MAIN passes.
    if (path.size() < 2 || path[1] != ':') return "needs a drive, such as C:\\BBS\\MSGS\\MAIN";
    if (FileNamePart(path).empty()) return "names a directory, not a message base file";
    if (DirectoryPart(path).size() <= 3) return "lies in a root directory, which the screen refuses";
    return std::nullopt;
  }

  static const SettingName& NameOfLine(int line) {
    // The result is used without a test for the end, so the line must be one that SettingNames
    // lists. Callers pass lines noted while reading or found through a screen row.
    return *std::ranges::find_if(SettingNames(), [&](const SettingName& n) { return n.line == line; });
  }
  static std::string KeyOf(int line) {
    const SettingName& name = NameOfLine(line);
    return std::string(name.group) + "." + std::string(name.key);
  }
  // Gives 0 when the text does not set the line itself. That can happen for a setting that differs
  // from the node's only through the defaults applied to the wanted settings.
  int LineOfNode(int settingLine) const {
    const SettingName& name = NameOfLine(settingLine);
    const toml::node* table = root_.get(name.group);
    const toml::node* node = table && table->as_table() ? table->as_table()->get(name.key) : nullptr;
    return node ? static_cast<int>(node->source().begin.line) : 0;
  }
  void Error(int settingLine, std::string message) {
    errors_->push_back({LineOfNode(settingLine), KeyOf(settingLine), std::move(message)});
  }

  EditContext& ctx_;
  std::string_view startDir_;
  const Settings& node_;                            // as SRCONFIG holds it
  const std::vector<ConferenceRecord>& conferences_;  // as LMCONF.@@@ holds them
  std::vector<ConfigurationError>* errors_;
  std::vector<ConfigurationError>* notices_;
  Reader reader_;
  // Owns the nodes that the Reader's map and conferenceList_ point to, so it must not be replaced
  // once reading has begun.
  toml::table root_;
  const toml::array* conferenceList_ = nullptr;
  // These copies and node_ are compared in fixed pairs: written_ with node_, both without
  // defaults, and wanted_ with current_, both with them. Comparing across the pairs would report a
  // default as a change made by the text.
  Settings current_;  // the node's, as LMCFG loads it
  Settings written_;  // as the text gives it
  Settings wanted_;   // the text's, as LMCFG would load it
  std::vector<ConferenceRecord> wantedConferences_;
  std::vector<bool> onScreen_;
};

}  // namespace

// The settings and conferences go in as the node's and come out as the text makes them; on failure
// they are left as they were. The errors list is required, while notices may be null. Notices can
// be filled even when the result is false.
bool ReadConfigurationText(std::string_view text, EditContext& ctx, std::string_view startDir, Settings& settings,
                           std::vector<ConferenceRecord>& conferences, std::vector<ConfigurationError>* errors,
                           std::vector<ConfigurationError>* notices) {
  errors->clear();
  if (notices) notices->clear();
  TextImport import(ctx, startDir, settings, conferences, errors, notices);
  // The calls below depend on their order: reading must be finished before any check, the screen
  // check must come before the one for settings without a screen, and Finish must be last because
  // it overwrites what the checks compare with.
  if (!import.Parse(text)) return false;
  import.ReadSettingSections();
  import.ReadConferenceTables();
  // Values that could not be read are left as they are; the rules still
  // run on the rest, so that every error is reported at once.
  import.CheckLoaderReplacements();
  import.CheckScreenRules();
  import.CheckUnscreenedTexts();
  import.CheckConferences();
  return import.Finish(settings, conferences);
}

}  // namespace lumora
