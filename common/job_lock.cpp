#include "common/job_lock.h"

#include "common/services.h"

namespace lumora {

std::string UserFilesLockName(std::string_view mainDir) {
  std::string name(mainDir);
  if (!name.empty() && name.back() != '\\' && name.back() != ':') name += '\\';
  return name + std::string(kUserFilesLockName);
}

bool UserFilesLock::Acquire(Dos& dos, std::string_view mainDir, std::string_view program, int waitMillis) {
  message_.clear();
  const std::string dosName = UserFilesLockName(mainDir);
  const std::optional<std::string> host = dos.GetDrives().ToHost(dosName);
  if (!host) {
    message_ = "Cannot make the lock file " + dosName + ": the drive is not ready.";
    return false;
  }
  std::string heldBy;
  bool busy = false;
  if (lock_.Acquire(*host, program, waitMillis, &heldBy, &busy)) return true;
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
  message_ = "The user files are in use by " + who + "; try again when it has finished.";
  return false;
}

}  // namespace lumora
