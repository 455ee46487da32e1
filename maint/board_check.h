#pragma once
// "lmrasm check": whether a board's files are in step with one another.
//   - USERS, the co-sysop bitmap and lmextusr hold one record per user, and
//     lmextusr's records are as wide as LMCONF.@@@'s conference count needs;
//   - every index entry names a record that holds its name, and every named
//     user is in the index file of the name's letter;
//   - LMCONF.@@@ has the 500-byte header and whole records, at most 1024;
//   - the directories the settings name, and each conference's message base,
//     its index and its upload directories, exist;
//   - no job record of an interrupted job is left (LMINTENT.$$$), and
//     nothing else is left over from one.
// One problem per line, naming the file. The repair mends what is safe to
// mend: it finishes or undoes an interrupted job by its record (the
// recovery both programs run at start), then rebuilds the index, widens
// lmextusr, lengthens a short co-sysop file and removes the leftovers.
// While another job holds the lock of the user files, its record and its
// temporaries are its own: the check says "job in progress" instead.
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Dos;
struct BoardSettings;

struct BoardProblem {
  std::string file;
  std::string problem;
  // What the repair would do about it; empty: nothing (the sysop must).
  enum class Mend { kNone, kIndex, kWidenExtended, kExtendCoSysop, kLeftover, kRecover } mend = Mend::kNone;
  // What kind of problem it is, for programs: "index-missing",
  // "users-partial-record" ... (the list in lmrasm(1)); it stays the same
  // when the wording of the text changes.
  std::string code;
};

struct BoardCheck {
  std::vector<BoardProblem> problems;
  // Set by the check for the repair: the conference count lmextusr's
  // records are wide enough for, when it is narrower than needed.
  int extendedConfCount = -1;
  bool userFilesInStep = true;
};

// `busyWith`: who holds the lock of the user files, such as
// "lmrasm (pid 4711)", when another job does; empty otherwise.
BoardCheck CheckBoard(Dos& dos, const BoardSettings& board, std::string_view busyWith = {});

// Mends what `check` found that can be mended; returns one line per thing
// done (a recovery that fails is a line too). The caller holds the lock of
// the user files.
std::vector<std::string> RepairBoard(Dos& dos, const BoardSettings& board, const BoardCheck& check);

// The version of the JSON below; it grows when a key changes meaning or
// goes away (new keys may come without it).
inline constexpr int kCheckJsonVersion = 1;

// The result as JSON: {"version":1, "home":..., "clean":..., "problems":
// [{"code":..., "file":..., "problem":..., "repairable":...}],
// "repaired":[...]}, on one line.
std::string CheckJson(const BoardSettings& board, const BoardCheck& check, const std::vector<std::string>& repaired);

}  // namespace lumora
