// Tests of the help compiler (the lumora_helpc library and the helpc program) and
// of the help files built for the configuration utility.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tools/help_compiler.h"

namespace {

namespace fs = std::filesystem;
using lumora::help::CompiledHelp;
using lumora::help::CompileHelpSource;
using lumora::help::HelpWindow;

// Checks the help compiler at three levels: CompileHelpSource called directly, the helpc program
// run through the shell, and the help files already built in LUMORA_BIN_DIR. Compiled help is two
// flat byte arrays, a text of 60-byte records and an index of three bytes per topic, and the
// helpers below decode both with numbers counted from 1. The program tests each work in a
// directory of their own and compare what helpc writes with a direct compile. The tests of built
// files need the help targets built first, and they compile the sources again to find files that
// are out of date.
struct IndexEntry {
  int first = 0;
  int count = 0;
  bool operator==(const IndexEntry&) const = default;
};

// Topic 2 starts at byte 3. The first record number is stored low byte first and the line count
// follows, so the bytes A3 01 16 (hex) decode to record 419 and 22 lines. The bounds-checked at()
// throws for a topic past the end of the index, which fails the test instead of reading stray
// memory.
IndexEntry EntryAt(const std::vector<std::uint8_t>& index, int topic) {
  std::size_t at = static_cast<std::size_t>(topic - 1) * 3;
  return IndexEntry{index.at(at) | (index.at(at + 1) << 8), index.at(at + 2)};
}

// Record 3 covers bytes 120 to 179. The range is not checked here, so callers first make sure that
// the text holds the whole record.
std::string TextRecord(const std::vector<std::uint8_t>& text, int record) {
  std::size_t at = static_cast<std::size_t>(record - 1) * 60;
  return std::string(text.begin() + static_cast<std::ptrdiff_t>(at),
                     text.begin() + static_cast<std::ptrdiff_t>(at + 60));
}

// The line may have at most 60 characters: the subtraction is unsigned, and a longer line would
// ask for an enormous string.
std::string Padded(const std::string& line) { return line + std::string(60 - line.size(), ' '); }

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string out;
  for (int i = 1; i <= count; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, which the tests of built files look for before they decode anything.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// ---------------------------------------------------------------------------
// Compiling

TEST(HelpCompiler, CompilesTopicsSharedTextsAndTheDefaultIntoIndexAndText) {
  const std::string source =
      "# a comment line\n"
      "@default\n"
      "General\n"
      "Body of the default\n"
      "\n"
      "@topic 2 4\n"
      "Two and four\n"
      "line a   \n"
      "\n"
      "line c\n"
      "\n"
      "\n"
      "@topic 1\n"
      "One\n"
      "\\#starts with a hash\n"
      "\\@starts with an at\n";
  // The source covers the layout rules together: a comment takes no record, a blank line inside a
  // body is kept, blank lines at the end of a topic are dropped, and a backslash before # or @
  // makes it ordinary text and is itself removed.
  CompiledHelp help = CompileHelpSource(source, "small.txt");
  ASSERT_TRUE(help.ok()) << help.errors.front().ToString();

  // Records in source order: default (2), topic 2/4 (4), topic 1 (3).
  ASSERT_EQ(help.text.size(), 9u * 60u);
  const std::vector<std::string> expected = {"General",      "Body of the default", "Two and four",
                                             "line a",       "",                    "line c",
                                             "One",          "#starts with a hash", "@starts with an at"};
  // Record numbers start at 1 and the vector at 0, hence i + 1.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(TextRecord(help.text, static_cast<int>(i + 1)), Padded(expected[i])) << "record " << i + 1;
  }

  // Index up to the highest topic number; the unused number 3 points at the default.
  ASSERT_EQ(help.index.size(), 4u * 3u);
  // Topic 1 comes last in the source, so its text starts after the 2 default records and the 4
  // shared ones, at record 7. Topics 2 and 4 name the same four records, which are stored once.
  EXPECT_EQ(EntryAt(help.index, 1), (IndexEntry{7, 3}));
  EXPECT_EQ(EntryAt(help.index, 2), (IndexEntry{3, 4}));
  EXPECT_EQ(EntryAt(help.index, 3), (IndexEntry{1, 2}));
  EXPECT_EQ(EntryAt(help.index, 4), (IndexEntry{3, 4}));
}

TEST(HelpCompiler, FirstLineNumberIsLittleEndianBeyond255Records) {
  std::string source;
  // Each topic takes 22 records, a heading and 21 body lines. Twenty of them make 440, more than
  // one byte can count, so the high byte of the later entries must be used.
  for (int topic = 1; topic <= 20; ++topic) source += "@topic " + std::to_string(topic) + "\nHeading\n" + Lines(21);
  CompiledHelp help = CompileHelpSource(source, "big.txt");
  ASSERT_TRUE(help.ok());
  ASSERT_EQ(help.text.size(), 20u * 22u * 60u);
  // Topic 20 starts at record 19 * 22 + 1 = 419 = 0x01A3.
  EXPECT_EQ(help.index[19 * 3], 0xA3);
  EXPECT_EQ(help.index[19 * 3 + 1], 0x01);
  EXPECT_EQ(help.index[19 * 3 + 2], 22);
}

// 21 body lines: 10 on the first page and 11 on the second, on rows 8-18,
// above the page prompt on row 19.
TEST(HelpCompiler, LimitsThatAreJustAcceptedAndCarriageReturnsAreIgnored) {
  // The heading fills a record to its last column, so the text record must equal it without
  // padding.
  const std::string longest(60, 'x');
  std::string source = "@topic 1\n" + longest + "\n" + Lines(21);
  CompiledHelp lf = CompileHelpSource(source, "edge.txt");
  ASSERT_TRUE(lf.ok());
  EXPECT_EQ(EntryAt(lf.index, 1), (IndexEntry{1, 22}));
  EXPECT_EQ(TextRecord(lf.text, 1), longest);

  std::string crlf;
  // Puts a carriage return before each newline. If the compiler kept it, the 60-character heading
  // would be 61 long and be refused, so equal output proves that it is dropped before lines are
  // measured.
  for (char c : source) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  CompiledHelp fromCrlf = CompileHelpSource(crlf, "edge.txt");
  ASSERT_TRUE(fromCrlf.ok());
  EXPECT_EQ(fromCrlf.text, lf.text);
  EXPECT_EQ(fromCrlf.index, lf.index);
}

TEST(HelpCompiler, PageBreakFillsTheFirstPageToTenLines) {
  CompiledHelp help = CompileHelpSource("@topic 1\nHeading\none\ntwo\nthree\n@page\nfour\nfive\n", "page.txt");
  ASSERT_TRUE(help.ok());
  ASSERT_EQ(EntryAt(help.index, 1), (IndexEntry{1, 13}));  // heading, 10 lines on page 1, 2 on page 2
  EXPECT_EQ(TextRecord(help.text, 4), Padded("three"));
  // The three lines before the break are records 2 to 4. Seven blank records, 5 to 11, complete
  // the ten of the first page, so "four" opens the second page at record 12.
  for (int record = 5; record <= 11; ++record) EXPECT_EQ(TextRecord(help.text, record), Padded(""));
  EXPECT_EQ(TextRecord(help.text, 12), Padded("four"));
  EXPECT_EQ(TextRecord(help.text, 13), Padded("five"));
}

// Named topics give the same files as unnamed ones, and each name becomes
// one constant with its number and heading, shared numbers included.
TEST(HelpCompiler, NamedTopicsBecomeConstantsAndLeaveTheFilesAlone) {
  // The numbers are given as 4 then 2, so the header below also shows that constants keep the
  // order of the directive and are not sorted. Topic 5 has no name in either source and yields no
  // constant.
  const std::string plain = "@default\nGeneral\n@topic 4 2\nTwo Numbers\nbody\n@topic 5\nFive\n";
  const std::string named = "@default\nGeneral\n@topic 4=Fourth 2=Second\nTwo Numbers\nbody\n@topic 5\nFive\n";
  CompiledHelp without = CompileHelpSource(plain, "plain.txt");
  CompiledHelp with = CompileHelpSource(named, "named.txt");
  ASSERT_TRUE(with.ok());
  EXPECT_EQ(with.text, without.text);
  EXPECT_EQ(with.index, without.index);
  EXPECT_EQ(lumora::help::TopicNamesHeader(with, "lumora::demo_topic", "named.txt"),
            "#pragma once\n"
            "// Generated by helpc from named.txt: the help topics the code names, each as \"@topic N=Name\" there.\n"
            "namespace lumora::demo_topic {\n\n"
            "inline constexpr int kFourth = 4;  // Two Numbers\n"
            "inline constexpr int kSecond = 2;  // Two Numbers\n"
            "\n}  // namespace lumora::demo_topic\n");
}

// One source that must be refused. The name becomes the last part of the gtest test name, so it
// has to be unique and made of letters, digits or underscores.
struct RefusalCase {
  const char* name;
  std::string source;
  int line;             // line of the expected diagnostic
  const char* message;  // part of its message
};

// gtest finds this through the argument's namespace and prints the short name in failure messages
// instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class HelpCompilerRefuses : public ::testing::TestWithParam<RefusalCase> {};

// One error anywhere must empty both outputs, even if other topics in the source were good.
// DuplicateTopic, for instance, has a complete topic 3 before the fault.
TEST_P(HelpCompilerRefuses, WithFileAndLineAndNoOutput) {
  const RefusalCase& c = GetParam();
  CompiledHelp help = CompileHelpSource(c.source, "bad.txt");
  ASSERT_FALSE(help.ok());
  EXPECT_TRUE(help.index.empty());
  EXPECT_TRUE(help.text.empty());
  const std::string prefix = "bad.txt:" + std::to_string(c.line) + ": ";
  bool found = std::any_of(help.errors.begin(), help.errors.end(), [&](const lumora::help::Diagnostic& d) {
    std::string text = d.ToString();
    return text.rfind(prefix, 0) == 0 && text.find(c.message) != std::string::npos;
  });
  std::string all;
  for (const auto& d : help.errors) all += d.ToString() + "\n";
  EXPECT_TRUE(found) << "expected " << prefix << "..." << c.message << "\ngot:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpCompilerRefuses,
    ::testing::Values(
        RefusalCase{"LineOf61Characters", "@topic 1\nHeading\n" + std::string(61, 'x') + "\n", 3,
                    "61 characters long"},
        RefusalCase{"HeadingOf61Characters", "@topic 1\n" + std::string(61, 'h') + "\nbody\n", 2,
                    "61 characters long"},
        // The 22nd body line would be the 12th of the second page, on row 19
        // where the page prompt is written.
        RefusalCase{"SecondPageReachesThePromptRow", "@topic 1\nHeading\n" + Lines(22), 24,
                    "topic 1 has 12 lines on its second help page; the page prompt on row 19 leaves room for 11"},
        RefusalCase{"TooLongAfterPageBreak", "@topic 1\nHeading\none\n@page\n" + Lines(15), 16,
                    "has 15 lines on its second help page"},
        RefusalCase{"DuplicateTopic", "@topic 3\nThree\n@topic 5 3\nAgain\n", 3,
                    "topic 3 is already defined at line 1"},
        RefusalCase{"DuplicateOnOneLine", "@topic 7 7\nSeven\n", 1, "topic 7 is already defined at line 1"},
        RefusalCase{"TopicZero", "@topic 0\nZero\n", 1, "out of range 1-32767"},
        RefusalCase{"TopicAboveInt16", "@topic 1\nOne\n@topic 32768\nBig\n", 3, "out of range 1-32767"},
        RefusalCase{"NegativeTopic", "@topic -4\nMinus\n", 1, "out of range"},
        RefusalCase{"HugeTopic", "@topic 123456789012345678901234567890\nHuge\n", 1, "out of range"},
        RefusalCase{"NotANumber", "@topic 12a\nHeading\n", 1, "'12a' is not a topic number"},
        RefusalCase{"TopicWithoutNumber", "@topic\nHeading\n", 1, "needs at least one topic number"},
        RefusalCase{"NonAsciiInBody", "@topic 1\nHeading\ncaf\xc3\xa9\n", 3, "non-ASCII byte 0xC3 in column 4"},
        RefusalCase{"NonAsciiInComment", "# \xe9\n@topic 1\nHeading\n", 1, "non-ASCII byte 0xE9"},
        RefusalCase{"TabCharacter", "@topic 1\nHeading\n\tindented\n", 3, "control character 0x09"},
        RefusalCase{"TextOutsideTopic", "stray text\n@topic 1\nHeading\n", 1, "text outside a topic"},
        RefusalCase{"TopicWithoutHeading", "@topic 1\n@topic 2\nTwo\n", 1, "topic 1 has no heading"},
        RefusalCase{"BlankHeading", "@topic 1\n\nbody\n", 2, "must be the topic's heading"},
        RefusalCase{"GapWithoutDefault", "@topic 1\nOne\n@topic 3\nThree\n", 4, "add a @default topic"},
        RefusalCase{"SecondDefault", "@default\nA\n@default\nB\n@topic 1\nOne\n", 3,
                    "default topic is already defined at line 1"},
        RefusalCase{"UnknownDirective", "@topics 1\nHeading\n", 1, "unknown directive '@topics'"},
        RefusalCase{"FirstPageTooLong", "@topic 1\nHeading\n" + Lines(11) + "@page\nmore\n", 14,
                    "first page has 11 body lines"},
        RefusalCase{"SecondPageBreak", "@topic 1\nHeading\none\n@page\ntwo\n@page\nthree\n", 6,
                    "already has its page break at line 4"},
        RefusalCase{"PageBreakOutsideTopic", "@page\n@topic 1\nHeading\n", 1, "@page belongs in the body"},
        RefusalCase{"NoTopics", "# only a comment\n", 1, "no help topics defined"},
        RefusalCase{"NameTwice", "@topic 1=One\nOne\n@topic 2=One\nTwo\n", 3,
                    "the name One is already given at line 1"},
        RefusalCase{"NameNotAnIdentifier", "@topic 1=9lives\nOne\n", 1, "'9lives' is not a topic name"},
        RefusalCase{"EmptyName", "@topic 1=\nOne\n", 1, "'' is not a topic name"},
        RefusalCase{"NameOnABadNumber", "@topic x=Name\nOne\n", 1, "'x' is not a topic number"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// The one-page window (no page prompts) shows rows 8-21: 14 body lines.
TEST(HelpCompiler, OnePageWindowTakesFourteenLinesAndNoPageBreak) {
  // The heading is not a body line, so 14 body lines give an entry of 15 records.
  CompiledHelp fits = CompileHelpSource("@topic 1\nHeading\n" + Lines(14), "one.txt", HelpWindow::kOnePage);
  ASSERT_TRUE(fits.ok()) << fits.errors.front().ToString();
  EXPECT_EQ(EntryAt(fits.index, 1), (IndexEntry{1, 15}));

  struct Case {
    std::string source;
    std::string expected;
  };
  const Case cases[] = {
      {"@topic 1\nHeading\n" + Lines(15), "one.txt:17: topic 1 has 15 body lines; the one-page help window shows 14"},
      {"@topic 1\nHeading\none\n@page\ntwo\n", "one.txt:4: the one-page help window has no second page"},
  };
  for (const Case& c : cases) {
    CompiledHelp help = CompileHelpSource(c.source, "one.txt", HelpWindow::kOnePage);
    ASSERT_FALSE(help.ok()) << c.expected;
    // Here the expected text must open the first diagnostic; the refusal cases above accept it at
    // any place in the list.
    EXPECT_EQ(help.errors.front().ToString().rfind(c.expected, 0), 0u) << help.errors.front().ToString();
    EXPECT_TRUE(help.text.empty());
  }
  // The same topic of 15 lines is two pages in the other window.
  EXPECT_TRUE(CompileHelpSource("@topic 1\nHeading\n" + Lines(15), "two.txt").ok());
}

// ---------------------------------------------------------------------------
// The helpc program

class HelpcProgram : public ::testing::Test {
 protected:
  // The process number and the test name keep tests that run at the same time out of each other's
  // files. Removing the directory first clears what an interrupted run with the same number may
  // have left, so checks that a file does not exist start from nothing.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("helpc_test_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs helpc on the source text; gives its exit status, stderr in errors_.
  int Run(const std::string& source, const std::string& options = "") {
    WriteText(dir_ / "src.txt", source);
    // Changing into the directory first lets helpc receive bare file names, so its messages start
    // with "src.txt:" and not with a path that differs from run to run. The options go before the
    // three file names.
    std::string command = "cd '" + dir_.string() + "' && '" + std::string(LUMORA_BIN_DIR) + "/helpc' " +
                          options + " src.txt out.hlp out.ndx 2> err.txt";
    int status = std::system(command.c_str());
    errors_ = ReadText(dir_ / "err.txt");
    // std::system returns a wait status, not the exit code, so it has to be decoded. The -1 lies
    // outside the range 0 to 255 of real exit codes and marks an end that was not a normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  std::string errors_;
};

TEST_F(HelpcProgram, WritesTheCompiledFiles) {
  const std::string source = "@default\nGeneral\nhelp\n@topic 3\nThree\nbody\n";
  ASSERT_EQ(Run(source), 0) << errors_;
  // The direct compile serves as the reference, so this test checks what the program does with the
  // result; the layout itself is covered by the tests above.
  CompiledHelp expected = CompileHelpSource(source, "src.txt");
  EXPECT_EQ(ReadBytes(dir_ / "out.hlp"), expected.text);
  EXPECT_EQ(ReadBytes(dir_ / "out.ndx"), expected.index);
  // After a successful run no .tmp name may remain beside the two outputs.
  EXPECT_FALSE(fs::exists(dir_ / "out.hlp.tmp"));
  EXPECT_FALSE(fs::exists(dir_ / "out.ndx.tmp"));
}

TEST_F(HelpcProgram, RefusesWithFileLineOnStderrAndLeavesOutputsAlone) {
  // No output appears where there was none ...
  EXPECT_NE(Run("@topic 1\nHeading\n" + std::string(61, 'x') + "\n"), 0);
  EXPECT_NE(errors_.find("src.txt:3: line is 61 characters long"), std::string::npos) << errors_;
  EXPECT_FALSE(fs::exists(dir_ / "out.hlp"));
  EXPECT_FALSE(fs::exists(dir_ / "out.ndx"));

  // ... and files of an earlier run stay as they were.
  WriteText(dir_ / "out.hlp", "old text");
  WriteText(dir_ / "out.ndx", "old index");
  // The fault is on the third source line, after a complete first topic, so a program that wrote
  // while it read would already have damaged the old files.
  EXPECT_NE(Run("@topic 2\nTwo\n@topic 2\nAgain\n"), 0);
  EXPECT_NE(errors_.find("src.txt:3: topic 2 is already defined at line 1"), std::string::npos) << errors_;
  EXPECT_EQ(ReadText(dir_ / "out.hlp"), "old text");
  EXPECT_EQ(ReadText(dir_ / "out.ndx"), "old index");
}

TEST_F(HelpcProgram, NamesOptionWritesTheHeaderAndKeepsAnUnchangedOne) {
  const std::string source = "@topic 1=First\nOne\n";
  ASSERT_EQ(Run(source, "--names topics.h lumora::t"), 0) << errors_;
  const std::string header = ReadText(dir_ / "topics.h");
  EXPECT_NE(header.find("namespace lumora::t {"), std::string::npos) << header;
  EXPECT_NE(header.find("inline constexpr int kFirst = 1;  // One"), std::string::npos) << header;
  EXPECT_TRUE(fs::exists(dir_ / "out.hlp"));
  // The same names again: the header is not rewritten, so nothing that
  // includes it is built again.
  const auto written = fs::last_write_time(dir_ / "topics.h");
  // Sets the time back an hour, because a second run follows at once and a rewrite could otherwise
  // get the same timestamp and go unseen.
  fs::last_write_time(dir_ / "topics.h", written - std::chrono::hours(1));
  // The added body line changes the help text but no name, number or heading, so the header would
  // come out the same.
  ASSERT_EQ(Run(source + "body\n", "--names topics.h lumora::t"), 0) << errors_;
  EXPECT_EQ(fs::last_write_time(dir_ / "topics.h"), written - std::chrono::hours(1));
}

TEST_F(HelpcProgram, OnePageOptionChecksTheTopicsAgainstTheOnePageWindow) {
  const std::string source = "@topic 1\nHeading\n" + Lines(15);
  // The source must pass without the option first: 15 body lines fit as 10 and 5 on two pages. The
  // refusal that follows is then due to --one-page and nothing else.
  ASSERT_EQ(Run(source), 0) << errors_;
  EXPECT_NE(Run(source, "--one-page"), 0);
  EXPECT_NE(errors_.find("src.txt:17: topic 1 has 15 body lines"), std::string::npos) << errors_;
}

TEST_F(HelpcProgram, MissingSourceAndWrongUsageFail) {
  // This command does not go through Run, which would create the source. It uses full paths for
  // that reason and discards stderr, as the exit status and the absent output are what is checked.
  std::string command = "'" + std::string(LUMORA_BIN_DIR) + "/helpc' '" + (dir_ / "none.txt").string() + "' '" +
                        (dir_ / "a.hlp").string() + "' '" + (dir_ / "a.ndx").string() + "' 2>/dev/null";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  EXPECT_FALSE(fs::exists(dir_ / "a.hlp"));

  // One argument where the program needs a source and two outputs.
  status = std::system(("'" + std::string(LUMORA_BIN_DIR) + "/helpc' only-one 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

// ---------------------------------------------------------------------------
// The configuration utility's help files as built

// Every help topic number the configuration utility sets for a field.
const std::vector<int> kConfigurationTopics = {
    // Conference chooser; refused display-file base name.
    93, 188,
    // [B] General Information #1.
    1, 2, 5, 10, 11, 13, 14, 179, 17, 18, 21, 32, 35, 40, 42, 67, 62, 63,
    // [D] Modem / Node / Subscription.
    6, 28, 7, 8, 185, 12, 15, 55, 22, 61, 23, 24, 25, 26, 27, 59, 33, 30,
    // [E] File Locations (1).
    3, 20, 29, 34, 36, 68, 54, 69, 180, 182, 186, 187,
    // [C] General Information #2.
    189, 44, 45, 50, 53, 57, 58, 184, 60, 64, 65, 73, 178,
    // [G] User Security Levels, left column then right column.
    56, 149, 150, 37, 151, 39, 152, 153, 154, 106, 155, 156, 157, 158, 159, 160, 161, 162, 163,
    164, 165, 166, 167, 52, 168, 51, 38, 169, 170, 171, 172, 173, 174, 175, 124, 176, 177, 9,
    // [H] Function keys.
    66,
    // Conference screen (the twelve path and file fields are also the copy topics).
    96, 101, 97, 99, 100, 87, 85, 86, 121, 119, 120, 125, 126, 127, 128, 72, 102, 105, 122, 103, 104, 98, 148,
    // [F] File Locations (2).
    130, 131, 181, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 183,
    // List editors: bulletins, download paths, doors, directories.
    129, 123, 114, 107, 108, 109, 110, 111, 112, 113, 115, 116, 117, 118};

// Loads the built index and text once for each test. A failed ASSERT in SetUp makes gtest skip the
// test body, so the tests can decode entries without asking again whether the files were found.
class ConfigurationHelpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    index_ = ReadBytes(fs::path(LUMORA_BIN_DIR) / "lmcfg.ndx");
    text_ = ReadBytes(fs::path(LUMORA_BIN_DIR) / "lmcfg.hlp");
    ASSERT_FALSE(index_.empty()) << "lmcfg.ndx missing: build the lmcfg_help target";
    ASSERT_FALSE(text_.empty()) << "lmcfg.hlp missing: build the lmcfg_help target";
  }
  // The division drops a remainder, so a damaged file would seem to end at its last whole entry.
  // The first test therefore checks both sizes before it uses the counts.
  int TopicCount() const { return static_cast<int>(index_.size() / 3); }
  int RecordCount() const { return static_cast<int>(text_.size() / 60); }

  std::vector<std::uint8_t> index_;
  std::vector<std::uint8_t> text_;
};

// At most 22 records: the heading and 21 body lines, 11 of them on the
// second page above its prompt.
TEST_F(ConfigurationHelpFiles, EveryEntryPointsInsideTheTextWithAtMost22Lines) {
  ASSERT_EQ(index_.size() % 3, 0u);
  ASSERT_EQ(text_.size() % 60, 0u);
  for (int topic = 1; topic <= TopicCount(); ++topic) {
    IndexEntry entry = EntryAt(index_, topic);
    EXPECT_GE(entry.first, 1) << "topic " << topic;
    // Two records are the least a useful topic can have, a heading and one body line.
    EXPECT_GE(entry.count, 2) << "topic " << topic << " has no body";
    EXPECT_LE(entry.count, 22) << "topic " << topic;
    // An entry of first record 7 and count 3 ends at record 9, hence the - 1.
    EXPECT_LE(entry.first + entry.count - 1, RecordCount()) << "topic " << topic;
    // The EXPECT checks above do not stop the loop, so the range is tested again before
    // TextRecord, which would read outside the text for a bad record number.
    if (entry.first >= 1 && entry.first <= RecordCount()) {
      EXPECT_NE(TextRecord(text_, entry.first), Padded("")) << "topic " << topic << " has a blank heading";
    }
  }
  // Printable ASCII runs from 0x20 to 0x7E. ASSERT stops at the first bad byte, where EXPECT could
  // report thousands from one broken file.
  for (std::uint8_t byte : text_) ASSERT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte);
}

TEST_F(ConfigurationHelpFiles, EveryConfigurationTopicHasItsOwnText) {
  std::set<int> used(kConfigurationTopics.begin(), kConfigurationTopics.end());
  // The set drops duplicates, so a smaller size means that a number was entered twice in the list.
  ASSERT_EQ(used.size(), kConfigurationTopics.size()) << "a topic number is listed twice";
  // The set is sorted and its last element is the highest listed number, 189. With at least that
  // many entries in the index, each lookup of a listed topic stays inside it.
  ASSERT_GE(TopicCount(), *used.rbegin());

  // Finds the lowest number that is not in the list. 1, 2 and 3 are listed, so the search ends at
  // 4, whose entry stands for the general help in the comparisons that follow.
  int unused = 1;
  while (used.count(unused) != 0) ++unused;
  const IndexEntry general = EntryAt(index_, unused);

  for (int topic : kConfigurationTopics) {
    // Entries are compared, not texts: a number without a topic of its own gets the position and
    // count of the default, as the first compiler test shows for topic 3.
    EXPECT_NE(EntryAt(index_, topic), general) << "topic " << topic << " shows only the general help";
  }
  // Numbers the program never uses all share the general topic.
  for (int topic = 1; topic <= TopicCount(); ++topic) {
    // This also catches a topic that was added to the source without its number being added to the
    // list above.
    if (used.count(topic) == 0) {
      EXPECT_EQ(EntryAt(index_, topic), general) << "stray topic " << topic;
    }
  }
}

// A failure here means that the built files do not belong to the present source, or that the
// compiler now gives other bytes for it. The other tests of this fixture judge the built files, so
// this one links their results to the source text.
TEST_F(ConfigurationHelpFiles, MatchTheirSource) {
  std::string source = ReadText(fs::path(LUMORA_SOURCE_DIR) / "help" / "lmcfg.txt");
  CompiledHelp compiled = CompileHelpSource(source, "lmcfg.txt");
  ASSERT_TRUE(compiled.ok()) << compiled.errors.front().ToString();
  EXPECT_EQ(compiled.index, index_);
  EXPECT_EQ(compiled.text, text_);
}

// The maintenance utility's help window has one page: 14 body lines.
TEST(MaintenanceHelpFiles, EveryTopicFitsTheOnePageWindowAndMatchesItsSource) {
  const std::vector<std::uint8_t> index = ReadBytes(fs::path(LUMORA_BIN_DIR) / "lmrasm.ndx");
  const std::vector<std::uint8_t> text = ReadBytes(fs::path(LUMORA_BIN_DIR) / "lmrasm.hlp");
  ASSERT_FALSE(index.empty()) << "lmrasm.ndx missing: build the lmrasm_help target";
  // The loop takes the number of topics from the index itself, so topics added later are checked
  // without a change here.
  for (int topic = 1; topic <= static_cast<int>(index.size() / 3); ++topic) {
    EXPECT_LE(EntryAt(index, topic).count, 15) << "topic " << topic;
  }
  std::string source = ReadText(fs::path(LUMORA_SOURCE_DIR) / "help" / "lmrasm.txt");
  CompiledHelp compiled = CompileHelpSource(source, "lmrasm.txt", HelpWindow::kOnePage);
  ASSERT_TRUE(compiled.ok()) << compiled.errors.front().ToString();
  EXPECT_EQ(compiled.index, index);
  EXPECT_EQ(compiled.text, text);
}

}  // namespace
