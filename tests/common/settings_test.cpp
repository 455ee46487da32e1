#include "common/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace lumora {
namespace {

// A file of the given lines, each ended by CR LF.
std::string FileOf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A file with every line empty except the one given.
std::string FileWithLine(int number, const std::string& text) {
  // The number must lie between 1 and kSettingsLineCount. It is not checked, and 0 would turn into
  // a huge index once cast to size_t.
  std::vector<std::string> lines(kSettingsLineCount);
  lines[static_cast<size_t>(number - 1)] = text;
  return FileOf(lines);
}

// Cuts at CR LF only, so a lone LF stays inside its line. A last piece without CR LF is marked to
// make any comparison with it fail: "A\r\nB" gives "A" and "B<no CR LF>". A final CR LF adds no
// empty line after it, and empty text gives no lines, so the size of the result is the number of
// ended lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The in-memory value of a file line, as text, found through the layout.
std::string ValueOfLine(const Settings& s, int number) {
  // Relies on the layout being in file order without gaps, so that line n sits at index n - 1.
  const SettingsLine& line = SettingsLayout()[static_cast<size_t>(number - 1)];
  // The target of a line is a variant, mainly of pointers to members of Settings, and std::visit
  // picks the overload for the kind it holds. A new kind of target with no matching overload here
  // stops the build.
  struct Visitor {
    const Settings& s;
    std::string operator()(std::string Settings::*m) const { return s.*m; }
    std::string operator()(int16_t Settings::*m) const { return std::to_string(s.*m); }
    // std::to_string would give "0.500000" for a half; the tests expect the form used in the file,
    // ".5".
    std::string operator()(float Settings::*m) const { return FormatNumberText(s.*m); }
    std::string operator()(int32_t Settings::*m) const { return std::to_string(s.*m); }
    std::string operator()(FixedLine) const { return "<fixed>"; }
    std::string operator()(CommPortLine) const { return std::to_string(s.CommPort); }
  };
  return std::visit(Visitor{s}, line.target);
}

// A complete configuration as the board's own writer leaves it: every number
// in the print form, every text on its line, nothing left to a default except
// the modem string on line 10.
std::vector<std::string> RealisticFile() {
  return {
      "Lumora Test Board, Inc.",      // 1 a comma on a line read whole
      "JOHN Q. SYSOP",                // 2
      "C:\\BBS",                      // 3
      " 1 ",                          // 4
      "C:\\BBS\\NODE1",               // 5
      " 150 ",                        // 6
      " 254 ",                        // 7
      " 1 ",                          // 8
      "COM2",                         // 9
      "",                             // 10 empty: the default fills it
      "19200",                        // 11
      " 12 ",                         // 12
      " 1 ",                          // 13
      " 60 ",                         // 14
      "C:\\BBS\\NODE1\\WORK",         // 15 no trailing backslash yet
      " 3 ",                          // 16
      " 1200 ",                       // 17
      " 1 ",                          // 18
      "KEEPME",                       // 19
      " 1 ",                          // 20
      " 2048 ",                       // 21
      " 9 ",                          // 22
      "NIGHTLY",                      // 23
      "04:30",                        // 24
      " 10 ",                         // 25
      " 5 ",                          // 26
      " 1 ",                          // 27
      " 1 ",                          // 28
      " 45 ",                         // 29
      " 0 ",                          // 30
      "0",                            // 31
      " 1 ",                          // 32
      " 0 ",                          // 33
      "C:\\BBS\\SECMSG\\",            // 34
      " 30 ",                         // 35
      "C:\\BBS\\NODE1\\HOLD\\",       // 36
      " 20 ",                         // 37
      " 25 ",                         // 38
      " 10 ",                         // 39
      " 1 ",                          // 40
      "0",                            // 41
      " .5 ",                         // 42
      "0",                            // 43
      " 1 ",                          // 44
      " 1 ",                          // 45
      " 0 ",                          // 46
      " ",                            // 47
      " 7 ",                          // 48
      "OLD49",                        // 49 discarded when read
      "Y",                            // 50
      " 15 ",                         // 51
      "-2 ",                          // 52
      " 1 ",                          // 53
      "C:\\BBS\\PRIVATE\\",           // 54
      " 1 ",                          // 55
      " 50 ",                         // 56
      " 1 ",                          // 57
      " 0 ",                          // 58
      " 4 ",                          // 59
      " 1 ",                          // 60
      " 30 ",                         // 61
      "08:00",                        // 62
      "22:00",                        // 63
      " 1            ",               // 64 padded to the print zone
      " 0 ",                          // 65
      "HELLO, CALLER",                // 66
      "\"QUOTED\" START",             // 67
      "  LEADING BLANKS",             // 68
      "\x82l\xe8ve",                  // 69 CP437 bytes
      "",                             // 70
      "F6",                           // 71
      "F7",                           // 72
      "",                             // 73
      "F9",                           // 74
      "F10",                          // 75
      " 1 ",                          // 76
      "C:\\BBS\\HOOK.BAT",            // 77
      "&H3F8",                        // 78 not yet what port 2 needs
      "&H4",                          // 79
      "C:\\BBS\\LMRATEXT",            // 80
      " 3 ",                          // 81
      " 70000 ",                      // 82
      " 100 ",                        // 83
      " 20 ",                         // 84
      " 110 ",                        // 85
      "C:\\BBS\\DISP\\BRDM",          // 86
      "C:\\BBS\\DISP\\CNFM",          // 87
      "C:\\BBS\\DISP\\XFRM",          // 88
      "C:\\BBS\\DISP\\SCRM",          // 89
      "C:\\BBS\\DISP\\LOGON",         // 90
      "C:\\BBS\\DISP\\NEWS",          // 91
      "C:\\BBS\\DISP\\WELCOME",       // 92
      "C:\\BBS\\DISP\\NEWUSER",       // 93
      "C:\\BBS\\DISP\\CLOSED",        // 94
      "C:\\BBS\\CALLER",              // 95
      "C:\\BBS\\DISP\\EXPWARN",       // 96
      "C:\\BBS\\DISP\\EXPIRED",       // 97
      "C:\\BBS\\DISP\\NEWASK",        // 98
      "C:\\BBS\\DISP\\LOGOFF",        // 99
      "C:\\BBS\\TODAY",               // 100
      "C:\\BBS\\DISP\\DLWARN",        // 101
      "C:\\BBS\\DISP\\ULWARN",        // 102
      "C:\\BBS\\DISP\\STATS",         // 103
      " 110 ",                        // 104
      " 110 ",                        // 105
      " 100 ",                        // 106
      " 110 ",                        // 107
      " 100 ",                        // 108
      " 10 ",                         // 109
      " 10 ",                         // 110
      " 10 ",                         // 111
      " 10 ",                         // 112
      " 10 ",                         // 113
      " 20 ",                         // 114
      " 10 ",                         // 115
      " 10 ",                         // 116
      " 20 ",                         // 117
      " 10 ",                         // 118
      " 10 ",                         // 119
      " 10 ",                         // 120
      " 120 ",                        // 121
      " 10 ",                         // 122
      " 10 ",                         // 123
      " 10 ",                         // 124
      " 10 ",                         // 125
      " 10 ",                         // 126
      " 10 ",                         // 127
      " 20 ",                         // 128
      " 10 ",                         // 129
      " 10 ",                         // 130
      " 10 ",                         // 131
      " 10 ",                         // 132
      " 1 ",                          // 133
      " 5 ",                          // 134
      "C:\\BBS\\INDEX\\",             // 135
      "C:\\BBS\\DISP\\CNFN",          // 136
      "C:\\BBS\\NODE1\\HELP\\",       // 137
      "C:\\BBS\\COSYSOP.BIT",         // 138
      " 1 ",                          // 139
      " 2 ",                          // 140
      "C:\\BBS\\PWRD",                // 141
      "C:\\BBS\\RATIO",               // 142
      "-1 ",                          // 143
  };
}

Settings LoadedFrom(std::string_view bytes, std::string_view startDir = "C:\\BBS") {
  Settings s;
  ReadSettingsText(bytes, s);
  ApplyDefaults(s, startDir);
  return s;
}

// --- Print forms -----------------------------------------------------------

struct IntPrintCase {
  int32_t value;
  // The form written to the file, with its sign column and trailing blank; shown is the same
  // number without either blank.
  const char* printed;
  const char* shown;
};

// The first column belongs to the sign, blank for zero and above and a minus below, and one blank
// follows the digits: 5 gives " 5 " and -3 gives "-3 ". The lowest 32-bit value is included
// because its magnitude, 2147483648, does not fit in an int32_t, so code that negates first would
// overflow.
TEST(PrintNumber, IntegersHaveSignBlankAndTrailingBlank) {
  const IntPrintCase cases[] = {
      {0, " 0 ", "0"},
      {5, " 5 ", "5"},
      {255, " 255 ", "255"},
      {-1, "-1 ", "-1"},
      {-3, "-3 ", "-3"},
      {-32768, "-32768 ", "-32768"},
      {70000, " 70000 ", "70000"},
      {std::numeric_limits<int32_t>::min(), "-2147483648 ", "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPrintNumber(c.value), c.printed) << c.value;
    EXPECT_EQ(FormatNumberText(c.value), c.shown) << c.value;
  }
}

struct SinglePrintCase {
  float value;
  const char* printed;
};

// The cases fix where plain digits give way to the E form. 16777216 needs all eight of its digits
// and stays plain, while 1e7 would be a 1 padded with seven zeros and becomes 1E+07. Below one,
// .0000001 still fits in seven places, but 1.5e-7 would need eight and becomes 1.5E-07. Negative
// zero loses its sign.
TEST(PrintNumber, SinglesUseShortestDigitsWithoutLeadingZero) {
  const SinglePrintCase cases[] = {
      {1.5f, " 1.5 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.1f, " .1 "},
      {99.99f, " 99.99 "},
      {12.f, " 12 "},
      {0.f, " 0 "},
      {-0.f, " 0 "},
      {1234567.f, " 1234567 "},
      {16777216.f, " 16777216 "},  // eight digits needed to read back the same
      {1e7f, " 1E+07 "},
      {1e-7f, " .0000001 "},
      {1e-8f, " 1E-08 "},
      {-1.5e-7f, "-1.5E-07 "},
      {3.4028235e38f, " 3.4028235E+38 "},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPrintNumber(c.value), c.printed) << c.value;
  EXPECT_EQ(FormatNumberText(0.5f), ".5");
  EXPECT_EQ(FormatNumberText(-2.25f), "-2.25");
}

// The argument type picks the form, so the literals here must stay without an f. A double marks
// its exponent with D instead of E, and a ten-digit whole number such as 1234567890 stays plain.
TEST(PrintNumber, DoublesUseSixteenDigitsAndD) {
  EXPECT_EQ(FormatPrintNumber(0.1), " .1 ");
  EXPECT_EQ(FormatPrintNumber(-2.5), "-2.5 ");
  EXPECT_EQ(FormatPrintNumber(1e20), " 1D+20 ");
  EXPECT_EQ(FormatNumberText(1234567890.0), "1234567890");
}

TEST(PrintNumber, SinglesReadBackAsTheSameValue) {
  // The list takes in the extremes of float: the largest value, the smallest normal one and, with
  // 1.0e-45f, a denormal. 16777217 has no float of its own and is already 16777216 when the test
  // starts. The comparison is exact, so one digit too few in the printed text would fail.
  const float values[] = {1.0f / 3.0f, 0.1f,     99.99f,        2.0f / 3.0f * 1e-20f,
                          123456.79f,  7.0e-10f, 3.4028235e38f, 1.17549435e-38f,
                          -42.125f,    0.3f,     16777217.0f,   1.0e-45f};
  for (float v : values) {
    EXPECT_EQ(SingleFromText(FormatPrintNumber(v)), v) << FormatPrintNumber(v);
  }
}

// --- Reading numbers and items ----------------------------------------------

TEST(NumberFromText, ReadsTheNumberAtTheStart) {
  // Leading blanks are skipped and reading stops at the first character that cannot continue the
  // number, so "12abc" gives 12. An exponent may be marked E or D, and one without digits is
  // ignored: "1E" is 1. A blank after the sign leaves no number, so "- 5" is 0, and a value too
  // large for a double gives 0 rather than infinity.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {" 5 ", 5},       {"-3 ", -3},     {".5", 0.5},      {"-.25", -0.25},   {"+7", 7},
      {"1E+07", 1e7},   {"2.5D-1", .25}, {"12abc", 12},    {"1E", 1},         {"3.", 3},
      {"", 0},          {"abc", 0},      {"-", 0},         {"- 5", 0},        {"1e999", 0},
      {"   42", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberFromText(c.text), c.value) << c.text;
}

TEST(ReadItemValue, EndsAtCommaOrClosingQuote) {
  // Blanks before the item are dropped, blanks after it are kept. A quote counts as opening only
  // when it is the first character after those blanks; commas are then part of the text, and
  // whatever follows the closing quote is dropped. Without a closing quote the item runs to the
  // end of the line.
  const struct {
    const char* line;
    const char* value;
  } cases[] = {
      {"abc", "abc"},
      {"   abc", "abc"},
      {"abc  ", "abc  "},
      {"a,b", "a"},
      {",b", ""},
      {"\"a, b\" rest", "a, b"},
      {"  \"unterminated, x", "unterminated, x"},
      {"\"\"", ""},
      {"", ""},
      {"    ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadItemValue(c.line), c.value) << c.line;
}

// --- Reading the file ---------------------------------------------------------

struct LineReadCase {
  int line;
  std::string text;
  std::string value;  // as ValueOfLine shows it
};

TEST(ReadSettingsText, EachLineKind) {
  const LineReadCase cases[] = {
      {4, " 0 ", "0"},
      {4, " 255 ", "255"},
      {4, "-1 ", "-1"},
      {4, "abc", "0"},
      {4, "40000", "0"},  // not a 16-bit integer
      {4, " 2.5 ", "2"},  // rounded, halves to even
      {4, " 2.6 ", "3"},
      {4, "7,8", "7"},
      {64, " 1            ", "1"},
      {143, "-1 ", "-1"},
      {42, " 1.5 ", "1.5"},
      {42, " .5 ", ".5"},
      {42, "x", "0"},
      {82, " 70000 ", "70000"},
      {82, "-2147483648 ", "-2147483648"},
      {1, "Joe's BBS, Inc.", "Joe's BBS, Inc."},  // read whole
      {1, "  \"Quoted\"  ", "  \"Quoted\"  "},
      {19, "  KEEP", "KEEP"},
      {77, "C:\\HOOK,EXTRA", "C:\\HOOK"},  // item: ends at the comma
      {77, "\"C:\\A,B\"", "C:\\A,B"},
      {9, "COM3", "3"},
  };
  for (const auto& c : cases) {
    Settings s;
    // Only the read runs here, so a 0 is what the text itself gave and no default has replaced it.
    ReadSettingsText(FileWithLine(c.line, c.text), s);
    EXPECT_EQ(ValueOfLine(s, c.line), c.value) << "line " << c.line << ": " << c.text;
  }
}

// The board's sequential reader would take "EXTRA" as line 78 and shift every
// later setting by one; here the rest of the line is dropped instead.
TEST(ReadSettingsText, CommaOnItemLineDoesNotShiftLaterLines) {
  std::vector<std::string> lines = RealisticFile();
  lines[76] = "C:\\HOOK.BAT,EXTRA";
  Settings s;
  ReadSettingsText(FileOf(lines), s);
  EXPECT_EQ(s.TransferHookFile, "C:\\HOOK.BAT");
  EXPECT_EQ(s.CommPortAddress, "&H3F8");
  EXPECT_EQ(s.CommPortIrq, "&H4");
  EXPECT_EQ(s.TextFile, "C:\\BBS\\LMRATEXT");
  // The value of the last line, 143: if anything between had shifted by one, it would not arrive
  // here.
  EXPECT_EQ(s.PreloadText, -1);
}

TEST(ReadSettingsText, ToleratesBareLfMissingLastEndAndEofMark) {
  // Each input holds the same three lines, so each must give the same result. Ctrl-Z is the old
  // DOS end-of-file mark; it must neither stick to the C before it nor count as text of a further
  // line.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"bare LF", "A\nB\nC"},
      {"mixed", "A\r\nB\nC\r\n"},
      {"Ctrl-Z after CR LF", "A\r\nB\r\nC\r\n\x1a"},
      {"Ctrl-Z after last line", "A\r\nB\r\nC\x1a"},
  };
  for (const auto& c : cases) {
    Settings s;
    ReadSettingsText(c.bytes, s);
    EXPECT_EQ(s.BbsName, "A") << c.name;
    EXPECT_EQ(s.SysopName, "B") << c.name;
    EXPECT_EQ(s.MainDir, "C") << c.name;
    EXPECT_EQ(s.NodeNumber, 0) << c.name;
  }
}

TEST(ReadSettingsText, Reserved49IsAlwaysDiscarded) {
  Settings s;
  // The field is filled beforehand to show that the read empties it, rather than merely leaving it
  // alone.
  s.Reserved49 = "stale";
  ReadSettingsText(FileWithLine(49, "SOMETHING"), s);
  EXPECT_EQ(s.Reserved49, "");
}

TEST(ReadSettingsText, FileCutShortAfterLine60LeavesTheRestToTheDefaults) {
  std::vector<std::string> lines = RealisticFile();
  lines.resize(60);
  // Values left from an earlier read must not survive.
  Settings s = LoadedFrom(FileOf(RealisticFile()));
  // Reads into a Settings that still holds a complete configuration. The missing lines must
  // therefore be reset and not just skipped, or the page times 08:00 and 22:00 and the answer ring
  // 2 of the first read would show up below instead of the defaults.
  ReadSettingsText(FileOf(lines), s);
  ApplyDefaults(s, "C:\\ELSEWHERE");

  EXPECT_EQ(s.BbsName, "Lumora Test Board, Inc.");
  EXPECT_EQ(s.NodeCount, 4);         // line 59
  EXPECT_EQ(s.AutoAnsiDetect, 1);    // line 60
  EXPECT_EQ(s.NewUserSubsDays, 0);   // line 61 onwards: empty or 0 ...
  EXPECT_EQ(s.ShiftFKey1, "");
  EXPECT_EQ(s.ArchiveMaxLines, 0);
  EXPECT_EQ(s.LevelKillMsg, 0);
  EXPECT_EQ(s.PreloadText, 0);
  EXPECT_EQ(s.CommPortAddress, "");
  EXPECT_EQ(s.PageStartTime, "00:00");  // ... then the defaults
  EXPECT_EQ(s.PageStopTime, "23:59");
  EXPECT_EQ(s.AnswerRing, 1);
  EXPECT_EQ(s.TextFile, "C:\\BBS\\LMRATEXT");
  EXPECT_EQ(s.UserIndexDir, "C:\\BBS\\");
  EXPECT_EQ(s.CoSysopFile, "C:\\BBS\\COSYSOP.BIT");
  EXPECT_EQ(s.HelpDir, "C:\\BBS\\NODE1\\HELP\\");

  const std::vector<std::string> written = SplitLines(WriteSettingsText(s));
  ASSERT_EQ(written.size(), 143u);
  EXPECT_EQ(written[60], " 0 ");
  EXPECT_EQ(written[62], "23:59");
}

TEST(ReadSettingsText, LinesAfterLine143AreIgnored) {
  std::vector<std::string> lines = RealisticFile();
  lines.push_back("EXTRA");
  Settings s;
  ReadSettingsText(FileOf(lines), s);
  EXPECT_EQ(s.PreloadText, -1);
  EXPECT_EQ(SplitLines(WriteSettingsText(s)).size(), 143u);
}

// --- Defaults -----------------------------------------------------------------

struct DefaultCase {
  int line;
  const char* value;
};

// Every value a first run (no file at all) gets.
TEST(ApplyDefaults, FirstRunFromAnEmptyFile) {
  const Settings s = LoadedFrom("", "C:\\BBS");
  const DefaultCase cases[] = {
      {3, "C:\\BBS"},
      {5, "C:\\BBS"},
      {6, "200"},
      {7, "255"},
      {9, "0"},
      {10, "ATE0Q0X1M1S0=0S7=45&C1&D2H0"},
      {11, "2400"},
      {12, "10"},
      {14, "45"},
      {15, "C:\\BBS\\WORK\\"},
      {17, "300"},
      {21, "500"},
      {34, "C:\\BBS\\SECMSG\\"},
      {36, "C:\\BBS\\HOLD\\"},
      {54, ""},
      {59, "1"},
      {62, "00:00"},
      {63, "23:59"},
      {80, "C:\\BBS\\LMRATEXT"},
      {135, "C:\\BBS\\"},
      {136, "C:\\BBS\\CONF"},
      {137, "C:\\BBS\\HELP\\"},
      {138, "C:\\BBS\\COSYSOP.BIT"},
      {140, "1"},
      {141, "C:\\BBS\\PWRD"},
      {142, "C:\\BBS\\RATIO"},
      // Settings without a default stay empty or 0.
      {1, ""},
      {4, "0"},
      {42, "0"},
      {82, "0"},
      {143, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOfLine(s, c.line), c.value) << "line " << c.line;
  EXPECT_EQ(s.ZipCommentsText, "N");
}

// A default only fills a value that was read empty or 0 (or out of range for
// the answer ring); each defaulted line is tried on its own within a full file.
TEST(ApplyDefaults, EachDefaultedValueOnItsOwn) {
  const struct {
    int line;
    const char* text;
    const char* value;
  } cases[] = {
      {3, "", "C:\\START"},  // MainDir from the start directory; paths built on
                             // it are read from the file and so are unchanged
      {5, "", "C:\\BBS"},
      {6, " 0 ", "200"},
      {7, " 0 ", "255"},
      {10, "", "ATE0Q0X1M1S0=0S7=45&C1&D2H0"},
      {11, "", "2400"},
      {12, " 0 ", "10"},
      {14, " 0 ", "45"},
      {15, "", "C:\\BBS\\NODE1\\WORK\\"},
      {17, " 0 ", "300"},
      {21, " 0 ", "500"},
      {34, "", "C:\\BBS\\SECMSG\\"},
      {36, "", "C:\\BBS\\NODE1\\HOLD\\"},
      {59, " 0 ", "1"},
      {62, "", "00:00"},
      {63, "", "23:59"},
      {80, "", "C:\\BBS\\LMRATEXT"},
      {80, "LMRATEXT.ALT", "C:\\BBS\\LMRATEXT"},  // a bare name
      {80, "D:\\TEXT\\LMRATEXT", "D:\\TEXT\\LMRATEXT"},
      {135, "", "C:\\BBS\\"},
      {136, "", "C:\\BBS\\CONF"},
      {137, "", "C:\\BBS\\NODE1\\HELP\\"},
      {138, "", "C:\\BBS\\COSYSOP.BIT"},
      {140, " 0 ", "1"},
      {140, " 11 ", "1"},
      {140, "-3 ", "1"},
      {140, " 10 ", "10"},
      {141, "", "C:\\BBS\\PWRD"},
      {142, "", "C:\\BBS\\RATIO"},
      {3, "c:\\bbs", "C:\\BBS"},                 // upper-cased
      {5, "c:\\bbs\\node1", "C:\\BBS\\NODE1"},
      {15, "c:\\bbs\\node1\\work\\", "C:\\BBS\\NODE1\\WORK\\"},
      {54, "c:\\bbs\\private\\", "C:\\BBS\\PRIVATE\\"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = RealisticFile();
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    const Settings s = LoadedFrom(FileOf(lines), "C:\\START");
    EXPECT_EQ(ValueOfLine(s, c.line), c.value) << "line " << c.line << ": " << c.text;
  }
}

TEST(ApplyDefaults, PathsFollowMainAndNodeHomeDirectories) {
  Settings s;
  // Five lines are enough: 3 and 5 give the two directories and everything else is derived. Both
  // are upper-cased before paths are built on them, so PwrdFile comes out as D:\BOARD\PWRD
  // although the file says d:\board.
  ReadSettingsText(FileOf({"", "", "d:\\board", "", "d:\\board\\node7"}), s);
  ApplyDefaults(s, "C:\\");
  EXPECT_EQ(s.MainDir, "D:\\BOARD");
  EXPECT_EQ(s.NodeHomeDir, "D:\\BOARD\\NODE7");
  EXPECT_EQ(s.PwrdFile, "D:\\BOARD\\PWRD");
  EXPECT_EQ(s.SecLevelDir, "D:\\BOARD\\SECMSG\\");
  EXPECT_EQ(s.WorkDir, "D:\\BOARD\\NODE7\\WORK\\");
  EXPECT_EQ(s.HelpDir, "D:\\BOARD\\NODE7\\HELP\\");
  EXPECT_EQ(s.HoldDir, "D:\\BOARD\\NODE7\\HOLD\\");
}

TEST(ApplyDefaults, PrivateDirectoryOnlyWithPrivateTransfers) {
  std::vector<std::string> lines = RealisticFile();
  lines[52] = " 0 ";
  Settings s = LoadedFrom(FileOf(lines));
  EXPECT_EQ(s.PrivateDir, "");
  EXPECT_EQ(SplitLines(WriteSettingsText(s))[53], "");
}

TEST(ApplyDefaults, ZipCommentsTwin) {
  const struct {
    const char* line20;
    const char* twin;
  } cases[] = {{" 1 ", "Y"}, {" 0 ", "N"}, {" 2 ", "N"}, {"-1 ", "N"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LoadedFrom(FileWithLine(20, c.line20)).ZipCommentsText, c.twin) << c.line20;
  }
}

// --- The comm port ------------------------------------------------------------

TEST(CommPort, ReadFromLastCharacterOfLine9) {
  // Nothing before the last character matters, so a bare "3" works like "COM3". The M of "COM" is
  // not a digit and gives port 0, as does an empty line.
  const struct {
    const char* line9;
    int port;
  } cases[] = {{"COM0", 0}, {"COM1", 1}, {"COM2", 2}, {"COM4", 4},
               {"", 0},     {"COM", 0},  {"3", 3}};
  for (const auto& c : cases) EXPECT_EQ(LoadedFrom(FileWithLine(9, c.line9)).CommPort, c.port) << c.line9;
}

TEST(CommPort, WritingFollowsThePortTable) {
  const struct {
    int port;
    const char* line9;
    const char* address;
    const char* irq;
  } cases[] = {
      {0, "COM0", "", ""},
      {1, "COM1", "&H3F8", "&H4"},
      {2, "COM2", "&H2F8", "&H3"},
      {3, "COM3", "&H3E8", "&H5"},  // as entered on the screen
      {4, "COM4", "&H3E8", "&H5"},
  };
  for (const auto& c : cases) {
    Settings s = LoadedFrom(FileOf(RealisticFile()));
    s.CommPort = c.port;
    // The same address and interrupt are entered for every port, so the results show who decides:
    // ports 0, 1 and 2 have them replaced from the table, 3 and 4 keep what was entered.
    s.CommPortAddress = "&H3E8";
    s.CommPortIrq = "&H5";
    const std::vector<std::string> lines = SplitLines(WriteSettingsText(s));
    ASSERT_EQ(lines.size(), 143u);
    EXPECT_EQ(lines[8], c.line9) << c.port;
    EXPECT_EQ(lines[77], c.address) << c.port;
    EXPECT_EQ(lines[78], c.irq) << c.port;
    // WriteSettingsText stores the replaced values in the Settings it was given, so memory and
    // file agree after a save.
    EXPECT_EQ(s.CommPortAddress, c.address) << "kept in memory too";
    EXPECT_EQ(s.CommPortIrq, c.irq);
  }
}

// --- Writing ------------------------------------------------------------------

TEST(WriteSettingsText, RoundTripChangesOnlyWhatIsDerived) {
  // The start directory must leave no trace in the result, as the file names its own main
  // directory.
  Settings s = LoadedFrom(FileOf(RealisticFile()), "C:\\ELSEWHERE");
  const std::string written = WriteSettingsText(s);

  // Starting from the input and patching single lines makes the comparison cover all 143: any
  // other difference, even a blank in a number, fails the test.
  std::vector<std::string> expected = RealisticFile();
  expected[9] = "ATE0Q0X1M1S0=0S7=45&C1&D2H0";  // empty line 10 gets its default
  expected[14] += "\\";                          // work directory ends in a backslash
  expected[48] = "";                             // line 49 is discarded
  expected[77] = "&H2F8";                        // port 2
  expected[78] = "&H3";
  EXPECT_EQ(written, FileOf(expected));
  EXPECT_EQ(s.WorkDir, "C:\\BBS\\NODE1\\WORK\\");

  // A second round changes nothing more.
  Settings again = LoadedFrom(written, "C:\\ELSEWHERE");
  EXPECT_EQ(WriteSettingsText(again), written);
}

// A main directory holding a comma (or a leading blank) passes it on to the
// defaults derived from it, which sit on item lines: they are written in
// double quotes, so that the next read takes them whole and a second round
// changes nothing.
TEST(WriteSettingsText, ItemTextsACommaOrLeadingBlankWouldCutAreQuoted) {
  Settings s = LoadedFrom("\n\n0y,", "C:\\BBS");
  ASSERT_EQ(s.MainDir, "0Y,");
  const std::string written = WriteSettingsText(s);
  const std::vector<std::string> lines = SplitLines(written);
  ASSERT_EQ(lines.size(), 143u);
  EXPECT_EQ(lines[2], "0Y,") << "a whole line needs no quotes";
  // Unquoted, this line would be read back as "0Y", because an item ends at its first comma.
  EXPECT_EQ(lines[79], "\"0Y,\\LMRATEXT\"");
  EXPECT_EQ(lines[134], "\"0Y,\\\"");
  EXPECT_EQ(lines[135], "\"0Y,\\CONF\"");
  EXPECT_EQ(lines[136], "\"0Y,\\HELP\\\"");
  EXPECT_EQ(lines[137], "\"0Y,\\COSYSOP.BIT\"");
  EXPECT_EQ(lines[140], "\"0Y,\\PWRD\"");
  EXPECT_EQ(lines[141], "\"0Y,\\RATIO\"");

  const Settings again = LoadedFrom(written, "C:\\BBS");
  EXPECT_EQ(again.UserIndexDir, "0Y,\\");
  EXPECT_EQ(again.ConfJoinMenuFile, "0Y,\\CONF");
  EXPECT_EQ(again.HelpDir, "0Y,\\HELP\\");
  EXPECT_EQ(again.CoSysopFile, "0Y,\\COSYSOP.BIT");
  EXPECT_EQ(again.PwrdFile, "0Y,\\PWRD");
  EXPECT_EQ(again.RatioFile, "0Y,\\RATIO");
  EXPECT_EQ(again.TextFile, "0Y,\\LMRATEXT");
  // The writer needs a Settings it may change, and again is const.
  Settings copy = again;
  EXPECT_EQ(WriteSettingsText(copy), written);

  struct Case {
    std::string value, line;
  };
  // A"B,C goes out bare although it holds a comma, because between quotes its own quote would end
  // the text after the A. An empty text gets no quotes either.
  for (const Case& c : {Case{" LEADING", "\" LEADING\""}, Case{"A\"B,C", "A\"B,C"}, Case{"PLAIN", "PLAIN"},
                        Case{"", ""}}) {
    Settings one = LoadedFrom("");
    one.TransferHookFile = c.value;  // line 77, an item line
    EXPECT_EQ(SplitLines(WriteSettingsText(one))[76], c.line) << c.value;
  }
}

TEST(WriteSettingsText, FixedAndPaddedLines) {
  Settings s = LoadedFrom("");
  s.AllowAliases = 1;
  s.UploadTimeCredit = 2.25f;
  s.ArchiveMaxLines = -100000;
  const std::vector<std::string> lines = SplitLines(WriteSettingsText(s));
  ASSERT_EQ(lines.size(), 143u);
  EXPECT_EQ(lines[30], "0");
  EXPECT_EQ(lines[40], "0");
  EXPECT_EQ(lines[42], "0");
  EXPECT_EQ(lines[45], " 0 ");
  EXPECT_EQ(lines[46], " ");
  EXPECT_EQ(lines[63], " 1            ");
  // The three characters of " 1 " are filled up with eleven blanks to the 14 of a print zone;
  // reading ignores the padding.
  EXPECT_EQ(lines[63].size(), 14u);
  EXPECT_EQ(lines[41], " 2.25 ");
  // A value outside the 16-bit range, so it also shows that this setting is written from a 32-bit
  // integer.
  EXPECT_EQ(lines[81], "-100000 ");
}

// --- The layout ---------------------------------------------------------------

TEST(SettingsLayout, LinesReadWholeAndNames) {
  // Whether a line is read whole decides if a comma or leading blank in it survives, so moving a
  // number in or out of this set changes how existing files are understood. All other lines must
  // be read as items.
  const std::set<int> readWhole = {1, 2, 3, 5, 9, 10, 11, 15, 23, 24, 34, 36,
                                   66, 67, 68, 69, 70, 71, 72, 73, 74, 75};
  std::set<std::string_view> names;
  for (const SettingsLine& line : SettingsLayout()) {
    EXPECT_EQ(line.readAs == ReadAs::Line, readWhole.count(line.number) == 1) << line.number;
    // Fixed lines have an empty name and are passed over; they would otherwise clash with each
    // other in the set.
    if (!line.name.empty()) {
      EXPECT_TRUE(names.insert(line.name).second) << line.name;
    }
  }
  EXPECT_EQ(names.size(), 138u);  // 143 lines less the five fixed ones
}

// Refused is what would read back differently: "A,B" would return as "A", and both " A" and "\"A"
// would lose their first character. A quote further in is no trouble, since only a leading one
// opens a quoted item.
TEST(FitsItemLine, RefusesWhatAnItemLineCannotHold) {
  EXPECT_TRUE(FitsItemLine("C:\\BBS\\HOOK.BAT"));
  EXPECT_TRUE(FitsItemLine(""));
  EXPECT_TRUE(FitsItemLine("A\"B"));
  EXPECT_FALSE(FitsItemLine("A,B"));
  EXPECT_FALSE(FitsItemLine(" A"));
  EXPECT_FALSE(FitsItemLine("\"A"));
}

}  // namespace
}  // namespace lumora
