/*
 * One process-wide plan and counter decide whether a checked operation goes ahead, fails or ends
 * the process. Setting a plan restarts the count, which moves only while a plan is active.
 */
#include "common/file_faults.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace lumora {
namespace {

FileFaultPlan plan;
std::int64_t counted = 0;

}  // namespace

void SetFileFaultPlan(FileFaultPlan newPlan) {
  plan = newPlan;
  counted = 0;
}

void LoadFileFaultPlanFromEnvironment() {
  const char* text = std::getenv("LUMORA_FILE_FAULT");
  if (text == nullptr) return;
  const std::string value(text);
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) return;
  const std::string kind = value.substr(0, colon);
  char* end = nullptr;
  const long long at = std::strtoll(value.c_str() + colon + 1, &end, 10);
  // The number must fill the rest of the value: "fail:3x" stops at the x and sets no plan.
  if (end == nullptr || *end != '\0' || at <= 0) return;
  if (kind == "stop") SetFileFaultPlan({FaultAction::kStop, at});
  if (kind == "fail") SetFileFaultPlan({FaultAction::kFail, at});
}

std::int64_t FileOperationsCounted() { return counted; }

bool CheckFileFault(FileOperation) {
  if (plan.action == FaultAction::kNone) return true;
  // With at = 3, calls 1 and 2 pass, call 3 acts, and later calls pass again.
  if (++counted != plan.at) return true;
  if (plan.action == FaultAction::kStop) ::_exit(kFaultStopExitCode);
  errno = EIO;
  return false;
}

}  // namespace lumora
