#pragma once
// A file kept open through the DOS services, for the files the programs hold
// for a whole run (the conference data file, the help files, the user
// files) and for sequential text reading and writing. Every open is shared.
// Failures set the error state of the services, as the other file services do.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

class Dos;

enum class OpenMode {
  kRead,       // existing file, read only
  kReadWrite,  // read and write; created when missing
  kAppend,     // writes go to the end; created when missing
  kCreate,     // created or truncated, read and write
};

class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;

  // Opens a file by its DOS name (1-78 characters). An open file is closed
  // first. A directory cannot be opened.
  bool Open(Dos& dos, std::string_view name, OpenMode mode);
  // The same for a file found by host path (the help files beside the
  // program).
  bool OpenHost(Dos& dos, const std::string& hostPath, OpenMode mode);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  std::int64_t Size() const;
  // Reads up to area.size() bytes at the offset; returns the count read.
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> area);
  // Writes all bytes at the offset (at the end in kAppend mode); false on
  // a short write.
  [[nodiscard]] bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
  [[nodiscard]] bool SetSize(std::int64_t size);
  // Starts writing the bytes at offset..offset+length to the disk without
  // waiting for them, so that a large new file is mostly on the disk by the
  // time it is flushed. Only a hint: nothing fails and nothing is promised.
  void StartWriteBack(std::int64_t offset, std::int64_t length);

  // Sequential text access from the current position (the start after
  // Open): a line ends at CR LF (or LF), a Ctrl-Z ends the text as it does
  // for DOS; false at the end of the file. Write continues at the current
  // position (at the end in kAppend mode).
  bool ReadLine(std::string& line);
  [[nodiscard]] bool Write(std::string_view bytes);
  [[nodiscard]] bool WriteLine(std::string_view text) { return Write(text) && Write("\r\n"); }

 private:
  bool OpenPath(const std::string& hostPath, OpenMode mode);
  // The one write path: all bytes at the offset, or at the end without one.
  // `done` receives the count written, also when the write fails.
  bool Put(std::optional<std::int64_t> offset, const void* data, std::size_t size, std::size_t& done);
  void Fail(int error) const;
  void Clear() const;

  int fd_ = -1;
  OpenMode mode_ = OpenMode::kRead;
  std::int64_t position_ = 0;
  Dos* dos_ = nullptr;
  std::string readBuffer_;
  std::size_t readPos_ = 0;
};

// Why the file of a DOS name cannot be read, for a message after its name:
// "is missing", "cannot be read: Permission denied", "cannot be read: it
// is a directory", "cannot be read: it is a link to a file that does not
// exist"; empty when it can be opened for reading. A file that exists but
// cannot be read is never "missing". The error state is left clear.
std::string ReadProblem(Dos& dos, std::string_view name);

// Whether the open file holds exactly these bytes, read a piece at a time.
bool HoldsExactly(DosFile& file, std::span<const std::uint8_t> want);

}  // namespace lumora
