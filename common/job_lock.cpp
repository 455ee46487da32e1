#include "common/job_lock.h"

#include <sys/stat.h>

#include "common/file_ownership.h"
#include "common/services.h"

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
      if (like) (void)ApplyOwnership(*host, FirstOwnershipLike(*like));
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

RecoveryReport RecoverUnlessBusy(Dos& dos, std::string_view mainDir, std::string_view program) {
  // Most starts find nothing: no lock file is made for them.
  if (!JobRecordPresent(dos, mainDir)) return {};
  UserFilesLock lock;
  if (!lock.Acquire(dos, mainDir, program, /*waitMillis=*/0) && lock.Busy()) {
    RecoveryReport report;
    report.outcome = RecoveryOutcome::kInProgress;
    const std::optional<InterruptedJob> job = FindInterruptedJob(dos, mainDir);
    report.job = job ? job->job : std::string();
    report.message = (report.job.empty() || report.job == "unknown" ? std::string("A job") : "A " + report.job) +
                     " is running in " + lock.Holder() + "; its job record was left alone.";
    return report;
  }
  // Without a lock file nobody else can hold the lock either: the
  // recovery goes ahead as it would under it.
  return RecoverInterruptedJob(dos, mainDir);
}

}  // namespace lumora
