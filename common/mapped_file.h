#pragma once
// A whole file mapped read-only into memory, for the jobs that look at
// records of a large file in no particular order (the user list follows the
// index files through USERS), or that read one through on several threads
// (the name lookup in an index file): every record is then a memory access
// instead of a read call. The mapping shows the file as it was when it was opened;
// the programs never shorten a mapped file themselves.
#include <cstdint>
#include <span>
#include <string_view>

namespace lumora {

class Dos;

// Opens the file of this DOS name for reading, as MappedFile does: its host
// descriptor (the caller closes it) and its length, or -1 with the error
// state set when it cannot be opened or is a directory. For reading one
// file on several threads at once (pread).
int OpenForReading(Dos& dos, std::string_view name, std::int64_t* size);

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // How the mapped bytes are going to be read: records here and there, or
  // the whole file through (a page fault then maps a run of pages).
  enum class Use { kRecords, kWhole };
  // Maps the file of this DOS name; an empty file maps as no bytes. False
  // (with the error state set) when it cannot be opened.
  bool Open(Dos& dos, std::string_view name, Use use = Use::kRecords);
  void Close();
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
  // Lets go of the pages looked at so far (they stay in the file cache
  // and come back when looked at again), so that a long walk through a
  // large file does not hold it all in the program's memory.
  void Release() { Release(0, size_); }
  // The same for the pages of bytes offset..offset+length only.
  void Release(std::size_t offset, std::size_t length);

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace lumora
