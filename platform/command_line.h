#pragma once
// The editor command lines of LMRASM.CFG: how a line splits into words and
// how its first word, the program, is found. The configuration utility
// starts the editors this way and the maintenance utility checks the lines
// it stores the same way, so a line that passes the check is one that runs.
//
// A line is split into words, with no shell involved:
//   - words are separated by blanks (spaces or tabs);
//   - a double quote starts or ends a quoted stretch within a word, in which
//     blanks belong to the word; the quotes themselves are dropped, "" is an
//     empty word and a quote left open runs to the end of the line;
//   - every other character, the backslash included, stands for itself.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Drives;

// The words of a command line (rules above).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Where the first word of the line ends: the index just after its last
// character as written (quotes included); 0 for a line of blanks.
std::size_t FirstWordEnd(std::string_view line);

// Where a program was found.
enum class ProgramPlace {
  kDosDirectory,  // a DOS path in its directory, or a bare name in the current directory
  kHostPath,      // a host path ("/usr/bin/vi", "./ed"), taken as it is
  kSearched,      // a bare name found beside the running program or on PATH
};

struct LocatedProgram {
  std::string hostPath;
  ProgramPlace place = ProgramPlace::kSearched;
};

// The program a command line's first word names. A word that reads as a DOS
// path (drive and colon, or a backslash) is looked for in its directory
// only; a word with "/" is a host path; a bare name is looked for in the
// current directory, then beside this program and on PATH. Names match as
// DOS names do: any case, with or without .EXE/.COM; only executable files
// count.
std::optional<LocatedProgram> LocateProgram(const Drives& drives, std::string_view word);

}  // namespace lumora
