#pragma once
// What an interrupted job leaves behind beside the user files: the
// temporaries the pack, the purge and the user-file update build their new
// files in, the backups the rewrite keeps only until its swap has
// succeeded, and the copy temporary of a backup.
//
// Every live file is replaced by renaming a complete new file over it, so
// a live file is never half-written; what can be out of step after an
// interruption is the set of files (checked by their record counts), and
// what is left over is these files. This is the one place the board check
// learns about interrupted jobs from.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Dos;

struct Leftover {
  std::string file;     // DOS name
  std::string what;     // what it is, for the problem line
  bool backup = false;  // the only copy of an old file when the swap was cut short
};

// The leftovers found for a board's main directory and co-sysop file.
std::vector<Leftover> FindLeftovers(Dos& dos, std::string_view mainDir, std::string_view coSysopFile);

// A pack or purge stopped in the middle of its renames: every new file was
// complete before the first rename, some live files are already the new
// ones (their record counts are those of users.tmp) and USERS is still
// the old one. Finishing renames the remaining new files over their live
// ones, USERS last, as the job itself would have.
struct InterruptedSwap {
  bool found = false;
  std::int64_t oldUsers = 0;  // records in the live USERS
  std::int64_t newUsers = 0;  // records in users.tmp
};
InterruptedSwap FindInterruptedSwap(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                    int confCount);
// The names replaced, in order; empty when a rename failed (the rest is
// left as it was).
std::vector<std::string> FinishInterruptedSwap(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                               int confCount);

// Removes the leftovers. Backups are removed only when `filesInStep` says
// the live files agree with one another (then they are old copies nobody
// needs); otherwise they stay for the sysop to restore from. Returns the
// names removed.
std::vector<std::string> RemoveLeftovers(Dos& dos, const std::vector<Leftover>& leftovers, bool filesInStep);

}  // namespace lumora
