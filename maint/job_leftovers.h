#pragma once
// What a job can leave behind beside the board's files when no job record
// speaks for it: the temporaries the pack, the purge, the user-file update
// and the index rebuild build their new files in, the links that keep the
// old files while the renames run, and the staging copy of a job record.
//
// A job that replaces more than one file writes a job record
// (LMINTENT.$$$) before it touches a live file, and the recovery finishes
// or undoes it by that record, removing these files as it goes. What is
// found without a record is left over from a crash before the record was
// written or from a job of one file: the live files are whole either way.
// The names come from the jobs' own file sets. This is the one place the
// board check learns the names from.
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Dos;

struct Leftover {
  std::string file;     // DOS name
  std::string what;     // what it is, for the problem line
  bool backup = false;  // a link to an old file: kept while the files are out of step
};

// The leftovers found for a board's main directory, co-sysop file and
// index prefix.
std::vector<Leftover> FindLeftovers(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                    std::string_view indexPrefix);

// The DOS names of the temporaries among the leftovers found (no links to
// old files): what the start of a program removes when no job runs.
std::vector<std::string> JobTemporaries(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                        std::string_view indexPrefix);

// Removes the leftovers. Links to old files are removed only when
// `filesInStep` says the live files agree with one another (then they are
// old copies nobody needs); otherwise they stay for the sysop to restore
// from. Returns the names removed.
std::vector<std::string> RemoveLeftovers(Dos& dos, const std::vector<Leftover>& leftovers, bool filesInStep);

}  // namespace lumora
