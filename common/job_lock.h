#pragma once
// The one lock of the user files. Every job that rewrites them (the index
// rebuild, the pack, the purge, the configuration utility's user-file
// update, the repairs of "lmrasm check --repair"), from a screen or from a
// script, holds an advisory lock on MainDir + "\lumora.lck" while it runs.
// A second job waits a moment for it, then says which program holds it and
// stops before touching anything.
#include <string>
#include <string_view>
#include <vector>

#include "common/file_transaction.h"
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
  // True when the lock failed because another job holds it (not because
  // the lock file cannot be made); Holder() then names it, such as
  // "lmrasm (pid 4711)".
  bool Busy() const { return busy_; }
  const std::string& Holder() const { return holder_; }

 private:
  HostFileLock lock_;
  std::string message_;
  std::string holder_;
  bool busy_ = false;
};

// The DOS name of the lock file of a main directory.
std::string UserFilesLockName(std::string_view mainDir);

// Under the lock of the user files, with no job record left: deletes the
// temporaries our own jobs build their new files in that a killed job
// left (the user-file update's users.$$$ and lmextusr.$$$ always, and the
// DOS names in `more`, which the caller knows of). Only temporaries: a
// link to an old file may be the only copy of it and is the board
// check's to judge. Returns the DOS names removed.
std::vector<std::string> RemoveJobTemporaries(Dos& dos, std::string_view mainDir,
                                              const std::vector<std::string>& more = {});

// The recovery for a caller that holds the lock of the user files: a job
// record is finished or undone (RecoverInterruptedJob), then, unless that
// failed, the left-over temporaries are removed; the report says what
// was done (kTidied: only temporaries were removed).
RecoveryReport RecoverUnderLock(Dos& dos, std::string_view mainDir, const std::vector<std::string>& temporaries = {});

// The recovery at the start of a program (`program`: its name for the
// lock file): a job record is acted on, and left-over temporaries (as
// RemoveJobTemporaries) are removed, only under the lock of the user
// files, taken without waiting. While another job holds the lock the
// record and the temporaries are that job's own, not leftovers: they are
// left alone and the report (kInProgress) says which program runs it.
RecoveryReport RecoverUnlessBusy(Dos& dos, std::string_view mainDir, std::string_view program,
                                 const std::vector<std::string>& temporaries = {});

}  // namespace lumora
