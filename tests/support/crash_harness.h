#pragma once
// Crash testing through the file layer's fault seam: a job runs in a child
// process that stops (as a kill would) just before its Nth file operation,
// for N = 1, 2, ... until a run completes; after every stop the caller
// starts the program (or its recovery) again and checks the files.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/file_faults.h"

namespace lumora::testing {

// The files of one directory (not below it), by host name.
using DirectorySnapshot = std::map<std::string, std::string>;
DirectorySnapshot Snapshot(const std::filesystem::path& dir);
void Restore(const std::filesystem::path& dir, const DirectorySnapshot& snapshot);

// Where the named files of a snapshot stand against the state before the
// job and after it: "old", "new", or a description of what is mixed or
// missing. A file equal in both states counts as either.
std::string Compare(const DirectorySnapshot& now, const DirectorySnapshot& before, const DirectorySnapshot& after,
                    const std::vector<std::string>& files);

struct StoppingPointRun {
  int stoppingPoints = 0;  // stops before the run that completed
  int oldStates = 0;       // checks that found every file old
  int newStates = 0;       // ... every file new
  std::vector<std::string> faults;  // one line per failed check
};

// Runs `job` in a child once per stopping point. After a stop `restart`
// runs here (the program starting again); then the named files of `dir`
// must be all old or all new and `extraCheck` (when given) must return an
// empty string; then the directory is put back as it was before the job.
// The run that completes must leave every file new.
// With FaultAction::kFail the Nth operation fails instead (a full disk, an
// I/O error) and the job goes on as it would; the checks are the same.
StoppingPointRun RunAtEveryStoppingPoint(const std::filesystem::path& dir, const std::vector<std::string>& files,
                                         const std::function<void()>& job, const std::function<void()>& restart,
                                         const std::function<std::string()>& extraCheck = {},
                                         FaultAction action = FaultAction::kStop);

}  // namespace lumora::testing
