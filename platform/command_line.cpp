/*
 * Splits a command line into words and finds the program that a word names on the host. Splitting
 * and measuring the first word share one scanner, so they agree on where a word ends. The search
 * takes one of three routes by the form of the word and returns the path with the kind of place it
 * came from.
 */
#include "platform/command_line.h"

#include "platform/drives.h"
#include "platform/process.h"

namespace lumora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Scans one word from i (at a non-blank) and returns its text; i ends just
// after it.
std::string ScanWord(std::string_view line, std::size_t& i) {
  // A quote only switches the state, so a"b c"d becomes the single word ab cd.
  std::string word;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      word += line[i];
    }
  }
  return word;
}

// Without a separator the first two characters are taken as drive and colon, so the path must be
// at least that long. "C:\BIN\ED" gives "C:\BIN" and "ED". Both results are views into `dosPath`.
std::string_view DirectoryPart(std::string_view dosPath, std::string_view* name) {
  const std::size_t sep = dosPath.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    *name = dosPath.substr(sep + 1);
    // "\ED" keeps its root.
    return dosPath.substr(0, sep == 0 || (sep == 2 && dosPath[1] == ':') ? sep + 1 : sep);
  }
  // "C:ED": the current directory of drive C:.
  *name = dosPath.substr(2);
  return dosPath.substr(0, 2);
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    // A word of just "" is stored as an empty string; its quotes still move `i` on.
    words.push_back(ScanWord(line, i));
  }
  return words;
}

std::size_t FirstWordEnd(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size()) return 0;
  // Leading blanks count too: two blanks followed by "a b" in quotes end at 7.
  ScanWord(line, i);
  return i;
}

std::optional<LocatedProgram> LocateProgram(const Drives& drives, std::string_view word) {
  if (word.empty()) return std::nullopt;
  // Tested before the "/" route, so a drive path written with slashes is still a DOS path.
  if (LooksLikeDosPath(word)) {
    std::string_view name;
    const std::string_view dir = DirectoryPart(word, &name);
    const std::optional<std::string> hostDir = drives.ToHost(dir);
    // A path ending in a separator has no name, and there is no falling back to the search.
    if (!hostDir || name.empty()) return std::nullopt;
    if (auto found = FindProgramIn(name, *hostDir)) {
      return LocatedProgram{*found, ProgramPlace::kDosDirectory};
    }
    return std::nullopt;
  }
  if (word.find('/') != std::string_view::npos) {
    if (auto found = FindProgram(word, {})) return LocatedProgram{*found, ProgramPlace::kHostPath};
    return std::nullopt;
  }
  // Without a current host directory only this step is skipped.
  if (const std::optional<std::string> current = drives.CurrentHostDir()) {
    if (auto found = FindProgramIn(word, *current)) {
      return LocatedProgram{*found, ProgramPlace::kDosDirectory};
    }
  }
  if (auto found = FindProgram(word, {})) return LocatedProgram{*found, ProgramPlace::kSearched};
  return std::nullopt;
}

}  // namespace lumora
