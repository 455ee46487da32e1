#pragma once
// Pieces the benchmarks share: copying a file with the real cp (the yardstick
// the file rewrites are measured against) and durations in seconds.
#include <spawn.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::bench {

// Runs cp from to, waiting for it; throws when it cannot be run or fails.
inline void RunCp(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::string source = from.string(), target = to.string();
  std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>(source.c_str()),
                             const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cp cannot be started");
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
}

// A new empty directory under the system's temporary directory.
inline std::filesystem::path MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

inline double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace lumora::bench
