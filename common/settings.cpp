/*
 * Converts the node's settings between a Settings object and a text file of one value per line.
 * One table, kLayout, ties each file line to a Settings member, a way of reading and a way of
 * writing. ReadSettingsText and WriteSettingsText walk it in file order, and SameSettingLine and
 * SettingOfLine index it by line number. Values pass through number routines that keep the blanks
 * and exponent forms of the file format. ApplyDefaults works on the Settings object alone and
 * replaces empty, zero or out-of-range values; it belongs between reading and use.
 */
#include "common/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace lumora {
namespace {

// Joins several lambdas into one visitor: the using declaration puts all their call operators into
// one overload set, so std::visit picks the lambda by the type held in a row's target.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets the lambdas' types be deduced from the braces, since a lambda's type cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// One row per file line. SETTING names the member once: the line's name is
// the member's name.
#define SETTING(number, read, write, member) \
  SettingsLine { number, #member, ReadAs::read, WriteAs::write, &Settings::member, 0 }
// A line without a member: the empty name marks it, its content is ignored on reading, and the
// given text is written unchanged, blanks included.
#define FIXED(number, read, write, text) \
  SettingsLine { number, {}, ReadAs::read, WriteAs::write, FixedLine{text}, 0 }

// A row's position matters as much as its number: reading pairs rows with file lines by position,
// while the lookups use number - 1 as the index. Line rows take the whole text, commas and leading
// blanks included; Item rows go through ReadItemValue, which stops at a comma.
constexpr std::array<SettingsLine, kSettingsLineCount> kLayout{{
    SETTING(1, Line, Text, BbsName),
    SETTING(2, Line, Text, SysopName),
    SETTING(3, Line, Text, MainDir),
    SETTING(4, Item, Int, NodeNumber),
    SETTING(5, Line, Text, NodeHomeDir),
    SETTING(6, Item, Int, MaxCaptureMsgs),
    SETTING(7, Item, Int, Reserved7),
    SETTING(8, Item, Int, LockCommPort),
    SettingsLine{9, "CommPort", ReadAs::Line, WriteAs::Text, CommPortLine{}, 0},
    SETTING(10, Line, Text, ModemInit),
    SETTING(11, Line, Text, OpenBaud),
    SETTING(12, Item, Int, NewUserLevel),
    SETTING(13, Item, Int, ScriptQuestEnabled),
    SETTING(14, Item, Int, ConnectWaitSecs),
    SETTING(15, Line, Text, WorkDir),
    SETTING(16, Item, Int, ScriptQuestCount),
    SETTING(17, Item, Int, MinBaud),
    SETTING(18, Item, Int, TodayEnabled),
    SETTING(19, Item, Text, Reserved19),
    SETTING(20, Item, Int, ZipComments),
    SETTING(21, Item, Int, MinUploadSpaceKb),
    SETTING(22, Item, Int, Reserved22),
    SETTING(23, Line, Text, EventBatchFile),
    SETTING(24, Line, Text, EventTime),
    SETTING(25, Item, Int, SubsWarnDays),
    SETTING(26, Item, Int, SubsExpiredLevel),
    SETTING(27, Item, Int, SubscriptionMode),
    SETTING(28, Item, Int, RingBackMode),
    SETTING(29, Item, Int, RingBackWaitSecs),
    SETTING(30, Item, Int, FrontEndLoad),
    FIXED(31, Item, Text, "0"),
    SETTING(32, Item, Int, UploadedByDesc),
    SETTING(33, Item, Int, FilterHighAscii),
    SETTING(34, Line, Text, SecLevelDir),
    SETTING(35, Item, Int, RecycleMins),
    SETTING(36, Line, Text, HoldDir),
    SETTING(37, Item, Int, LevelDownload),
    SETTING(38, Item, Int, LevelUpload),
    SETTING(39, Item, Int, LevelFileArea),
    SETTING(40, Item, Int, LocalGraphics),
    FIXED(41, Item, Text, "0"),
    SETTING(42, Item, Single, UploadTimeCredit),
    FIXED(43, Item, Text, "0"),
    SETTING(44, Item, Int, WarnFlagsAtLogoff),
    SETTING(45, Item, Int, AskMsgPointers),
    FIXED(46, Item, Int, " 0 "),
    FIXED(47, Item, Text, " "),
    SETTING(48, Item, Int, Reserved48),
    SETTING(49, Item, Text, Reserved49),
    SETTING(50, Item, Text, SwapOnShell),
    SETTING(51, Item, Int, LevelListUsers),
    SETTING(52, Item, Int, Reserved52),
    SETTING(53, Item, Int, PrivateTransfers),
    SETTING(54, Item, Text, PrivateDir),
    SETTING(55, Item, Int, ConnectPause),
    SETTING(56, Item, Int, LevelArchiveMail),
    SETTING(57, Item, Int, SplitScreenChat),
    SETTING(58, Item, Int, ForceProtocol),
    SETTING(59, Item, Int, NodeCount),
    SETTING(60, Item, Int, AutoAnsiDetect),
    SETTING(61, Item, Int, NewUserSubsDays),
    SETTING(62, Item, Text, PageStartTime),
    SETTING(63, Item, Text, PageStopTime),
    // This number is followed by blanks up to the next 14-column print zone;
    // readers ignore them.
    SettingsLine{64, "AllowAliases", ReadAs::Item, WriteAs::Int, &Settings::AllowAliases, 14},
    SETTING(65, Item, Int, AllowRemoteSysop),
    SETTING(66, Line, Text, ShiftFKey1),
    SETTING(67, Line, Text, ShiftFKey2),
    SETTING(68, Line, Text, ShiftFKey3),
    SETTING(69, Line, Text, ShiftFKey4),
    SETTING(70, Line, Text, ShiftFKey5),
    SETTING(71, Line, Text, ShiftFKey6),
    SETTING(72, Line, Text, ShiftFKey7),
    SETTING(73, Line, Text, ShiftFKey8),
    SETTING(74, Line, Text, ShiftFKey9),
    SETTING(75, Line, Text, ShiftFKey10),
    SETTING(76, Item, Int, LimitSysopChat),
    SETTING(77, Item, Text, TransferHookFile),
    SETTING(78, Item, Text, CommPortAddress),
    SETTING(79, Item, Text, CommPortIrq),
    SETTING(80, Item, Text, TextFile),
    SETTING(81, Item, Int, Reserved81),
    SETTING(82, Item, Long, ArchiveMaxLines),
    SETTING(83, Item, Int, LevelKillMsg),
    SETTING(84, Item, Int, LevelTodayCallers),
    SETTING(85, Item, Int, LevelCarbonCopy),
    SETTING(86, Item, Text, MainMenuFile),
    SETTING(87, Item, Text, ConfCmdMenuFile),
    SETTING(88, Item, Text, XferMenuFile),
    SETTING(89, Item, Text, ScriptMenuFile),
    SETTING(90, Item, Text, LogonFile),
    SETTING(91, Item, Text, NewsFile),
    SETTING(92, Item, Text, WelcomeFile),
    SETTING(93, Item, Text, NewUserFile),
    SETTING(94, Item, Text, ClosedFile),
    SETTING(95, Item, Text, CallerLogFile),
    SETTING(96, Item, Text, ExpiredWarnFile),
    SETTING(97, Item, Text, ExpiredFile),
    SETTING(98, Item, Text, NewUserScriptFile),
    SETTING(99, Item, Text, LogoffFile),
    SETTING(100, Item, Text, TodayFile),
    SETTING(101, Item, Text, DownloadWarnFile),
    SETTING(102, Item, Text, UploadWarnFile),
    SETTING(103, Item, Text, UserStatsFile),
    SETTING(104, Item, Int, LevelKillAnyMsg),
    SETTING(105, Item, Int, LevelEditAnyMsg),
    SETTING(106, Item, Int, LevelAtVars),
    SETTING(107, Item, Int, LevelReadAllMail),
    SETTING(108, Item, Int, LevelCallerLog),
    SETTING(109, Item, Int, LevelVersion),
    SETTING(110, Item, Int, LevelEditOwnMsg),
    SETTING(111, Item, Int, LevelUserInfo),
    SETTING(112, Item, Int, LevelBulletins),
    SETTING(113, Item, Int, LevelComment),
    SETTING(114, Item, Int, LevelDoors),
    SETTING(115, Item, Int, LevelHelp),
    SETTING(116, Item, Int, LevelJoinConf),
    SETTING(117, Item, Int, LevelLoggedDir),
    SETTING(118, Item, Int, LevelNewFiles),
    SETTING(119, Item, Int, LevelPageSysop),
    SETTING(120, Item, Int, LevelPageLength),
    SETTING(121, Item, Int, LevelZeroTime),
    SETTING(122, Item, Int, LevelScripts),
    SETTING(123, Item, Int, LevelQuickScan),
    SETTING(124, Item, Int, LevelGlobalScan),
    SETTING(125, Item, Int, LevelGraphicsMode),
    SETTING(126, Item, Int, LevelProtocol),
    SETTING(127, Item, Int, LevelStats),
    SETTING(128, Item, Int, LevelArchiveView),
    SETTING(129, Item, Int, LevelWelcome),
    SETTING(130, Item, Int, LevelExpert),
    SETTING(131, Item, Int, LevelZippy),
    SETTING(132, Item, Int, LevelGlobalRead),
    SETTING(133, Item, Int, ForceBulletinMenu),
    SETTING(134, Item, Int, EventWarnMins),
    SETTING(135, Item, Text, UserIndexDir),
    SETTING(136, Item, Text, ConfJoinMenuFile),
    SETTING(137, Item, Text, HelpDir),
    SETTING(138, Item, Text, CoSysopFile),
    SETTING(139, Item, Int, ColorQuestionDefault),
    SETTING(140, Item, Int, AnswerRing),
    SETTING(141, Item, Text, PwrdFile),
    SETTING(142, Item, Text, RatioFile),
    SETTING(143, Item, Int, PreloadText),
}};

#undef SETTING
#undef FIXED

// The table is in file order, and each member's type matches how its line is
// written; a mistake in a row stops the build.
constexpr bool LayoutIsConsistent() {
  for (int i = 0; i < kSettingsLineCount; ++i) {
    const SettingsLine& line = kLayout[i];
    // Guarantees that index number - 1 finds the right row, which SameSettingLine and
    // SettingOfLine depend on.
    if (line.number != i + 1) return false;
    // The member pointers serve only to select a lambda by type. An int16_t member declared as
    // Text, for example, yields false here.
    const bool typeMatches = std::visit(
        Overloaded{
            [&](std::string Settings::*) { return line.writeAs == WriteAs::Text; },
            [&](int16_t Settings::*) { return line.writeAs == WriteAs::Int; },
            [&](float Settings::*) { return line.writeAs == WriteAs::Single; },
            [&](int32_t Settings::*) { return line.writeAs == WriteAs::Long; },
            [&](FixedLine) { return line.name.empty(); },
            [&](CommPortLine) { return line.writeAs == WriteAs::Text; },
        },
        line.target);
    if (!typeMatches) return false;
    // With the FixedLine test above, this makes an empty name mean exactly a line without a
    // setting.
    if (!std::holds_alternative<FixedLine>(line.target) && line.name.empty()) return false;
  }
  return true;
}
static_assert(LayoutIsConsistent(), "SRCONFIG layout table is out of order or mistyped");

constexpr char kBlank = ' ';
constexpr char kQuote = '"';
// Ctrl-Z, the character DOS text files may carry after their last line.
constexpr char kEndOfFileMark = '\x1a';

// Independent of the locale and defined for negative char values too, which std::isdigit does not
// accept.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numeric part at the start of a text, rewritten into the plain form the
// standard conversions take ("-0.5e+3"); empty when there is no number.
std::string NumberPrefix(std::string_view text) {
  // Only blanks are skipped, not tabs. Reading stops at the first character that does not fit, so
  // " 12abc" gives "12".
  size_t pos = 0;
  while (pos < text.size() && text[pos] == kBlank) ++pos;
  std::string out;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    // A plus sign is passed over but not copied, because std::from_chars rejects a leading plus.
    if (text[pos] == '-') out += '-';
    ++pos;
  }
  std::string whole;
  std::string fraction;
  while (pos < text.size() && IsDigit(text[pos])) whole += text[pos++];
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) fraction += text[pos++];
  }
  // A lone sign or a lone point is no number, so the sign already in out is dropped as well.
  if (whole.empty() && fraction.empty()) return {};
  // Supplies the zero that the printed form leaves out: ".5" becomes "0.5". A point with no digits
  // after it disappears, so "5." becomes "5".
  out += whole.empty() ? "0" : whole;
  if (!fraction.empty()) out += "." + fraction;
  // D is the exponent letter FormatPrintNumber writes for doubles. std::from_chars knows only e,
  // so each of the four letters is rewritten to that.
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' ||
                            text[pos] == 'd')) {
    size_t exponentPos = pos + 1;
    std::string exponent;
    if (exponentPos < text.size() && (text[exponentPos] == '-' || text[exponentPos] == '+')) {
      exponent += text[exponentPos++];
    }
    std::string exponentDigits;
    while (exponentPos < text.size() && IsDigit(text[exponentPos])) {
      exponentDigits += text[exponentPos++];
    }
    // An exponent counts only when it has digits: "5E" and "5E+" both read as 5.
    if (!exponentDigits.empty()) out += "e" + exponent + exponentDigits;
  }
  return out;
}

