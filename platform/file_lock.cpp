#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/drives.h"
#include "platform/raw_io.h"

namespace lumora {

HostFileLock& HostFileLock::operator=(HostFileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool HostFileLock::Acquire(const std::string& hostPath, std::string_view holder, int waitMillis,
                           std::string* heldBy, bool* busy) {
  Release();
  if (busy) *busy = false;
  NoteNameMade();
  int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file another account made (root's cron job on the board of its
  // own account) may be readable only: the lock works all the same, only
  // the holder text cannot be written.
  if (fd < 0 && errno == EACCES) fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (heldBy) *heldBy = std::strerror(errno);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      if (heldBy) *heldBy = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (busy) *busy = true;
      if (heldBy) {
        char text[256];
        heldBy->assign(text, ReadFullyAt(fd, 0, text, sizeof text - 1).done);
        while (!heldBy->empty() && (heldBy->back() == '\n' || heldBy->back() == '\r')) heldBy->pop_back();
      }
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string text = std::string(holder) + " " + std::to_string(::getpid()) + "\n";
  // The holder text is a courtesy for the next program; the lock is what counts.
  if (::ftruncate(fd, 0) == 0) {
    (void)WriteFullyAt(fd, 0, text.data(), text.size());
  }
  fd_ = fd;
  return true;
}

void HostFileLock::Release() {
  if (fd_ < 0) return;
  [[maybe_unused]] const int truncated = ::ftruncate(fd_, 0);
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace lumora
