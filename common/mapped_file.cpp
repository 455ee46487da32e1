/*
 * Opens files by DOS name and maps them read-only, reporting failures through the Dos error state.
 * OpenForReading translates the name, opens the host file and finds its length; Open maps that
 * many bytes and then closes the descriptor, since a mapping stays valid without it. Close undoes
 * the mapping, while Release only hands pages back and leaves it in place.
 */
#include "common/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/services.h"
#include "platform/dos_errors.h"

namespace lumora {

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

void MappedFile::Release(std::size_t offset, std::size_t length) {
  if (!mapped_ || offset >= size_) return;
  // Whole pages only: madvise works on page boundaries.
  static const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // The start is rounded down to its page: with 4096-byte pages, offset 5000 and length 100 give
  // 4096..5100, so neighbouring bytes are let go too.
  const std::size_t begin = offset / kPage * kPage;
  const std::size_t end = std::min(size_, offset + length);
  if (end > begin) ::madvise(const_cast<std::uint8_t*>(data_) + begin, end - begin, MADV_DONTNEED);
}

int OpenForReading(Dos& dos, std::string_view name, std::int64_t* size) {
  dos.ClearError();
  const std::optional<std::string> host = dos.HostFileName(name);
  if (!host) return -1;
  const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    dos.SetError(DosErrorFromErrno(errno, *host));
    return -1;
  }
  struct stat st {};
  // A directory opens read-only without an error, so it has to be turned away here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    dos.SetError(dos_error::kAccessDenied);
    ::close(fd);
    return -1;
  }
  *size = st.st_size;
  return fd;
}

bool MappedFile::Open(Dos& dos, std::string_view name, Use use) {
  Close();
  std::int64_t size = 0;
  const int fd = OpenForReading(dos, name, &size);
  if (fd < 0) return false;
  // mmap refuses a length of zero, so an empty file succeeds with mapped_ still false.
  if (size > 0) {
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) {
      dos.SetError(DosErrorFromErrno(errno));
      ::close(fd);
      return false;
    }
    // Records looked at in no particular order: no read-ahead, and a page
    // fault maps only the page looked at. Read whole, a fault maps the
    // pages around it too.
    if (use == Use::kRecords) ::madvise(at, static_cast<std::size_t>(size), MADV_RANDOM);
    data_ = static_cast<const std::uint8_t*>(at);
    size_ = static_cast<std::size_t>(size);
    mapped_ = true;
  }
  ::close(fd);
  return true;
}

}  // namespace lumora
