#include "common/job_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/drives.h"
#include "platform/raw_io.h"

namespace lumora {

std::string IsoTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32], zone[8];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);
  const std::string z(zone);
  return std::string(text) + (z.size() == 5 ? z.substr(0, 3) + ":" + z.substr(3) : z);
}

JobLog::~JobLog() {
  if (fd_ >= 0) ::close(fd_);
  if (syslog_) ::closelog();
}

bool JobLog::Open(const std::string& file, bool syslog, std::string* why) {
  if (!file.empty()) {
    // Not through a symbolic link: a job run as root must not append to
    // whatever a link in a shared log directory points at.
    NoteNameMade();
    fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0640);
    if (fd_ < 0) {
      *why = "cannot open the log file " + file + ": " + std::strerror(errno);
      return false;
    }
  }
  if (syslog) {
    ::openlog("lmrasm", LOG_PID, LOG_USER);
    syslog_ = true;
  }
  return true;
}

void JobLog::Line(std::string_view text, bool failed) {
  // One line each, whatever the text holds.
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (fd_ >= 0) {
    const std::string entry = IsoTimestamp() + " lmrasm[" + std::to_string(::getpid()) + "]: " + line + "\n";
    // One write per line (O_APPEND), so that lines of two jobs do not
    // interleave; a full disk loses the line, not the job.
    WriteFully(fd_, entry.data(), entry.size());
  }
  if (syslog_) ::syslog(failed ? LOG_ERR : LOG_INFO, "%s", line.c_str());
}

}  // namespace lumora
