#pragma once
// Runs a built program in a process of its own, as a script or cron would:
// its arguments, a working directory, LUMORA_DRIVES, and optionally another
// account (for the tests that run as root on a board owned by another one).
// Standard input is /dev/null; standard output and error are collected.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace lumora::testing {

struct ProgramOutcome {
  int code = -1;  // the exit code; -1 when it did not end normally
  std::string out, err;
};

struct ProgramAccount {
  uid_t uid = 0;
  gid_t gid = 0;
};

// `program`: a built program's name (looked for in the build's bin
// directory) or an absolute path. `drives`: the LUMORA_DRIVES value.
ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& drives, const std::string& workingDir,
                          std::optional<ProgramAccount> account = std::nullopt);

// The account "nobody" and its group, when the system has them.
std::optional<ProgramAccount> NobodyAccount();

}  // namespace lumora::testing