// Never reports a failure: text without a number and a number outside the type's range both give
// 0, so a caller cannot tell them from a real zero.
template <class Float>
Float FloatFromText(std::string_view text) {
  const std::string number = NumberPrefix(text);
  if (number.empty()) return 0;
  Float value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc{} || !std::isfinite(value)) return 0;
  return value;
}

// Integers are rounded to the nearest value (halves to even), as the board's
// own conversion does; a number outside the type's range cannot be held and
// counts as unreadable.
template <class Int>
Int IntegerFromText(std::string_view text) {
  // A double holds every 32-bit integer exactly, so nothing is lost before rounding. In the
  // default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(FloatFromText<double>(text));
  // Tested after rounding, because casting an out-of-range double to an integer is undefined. For
  // int16_t, 32767.4 is kept as 32767, while 32767.5 rounds to 32768 and gives 0.
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    return 0;
  }
  return static_cast<Int>(rounded);
}

// The digits of a non-negative finite number as the board prints them, with
// no sign or blanks: shortest digits that read back exactly, fixed notation
// while it needs no more than printDigits digits (or no more than the
// significant digits themselves), otherwise mantissa and exponent.
template <class Float>
std::string MagnitudeText(Float value, int printDigits, char exponentLetter) {
  // Zero would give no useful exponent, and infinities and NaN have no digits to take apart.
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[64];
  // Without a precision, to_chars gives the shortest digits that read back to the same value.
  // 1234.5 comes out as "1.2345e+03", which is then split into the digits "12345" and the exponent
  // 3.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (IsDigit(c)) digits += c;
  }
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(e + 1);
  // std::from_chars accepts a minus but not a plus, so the plus is stepped over.
  std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                  exponentText.data() + exponentText.size(), exponent);

  const int significant = static_cast<int>(digits.size());
  // Counts the digits fixed notation would need, including filling zeros: 1200 has two significant
  // digits but needs 4, and .05 has one but needs 2, as the zero after the point counts.
  const int fixedDigits =
      exponent >= 0 ? std::max(significant, exponent + 1) : -exponent - 1 + significant;
  // Taking the larger limit keeps a number fixed when its own digits already exceed printDigits.
  // As a float, 16777216 has 8 significant digits and stays fixed, while 10000000 has one, needs 8
  // places and becomes "1E+07".
  if (fixedDigits <= std::max(printDigits, significant)) {
    // Fractions are written without a zero before the point: digits "5" with exponent -2 give
    // ".05".
    if (exponent < 0) return "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    const size_t wholeDigits = static_cast<size_t>(exponent) + 1;
    // Whole numbers get back the zeros the shortest form dropped: digits "12" with exponent 3 give
    // "1200".
    if (digits.size() <= wholeDigits) return digits + std::string(wholeDigits - digits.size(), '0');
    return digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
  }
  std::string out(1, digits[0]);
  if (digits.size() > 1) out += "." + digits.substr(1);
  out += exponentLetter;
  out += exponent < 0 ? '-' : '+';
  const int absExponent = exponent < 0 ? -exponent : exponent;
  // The exponent has at least two digits, as in "1E+07".
  if (absExponent < 10) out += '0';
  out += std::to_string(absExponent);
  return out;
}

