#pragma once
// A program run as a script runs it, for the end-to-end tests: in its own
// process, with the environment given, standard input from /dev/null,
// standard output through a pipe and standard error to a file (so neither
// is a terminal).
#include <filesystem>
#include <string>
#include <vector>

namespace lumora::testing {

struct ProcessOutcome {
  int code = -1;  // the exit code; -1 when it did not start or was killed
  std::string out, err;
};

// argv[0] is a host path. Standard error goes to `errFile`, read back
// into err.
ProcessOutcome RunProcess(std::vector<std::string> argv, std::vector<std::string> env,
                          const std::filesystem::path& dir, const std::filesystem::path& errFile);

}  // namespace lumora::testing
