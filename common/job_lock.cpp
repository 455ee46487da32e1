#include "common/job_lock.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/file_ownership.h"
#include "common/services.h"
#include "common/user_file_update.h"

namespace lumora {

std::string UserFilesLockName(std::string_view mainDir) {
  std::string name(mainDir);
  if (!name.empty() && name.back() != '\\' && name.back() != ':') name += '\\';
  return name + std::string(kUserFilesLockName);
}

bool UserFilesLock::Acquire(Dos& dos, std::string_view mainDir, std::string_view program, int waitMillis) {
  message_.clear();
  holder_.clear();
  busy_ = false;
  const std::string dosName = UserFilesLockName(mainDir);
  const std::optional<std::string> host = dos.GetDrives().ToHost(dosName);
  if (!host) {
    message_ = "Cannot make the lock file " + dosName + ": the drive is not ready.";
    return false;
  }
  std::string heldBy;
  bool busy = false;
  struct stat st {};
  const bool existed = ::lstat(host->c_str(), &st) == 0;
  if (lock_.Acquire(*host, program, waitMillis, &heldBy, &busy)) {
    // A lock file made now belongs to the board as USERS does, so that the
    // board's own account can take the lock after a job run as root.
    if (!existed) {
      std::string users(mainDir);
      if (!users.empty() && users.back() != '\\' && users.back() != ':') users += '\\';
      const std::optional<std::string> usersHost = dos.GetDrives().ToHost(users + "USERS");
      const std::optional<FileOwnership> like = usersHost ? OwnershipOf(*usersHost) : std::nullopt;
      if (like) {
        // Its owner must always be able to open it, whatever USERS's mode.
        FileOwnership own = FirstOwnershipLike(*like);
        own.mode |= 0600;
        (void)ApplyOwnership(*host, own);
      }
    }
    return true;
  }
  if (!busy) {
    message_ = "Cannot make the lock file " + dosName + ": " + heldBy + ".";
    return false;
  }
  // "lmrasm 4711" as the holder wrote it.
  std::string who = "another program";
  if (const std::size_t blank = heldBy.rfind(' '); blank != std::string::npos && blank > 0) {
    who = heldBy.substr(0, blank) + " (pid " + heldBy.substr(blank + 1) + ")";
  } else if (!heldBy.empty()) {
    who = heldBy;
  }
  busy_ = true;
  holder_ = who;
  message_ = "The user files are in use by " + who + "; try again when it has finished.";
  return false;
}

namespace {

// The temporaries of our own jobs that are there now.
std::vector<std::string> PresentTemporaries(Dos& dos, std::string_view mainDir, const std::vector<std::string>& more) {
  std::vector<std::string> names = {UsersTemporaryName(mainDir), ExtendedTemporaryName(mainDir)};
  names.insert(names.end(), more.begin(), more.end());
  std::vector<std::string> present;
  for (const std::string& name : names) {
    if (dos.FileExists(name) != 0 &&
        std::find(present.begin(), present.end(), name) == present.end()) {
      present.push_back(name);
    }
  }
  dos.ClearError();
  return present;
}

std::string LastPart(const std::string& dosName) {
  const std::size_t slash = dosName.find_last_of("\\:/");
  return slash == std::string::npos ? dosName : dosName.substr(slash + 1);
}

}  // namespace

std::vector<std::string> RemoveJobTemporaries(Dos& dos, std::string_view mainDir,
                                              const std::vector<std::string>& more) {
  std::vector<std::string> removed;
  for (const std::string& name : PresentTemporaries(dos, mainDir, more)) {
    dos.KillFile(name);
    if (!dos.DosError()) removed.push_back(name);
    dos.ClearError();
  }
  return removed;
}

RecoveryReport RecoverUnlessBusy(Dos& dos, std::string_view mainDir, std::string_view program,
                                 const std::vector<std::string>& temporaries) {
  // Most starts find nothing: no lock file is made for them.
  const bool record = JobRecordPresent(dos, mainDir);
  if (!record && PresentTemporaries(dos, mainDir, temporaries).empty()) return {};
  UserFilesLock lock;
  if (!lock.Acquire(dos, mainDir, program, /*waitMillis=*/0) && lock.Busy()) {
    RecoveryReport report;
    report.outcome = RecoveryOutcome::kInProgress;
    const std::optional<InterruptedJob> job = FindInterruptedJob(dos, mainDir);
    report.job = job ? job->job : std::string();
    report.message = (report.job.empty() || report.job == "unknown" ? std::string("A job") : "A " + report.job) +
                     " is running in " + lock.Holder() + "; its " + (record ? "job record was" : "files were") +
                     " left alone.";
    return report;
  }
  // Without a lock file nobody else can hold the lock either: the
  // recovery goes ahead as it would under it.
  return RecoverUnderLock(dos, mainDir, temporaries);
}

RecoveryReport RecoverUnderLock(Dos& dos, std::string_view mainDir, const std::vector<std::string>& temporaries) {
  RecoveryReport report = JobRecordPresent(dos, mainDir) ? RecoverInterruptedJob(dos, mainDir) : RecoveryReport{};
  dos.ClearError();
  // A record the recovery could not complete still speaks for its files.
  if (report.outcome == RecoveryOutcome::kFailed) return report;
  const std::vector<std::string> removed = RemoveJobTemporaries(dos, mainDir, temporaries);
  if (removed.empty()) return report;
  std::string names;
  for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + LastPart(name);
  if (report.outcome == RecoveryOutcome::kNothing) {
    report.outcome = RecoveryOutcome::kTidied;
    report.message = "Left over from an interrupted job and removed: " + names + ".";
  } else {
    report.message += " Removed: " + names + ".";
  }
  return report;
}

}  // namespace lumora
