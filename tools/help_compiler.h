#pragma once
// Help compiler: turns a readable help source into the two files the help
// viewer reads.
//
//   index (.ndx): 3-byte records, record n (from 1) describes topic n:
//                 int16 little-endian number (from 1) of the topic's first
//                 text record, then one unsigned byte: the number of records
//                 of the topic, heading included.
//   text  (.hlp): 60-byte records, blank-padded, one line each; a topic is
//                 its heading record followed by its body records.
//
// Source format (plain ASCII, one help line per source line):
//
//   # comment            a line starting with '#' is ignored
//   @topic 12            starts topic 12; "@topic 12 13 14" gives three
//                        topic numbers the same text
//   @topic 12=Name       the same, and names topic 12 for the program's code:
//                        helpc --names writes a header of constants (kName =
//                        12), so a topic number is written only here
//   @default             starts the general topic that every topic number
//                        without text of its own (up to the highest one
//                        defined) points to
//   Heading line         the first line after @topic/@default
//   body lines ...       up to the next directive or the end of the file
//   @page                inside a topic: the lines after it start the
//                        second help page (the first page is filled up with
//                        blank lines to the 10 lines the viewer shows there)
//
// Trailing blanks of a line and blank lines at the end of a topic are
// dropped; blank lines between the heading and the next line of text are
// kept. A body line that has to start with '#' or '@' is written with a
// backslash in front ("\#", "\@"); the backslash is dropped.
//
// The help window shows the body from row 8. In the window of two pages a
// topic of up to 13 body lines is one page (rows 8-20); a longer one shows 10
// lines on its first page and the rest on its second, and both pages carry a
// prompt on row 19, so the second page holds 11 lines (rows 8-18). The
// one-page window (helpc --one-page) has no prompts and shows rows 8-21, 14
// lines.
//
// The compiler refuses, with a "file:line: message" diagnostic each: a line
// longer than 60 characters, a topic whose lines do not fit its window (a
// second page that would reach the prompt row, or more lines than the
// one-page window shows), a topic number defined twice, a topic number out
// of 1-32767, bytes that are not printable ASCII, text outside a topic, a
// topic without heading, a topic name that is not a letter followed by
// letters and digits or that is given twice, unused topic numbers without a
// @default topic, and a @page outside a topic body, after more than 10 body lines, twice in one
// topic or in a help file for the one-page window.
// Nothing is produced when any diagnostic was given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::help {

inline constexpr std::size_t kLineWidth = 60;        // bytes per text record
inline constexpr std::size_t kIndexRecordSize = 3;   // bytes per index record
inline constexpr std::size_t kFirstPageLines = 10;   // body lines on page 1 of two
inline constexpr std::size_t kSecondPageLines = 11;  // rows 8-18, above the prompt row
inline constexpr std::size_t kMaxBodyLines = kFirstPageLines + kSecondPageLines;
inline constexpr std::size_t kOnePageWindowLines = 14;  // rows 8-21 without prompts
inline constexpr int kMaxTopicNumber = 32767;        // the viewer's topic is an int16
inline constexpr std::size_t kMaxTextRecords = 32767;  // first line is an int16

// The help window the topics are shown in.
enum class HelpWindow {
  kTwoPages,  // pages with prompts, as the configuration utility shows help
  kOnePage,   // a single page without prompts, as the maintenance utility does
};

struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;

  std::string ToString() const { return file + ":" + std::to_string(line) + ": " + message; }
};

// A topic number the source names ("@topic 12=Name"), for the code that
// shows it.
struct NamedTopic {
  std::string name;
  int number = 0;
  std::size_t topic = 0;  // which topic of the source, in order
  std::string heading;    // its heading line
};

struct CompiledHelp {
  std::vector<std::uint8_t> index;  // contents of the .ndx file
  std::vector<std::uint8_t> text;   // contents of the .hlp file
  std::vector<NamedTopic> names;    // in source order
  std::vector<Diagnostic> errors;   // empty when the compile succeeded

  bool ok() const { return errors.empty(); }
};

// Compiles a help source for the window. `fileName` is only used in the
// diagnostics.
CompiledHelp CompileHelpSource(std::string_view source, const std::string& fileName,
                               HelpWindow window = HelpWindow::kTwoPages);

// The C++ header of the named topics of a compiled source: one constant
// kName = N per name, in namespace `nameSpace`.
std::string TopicNamesHeader(const CompiledHelp& help, std::string_view nameSpace, std::string_view sourceName);

}  // namespace lumora::help
