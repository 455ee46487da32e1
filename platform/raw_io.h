#pragma once
// Whole transfers on a file descriptor. A call that a signal interrupts is
// made again and a short transfer is continued, so callers see one result
// for the whole area. Only read, write, pread and pwrite are called: the
// functions are safe in a signal handler.
#include <cstddef>
#include <cstdint>

namespace lumora {

struct Transfer {
  std::size_t done = 0;  // the bytes moved
  int error = 0;         // errno of the call that failed; 0 if none did
};

// Reads until the area is full or the file ends (done short, error 0).
Transfer ReadFully(int fd, void* data, std::size_t size);
Transfer ReadFullyAt(int fd, std::int64_t offset, void* data, std::size_t size);

// Writes the whole area; a write that takes nothing fails with ENOSPC.
Transfer WriteFully(int fd, const void* data, std::size_t size);
Transfer WriteFullyAt(int fd, std::int64_t offset, const void* data, std::size_t size);

}  // namespace lumora
