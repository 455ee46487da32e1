#include "platform/raw_io.h"

#include <unistd.h>

#include <cerrno>

namespace lumora {
namespace {

// The one loop: `step` moves at most `left` bytes starting `done` bytes in
// and returns what the system call returned. An end of file ends a read;
// for a write it is a full disk.
template <typename Step>
Transfer Continue(std::size_t size, bool writing, Step step) {
  Transfer t;
  while (t.done < size) {
    const ssize_t n = step(t.done, size - t.done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      t.error = errno;
      break;
    }
    if (n == 0) {
      if (writing) t.error = ENOSPC;
      break;
    }
    t.done += static_cast<std::size_t>(n);
  }
  return t;
}

}  // namespace

Transfer ReadFully(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  return Continue(size, false, [&](std::size_t done, std::size_t left) { return ::read(fd, bytes + done, left); });
}

Transfer ReadFullyAt(int fd, std::int64_t offset, void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  return Continue(size, false, [&](std::size_t done, std::size_t left) {
    return ::pread(fd, bytes + done, left, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
  });
}

Transfer WriteFully(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return Continue(size, true, [&](std::size_t done, std::size_t left) { return ::write(fd, bytes + done, left); });
}

Transfer WriteFullyAt(int fd, std::int64_t offset, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return Continue(size, true, [&](std::size_t done, std::size_t left) {
    return ::pwrite(fd, bytes + done, left, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
  });
}

}  // namespace lumora
