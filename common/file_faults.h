#pragma once
// A seam for crash testing in the file layer. Every operation that changes
// a file on disk (a write, a flush, a rename or hard link, a delete) passes
// through CheckFileFault() first. The seam is always compiled in and does
// nothing unless a plan is set, either by a test (SetFileFaultPlan) or by
// the environment variable LUMORA_FILE_FAULT when the program starts:
//
//   LUMORA_FILE_FAULT=stop:N   the process ends at once (as a kill would)
//                              just before the Nth operation
//   LUMORA_FILE_FAULT=fail:N   the Nth operation fails with an I/O error
//
// Operations are counted from 1 over the whole run.
#include <cstdint>
#include <string_view>

namespace lumora {

enum class FileOperation { kWrite, kFlush, kRename, kDelete };

enum class FaultAction {
  kNone,  // the plan is inert
  kStop,  // _exit at the chosen operation
  kFail,  // the chosen operation fails
};

struct FileFaultPlan {
  FaultAction action = FaultAction::kNone;
  std::int64_t at = 0;  // the operation number, from 1
};

// The exit code of a process stopped by the seam.
inline constexpr int kFaultStopExitCode = 86;

void SetFileFaultPlan(FileFaultPlan plan);
// Reads LUMORA_FILE_FAULT ("stop:N" or "fail:N"); anything else leaves the
// seam inert.
void LoadFileFaultPlanFromEnvironment();
// The number of file operations counted since the plan was set.
std::int64_t FileOperationsCounted();

// Counts the operation; false when it is to fail (errno is then EIO). Does
// not return when the plan stops the process here.
[[nodiscard]] bool CheckFileFault(FileOperation operation);

}  // namespace lumora
