// The editor command line splitter: any line splits into words that hold
// no unquoted blank, and the first word ends where FirstWordEnd says.
#include "fuzz/fuzz_target.h"
#include "platform/command_line.h"

LUMORA_FUZZ_TARGET(command_line) {
  using namespace lumora;
  const std::string_view line = fuzz::AsText(data, size);
  const std::vector<std::string> words = SplitCommandLine(line);
  const std::size_t end = FirstWordEnd(line);
  FUZZ_CHECK(end <= line.size(), "");
  if (words.empty()) {
    FUZZ_CHECK(end == 0, "a line of blanks has no first word");
    return 0;
  }
  const std::vector<std::string> first = SplitCommandLine(line.substr(0, end));
  FUZZ_CHECK(!first.empty() && first[0] == words[0], "the first word is the text before FirstWordEnd");
  // A line without quotes splits exactly at its blanks.
  if (line.find('"') == std::string_view::npos) {
    for (const std::string& word : words) {
      FUZZ_CHECK(!word.empty() && word.find_first_of(" \t") == std::string::npos, word);
    }
  }
  return 0;
}
