#pragma once
// The log of lmrasm's jobs: one line per job (or per step of a job file)
// with its time, the job, its result and its figures, appended to a log
// file and, when asked, sent to syslog (ident "lmrasm", facility user):
//   2026-12-21T03:15:02+01:00 lmrasm[4711]: purge C:\BBS: ok: Purged USERS: 380 of 400 users kept, 20 removed
#include <string>
#include <string_view>

namespace lumora {

class JobLog {
 public:
  JobLog() = default;
  ~JobLog();
  JobLog(const JobLog&) = delete;
  JobLog& operator=(const JobLog&) = delete;

  // Opens `file` for appending (made readable by its owner and group
  // only; a symbolic link is refused) when not empty, and syslog when `syslog`. False, with the reason,
  // when the file cannot be opened.
  bool Open(const std::string& file, bool syslog, std::string* why);
  bool Active() const { return fd_ >= 0 || syslog_; }
  // `failed`: the line goes to syslog as an error, else as information.
  void Line(std::string_view text, bool failed);

 private:
  int fd_ = -1;
  bool syslog_ = false;
};

// "2026-12-21T03:15:02+01:00": ISO 8601, local time with its offset.
std::string IsoTimestamp();

}  // namespace lumora