// These two limit the length of fixed notation for float and double; they do not round, so longer
// significant digits are still written in full.
constexpr int kSinglePrintDigits = 7;
constexpr int kDoublePrintDigits = 16;

std::string SignedText(bool negative, std::string magnitude) {
  return negative ? "-" + magnitude : magnitude;
}

// The sign place is always filled, by a blank when the number is not negative, and one blank
// follows: 5 gives " 5 " and -5 gives "-5 ". SignedText adds neither blank.
std::string PrintForm(bool negative, const std::string& magnitude) {
  return (negative ? "-" : " ") + magnitude + " ";
}

// The lines of a file: split at LF, a CR before it dropped, a last line
// without an end taken as it is, trailing end-of-file marks ignored.
class LineSplitter {
 public:
  // Keeps only a view, so the file's bytes must outlive the splitter. The marks go before any
  // splitting, so they cannot turn up as a line of their own; one in the middle of the file stays
  // part of its line.
  explicit LineSplitter(std::string_view bytes) : bytes_(bytes) {
    while (!bytes_.empty() && bytes_.back() == kEndOfFileMark) bytes_.remove_suffix(1);
  }

  // The next line, or empty once the file has ended.
  std::string_view Next() {
    // A file that is too short thus reads as if its missing lines were empty, which gives empty
    // texts and zeros.
    if (pos_ >= bytes_.size()) return {};
    // When no LF is left, find returns npos, and the minimum turns that into the end of the bytes.
    const size_t end = std::min(bytes_.find('\n', pos_), bytes_.size());
    std::string_view line = bytes_.substr(pos_, end - pos_);
    // May land one past the end after a last line without LF; the >= test in Next covers that.
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Stores one line into its member, choosing the conversion by the member's type. An empty line
// also overwrites, so no earlier value survives a read.
void ReadLine(const SettingsLine& layout, std::string_view line, Settings& settings) {
  const std::string_view value = layout.readAs == ReadAs::Item ? ReadItemValue(line) : line;
  std::visit(Overloaded{
                 [&](std::string Settings::*member) { settings.*member = std::string(value); },
                 [&](int16_t Settings::*member) { settings.*member = IntegerFromText<int16_t>(value); },
                 [&](float Settings::*member) { settings.*member = SingleFromText(value); },
                 [&](int32_t Settings::*member) { settings.*member = IntegerFromText<int32_t>(value); },
                 [](FixedLine) {},
                 // The port number is the value of the line's last character.
                 [&](CommPortLine) {
                   // "COM2" gives 2. An empty line, or one whose last character is not a digit,
                   // gives 0, the value for which DeriveWrittenValues clears the address and
                   // interrupt.
                   settings.CommPort = value.empty() ? 0 : IntegerFromText<int>(value.substr(value.size() - 1));
                 },
             },
             layout.target);
}

// A text on an item line as written: a value that the reader would cut at
// a comma, or whose leading blanks it would skip, is enclosed in double
// quotes, which the reader takes as one value (a main directory holding a
// comma carries it into the directories derived from it). A value holding a
// double quote cannot be enclosed and is written as it is.
std::string ItemText(const std::string& text) {
  // A directory C:\A,B is written as "C:\A,B" with the quotes, and ReadItemValue removes them
  // again.
  if (FitsItemLine(text) || text.find(kQuote) != std::string::npos) return text;
  return kQuote + text + kQuote;
}

std::string WrittenLine(const SettingsLine& layout, const Settings& settings) {
  std::string text = std::visit(
      Overloaded{
          [&](std::string Settings::*member) {
            // Line rows are never quoted: their reader takes the whole line, so the quotes would
            // become part of the value.
            return layout.readAs == ReadAs::Item ? ItemText(settings.*member) : settings.*member;
          },
          [&](int16_t Settings::*member) { return FormatPrintNumber(int32_t{settings.*member}); },
          [&](float Settings::*member) { return FormatPrintNumber(settings.*member); },
          [&](int32_t Settings::*member) { return FormatPrintNumber(settings.*member); },
          [](FixedLine fixed) { return std::string(fixed.text); },
          [&](CommPortLine) { return "COM" + std::to_string(settings.CommPort); },
      },
      layout.target);
  // Only ever lengthens a line. For AllowAliases, " 0 " has 3 characters and gets 11 blanks to
  // reach 14.
  if (static_cast<int>(text.size()) < layout.padToColumns) {
    text.append(static_cast<size_t>(layout.padToColumns) - text.size(), kBlank);
  }
  return text;
}

// The values that exist only to be written: the port line and the port's
// address and interrupt follow CommPort (ports 3 and 4 keep what the sysop
// entered), and the work directory always ends in a backslash.
void DeriveWrittenValues(Settings& settings) {
  // Changes the caller's settings, not a copy, so the derived address and interrupt stay visible
  // after a write.
  switch (settings.CommPort) {
    case 0:
      settings.CommPortAddress.clear();
      settings.CommPortIrq.clear();
      break;
    case 1:
      settings.CommPortAddress = "&H3F8";
      settings.CommPortIrq = "&H4";
      break;
    case 2:
      settings.CommPortAddress = "&H2F8";
      settings.CommPortIrq = "&H3";
      break;
    default:
      break;
  }
  // An empty WorkDir would become a lone backslash here; ApplyDefaults, when run earlier, has
  // already filled it from NodeHomeDir.
  if (settings.WorkDir.empty() || settings.WorkDir.back() != '\\') settings.WorkDir += '\\';
}

void DefaultText(std::string& setting, std::string_view value) {
  if (setting.empty()) setting = value;
}

// Zero means "not set" for the numbers passed here, so a stored 0 in one of them cannot survive
// ApplyDefaults.
void DefaultNumber(int16_t& setting, int16_t value) {
  if (setting == 0) setting = value;
}

}  // namespace

std::span<const SettingsLine, kSettingsLineCount> SettingsLayout() { return kLayout; }

void ReadSettingsText(std::string_view fileBytes, Settings& settings) {
  LineSplitter lines(fileBytes);
  // Next must run for every row, fixed ones included; skipping one would shift all later values by
  // a line.
  for (const SettingsLine& layout : kLayout) ReadLine(layout, lines.Next(), settings);
  settings.Reserved49.clear();
}

// The order of steps matters: MainDir must be settled before NodeHomeDir, and both before the
// paths built from them. With both empty and startDir "C:\BBS", WorkDir becomes "C:\BBS\WORK\".
// The directories are joined with an added backslash, so they are expected without one at the end.
// startDir is used as given, not upper-cased.
void ApplyDefaults(Settings& settings, std::string_view startDir) {
  Settings& s = settings;
  // A range check rather than a zero check: 0, negative values and anything above 10 all become 1.
  if (s.AnswerRing < 1 || s.AnswerRing > 10) s.AnswerRing = 1;
  s.MainDir = UpperCaseAscii(s.MainDir);
  DefaultText(s.MainDir, startDir);
  s.NodeHomeDir = UpperCaseAscii(s.NodeHomeDir);
  DefaultText(s.NodeHomeDir, s.MainDir);
  DefaultText(s.PwrdFile, s.MainDir + "\\PWRD");
  DefaultText(s.RatioFile, s.MainDir + "\\RATIO");
  DefaultText(s.CoSysopFile, s.MainDir + "\\COSYSOP.BIT");
  DefaultText(s.ConfJoinMenuFile, s.MainDir + "\\CONF");
  DefaultText(s.UserIndexDir, s.MainDir + "\\");
  DefaultNumber(s.MaxCaptureMsgs, 200);
  DefaultNumber(s.Reserved7, 255);
  // CommPort was taken from the last character of line 9 when it was read.
  DefaultText(s.OpenBaud, "2400");
  DefaultText(s.ModemInit, "ATE0Q0X1M1S0=0S7=45&C1&D2H0");
  DefaultNumber(s.NewUserLevel, 10);
  DefaultNumber(s.ConnectWaitSecs, 45);
  s.WorkDir = UpperCaseAscii(s.WorkDir);
  DefaultText(s.WorkDir, s.NodeHomeDir + "\\WORK\\");
  DefaultText(s.HelpDir, s.NodeHomeDir + "\\HELP\\");
  DefaultNumber(s.MinBaud, 300);
  DefaultNumber(s.MinUploadSpaceKb, 500);
  // This text has no line of its own in the file; it is derived from ZipComments and goes stale if
  // that changes later without another call.
  s.ZipCommentsText = s.ZipComments == 1 ? "Y" : "N";
  DefaultText(s.SecLevelDir, s.MainDir + "\\SECMSG\\");
  DefaultText(s.HoldDir, s.NodeHomeDir + "\\HOLD\\");
  // The test is for a backslash, not for emptiness: a bare file name is replaced as well as an
  // empty value.
  if (s.TextFile.find('\\') == std::string::npos) s.TextFile = s.MainDir + "\\LMRATEXT";
  DefaultText(s.PageStartTime, "00:00");
  DefaultText(s.PageStopTime, "23:59");
  // With private transfers off the directory is forgotten, and a later write stores it empty.
  s.PrivateDir = s.PrivateTransfers == 0 ? std::string() : UpperCaseAscii(s.PrivateDir);
  DefaultNumber(s.NodeCount, 1);
}

// Takes the settings by non-const reference because the derived values are stored in them first.
// Every line, the last included, ends in CR LF, and no end-of-file mark is added.
std::string WriteSettingsText(Settings& settings) {
  DeriveWrittenValues(settings);
  std::string out;
  for (const SettingsLine& layout : kLayout) {
    out += WrittenLine(layout, settings);
    out += "\r\n";
  }
  return out;
}

// Returns a view into the given line, so it is valid only as long as that text. Blanks after the
// value are kept: " 45 ,x" gives "45 ".
std::string_view ReadItemValue(std::string_view line) {
  const size_t start = line.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  if (line.front() == kQuote) {
    line.remove_prefix(1);
    // Commas and blanks inside the quotes belong to the value, and anything after the closing
    // quote is ignored. Without a closing quote, find gives npos and the rest of the line is
    // taken.
    return line.substr(0, line.find(kQuote));
  }
  return line.substr(0, line.find(','));
}

double NumberFromText(std::string_view text) { return FloatFromText<double>(text); }

// Converts straight to float instead of narrowing a double, so the text is rounded only once.
float SingleFromText(std::string_view text) { return FloatFromText<float>(text); }

std::string FormatPrintNumber(int32_t value) {
  const bool negative = value < 0;
  // Widened before negating, because -2147483648 has no positive counterpart in 32 bits.
  const int64_t magnitude = negative ? -int64_t{value} : int64_t{value};
  return PrintForm(negative, std::to_string(magnitude));
}

// The sign is passed separately, as MagnitudeText expects a non-negative number. Negative zero is
// not below 0 and so prints as " 0 ".
std::string FormatPrintNumber(float value) {
  return PrintForm(value < 0, MagnitudeText(std::fabs(value), kSinglePrintDigits, 'E'));
}

std::string FormatPrintNumber(double value) {
  return PrintForm(value < 0, MagnitudeText(std::fabs(value), kDoublePrintDigits, 'D'));
}

// The FormatNumberText forms carry no blanks around the number, unlike FormatPrintNumber, which
// writes the file's numeric lines.
std::string FormatNumberText(int32_t value) { return std::to_string(value); }

std::string FormatNumberText(float value) {
  return SignedText(value < 0, MagnitudeText(std::fabs(value), kSinglePrintDigits, 'E'));
}

std::string FormatNumberText(double value) {
  return SignedText(value < 0, MagnitudeText(std::fabs(value), kDoublePrintDigits, 'D'));
}

// True when ReadItemValue would return the text unchanged if it were written bare. A quote further
// inside does no harm, since only a leading one starts a quoted value.
bool FitsItemLine(std::string_view text) {
  if (text.find(',') != std::string_view::npos) return false;
  return text.empty() || (text.front() != kBlank && text.front() != kQuote);
}

// The line number must be 1 to 143, as it is not checked before indexing. Floats are compared by
// their bytes, so 0 and -0 count as different and a NaN equals an identical one. Fixed lines hold
// no setting and always compare equal.
bool SameSettingLine(const Settings& a, const Settings& b, int lineNumber) {
  return std::visit(Overloaded{
                        [&](std::string Settings::*m) { return a.*m == b.*m; },
                        [&](int16_t Settings::*m) { return a.*m == b.*m; },
                        [&](float Settings::*m) { return std::memcmp(&(a.*m), &(b.*m), sizeof(float)) == 0; },
                        [&](int32_t Settings::*m) { return a.*m == b.*m; },
                        [&](FixedLine) { return true; },
                        [&](CommPortLine) { return a.CommPort == b.CommPort; },
                    },
                    SettingsLayout()[static_cast<std::size_t>(lineNumber - 1)].target);
}

// Gives the address of the member behind a line, or null for a fixed line. The type is lost, so
// the caller must know it from the row, and the pointer lasts only as long as the settings object.
// The line number has the same 1 to 143 precondition as in SameSettingLine.
const void* SettingOfLine(const Settings& settings, int lineNumber) {
  return std::visit(Overloaded{
                        [&](std::string Settings::*m) -> const void* { return &(settings.*m); },
                        [&](int16_t Settings::*m) -> const void* { return &(settings.*m); },
                        [&](float Settings::*m) -> const void* { return &(settings.*m); },
                        [&](int32_t Settings::*m) -> const void* { return &(settings.*m); },
                        [&](FixedLine) -> const void* { return nullptr; },
                        [&](CommPortLine) -> const void* { return &settings.CommPort; },
                    },
                    SettingsLayout()[static_cast<std::size_t>(lineNumber - 1)].target);
}

}  // namespace lumora
