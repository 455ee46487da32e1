#pragma once
// An advisory lock on a host file (flock), held for as long as the object
// lives. The holder writes its program name and process id into the file,
// so that a program that finds the lock taken can say who holds it.
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class HostFileLock {
 public:
  HostFileLock() = default;
  ~HostFileLock() { Release(); }
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;
  HostFileLock(HostFileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HostFileLock& operator=(HostFileLock&& other) noexcept;

  // Takes the lock on hostPath (created when missing), trying again every
  // 100 ms for up to waitMillis. On success the file holds
  // "<holder> <pid>\n". On failure *heldBy receives what the file says
  // about the holder (empty when it says nothing) or, when the file cannot
  // be opened at all, the reason; *busy tells the two apart.
  bool Acquire(const std::string& hostPath, std::string_view holder, int waitMillis,
               std::string* heldBy, bool* busy);
  bool Held() const { return fd_ >= 0; }
  // Empties the holder text and lets the lock go (the file stays, so that
  // a waiting program keeps the same file to lock).
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace lumora
