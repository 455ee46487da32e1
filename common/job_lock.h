#pragma once
// The one lock of the user files. Every job that rewrites them (the index
// rebuild, the pack, the purge, the configuration utility's user-file
// update, the repairs of "lmrasm check --repair"), from a screen or from a
// script, holds an advisory lock on MainDir + "\lumora.lck" while it runs.
// A second job waits a moment for it, then says which program holds it and
// stops before touching anything.
#include <string>
#include <string_view>

#include "platform/file_lock.h"

namespace lumora {

class Dos;

inline constexpr std::string_view kUserFilesLockName = "lumora.lck";
// How long a job waits for the lock before it gives up.
inline constexpr int kUserFilesLockWaitMillis = 2000;

class UserFilesLock {
 public:
  // Takes the lock for `program` (its name goes into the lock file with
  // the process id). False when another job holds it or the lock file
  // cannot be made; Message() then says which.
  bool Acquire(Dos& dos, std::string_view mainDir, std::string_view program,
               int waitMillis = kUserFilesLockWaitMillis);
  void Release() { lock_.Release(); }
  bool Held() const { return lock_.Held(); }
  // One line for the screen or standard error, such as
  // "The user files are in use by lmrasm (pid 4711); try again when it has finished."
  const std::string& Message() const { return message_; }

 private:
  HostFileLock lock_;
  std::string message_;
};

// The DOS name of the lock file of a main directory.
std::string UserFilesLockName(std::string_view mainDir);

}  // namespace lumora
