/*
 * Drives a job through every file operation at which it can be interrupted and judges what is left
 * on disk. A first undisturbed child run yields the finished state; each later run starts again
 * from the original files, is interrupted one operation further on, and is compared with both
 * states after the restart. Parent and child share only the directory and an exit code.
 */
#include "tests/support/crash_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/file_faults.h"

namespace lumora::testing {

DirectorySnapshot Snapshot(const std::filesystem::path& dir) {
  DirectorySnapshot files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

void Restore(const std::filesystem::path& dir, const DirectorySnapshot& snapshot) {
  // Files the run added go first; subdirectories are neither captured nor removed.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file() && !snapshot.contains(entry.path().filename().string())) {
      std::filesystem::remove(entry.path());
    }
  }
  for (const auto& [name, bytes] : snapshot) {
    // A fresh file each time: a hard link left from the run must not carry
    // the restored bytes into another name.
    std::filesystem::remove(dir / name);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

std::string Compare(const DirectorySnapshot& now, const DirectorySnapshot& before, const DirectorySnapshot& after,
                    const std::vector<std::string>& files) {
  // An absent file becomes nullopt, so a file missing both now and in a reference state matches
  // that state.
  const auto value = [](const DirectorySnapshot& s, const std::string& name) -> std::optional<std::string> {
    const auto it = s.find(name);
    return it == s.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  std::vector<std::string> oldOnly, newOnly, neither;
  for (const std::string& name : files) {
    const auto current = value(now, name);
    // A file that is the same before and after sets both flags and joins no list. With A changed
    // by the job and B untouched, A alone decides the result; if no listed file differs between
    // the states, the answer is "old".
    const bool isOld = current == value(before, name);
    const bool isNew = current == value(after, name);
    if (isOld && !isNew) oldOnly.push_back(name);
    if (isNew && !isOld) newOnly.push_back(name);
    if (!isOld && !isNew) neither.push_back(name + (current ? " (other bytes)" : " (missing)"));
  }
  if (!neither.empty()) return "neither old nor new: " + neither.front();
  if (!oldOnly.empty() && !newOnly.empty()) return "mixed: " + oldOnly.front() + " old, " + newOnly.front() + " new";
  return newOnly.empty() ? "old" : "new";
}

StoppingPointRun RunAtEveryStoppingPoint(const std::filesystem::path& dir, const std::vector<std::string>& files,
                                         const std::function<void()>& job, const std::function<void()>& restart,
                                         const std::function<std::string()>& extraCheck, FaultAction action) {
  StoppingPointRun run;
  const DirectorySnapshot before = Snapshot(dir);
  // The state a complete run leaves, for comparison.
  const auto runChild = [&](FileFaultPlan plan) {
    // The child works on a copy of this process's memory, so variables the job changes are not
    // changed here.
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetFileFaultPlan(plan);
      // Under kFail the job can return normally after the failure, so the operation count decides
      // the exit code: with 5 operations, a plan for the 5th reports a stop, while one for the 6th
      // reports 0.
      job();
      // A failure planned beyond the job's last operation never happened.
      ::_exit(plan.action == FaultAction::kFail && FileOperationsCounted() >= plan.at ? kFaultStopExitCode : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which counts as neither completion nor a planned stop.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  if (runChild({}) != 0) {
    run.faults.push_back("the job does not complete without a fault");
    return run;
  }
  const DirectorySnapshot after = Snapshot(dir);
  Restore(dir, before);

  // Without an upper bound, the loop relies on an exit code of 0 to end: a job of 3 operations
  // stops at 1, 2 and 3 and completes at 4.
  for (std::int64_t at = 1;; ++at) {
    const int code = runChild({action, at});
    if (code == 0) {
      const std::string state = Compare(Snapshot(dir), before, after, files);
      if (state != "new") run.faults.push_back("complete run: " + state);
      Restore(dir, before);
      break;
    }
    if (code != kFaultStopExitCode) {
      run.faults.push_back("stop " + std::to_string(at) + ": the child ended with " + std::to_string(code));
      break;
    }
    ++run.stoppingPoints;
    // Recovery must run before the snapshot, since its repairs are part of what is judged.
    restart();
    const std::string state = Compare(Snapshot(dir), before, after, files);
    if (state == "old") ++run.oldStates;
    else if (state == "new") ++run.newStates;
    else run.faults.push_back("stop " + std::to_string(at) + ": " + state);
    if (extraCheck) {
      if (const std::string fault = extraCheck(); !fault.empty()) {
        run.faults.push_back("stop " + std::to_string(at) + ": " + fault);
      }
    }
    Restore(dir, before);
  }
  return run;
}

}  // namespace lumora::testing
