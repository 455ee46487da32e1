/*
 * Holds the table of drivers by name, the report of a broken check, the cutting of inputs and the
 * one board that file-reading drivers share. A driver calls Get(), then Reset(), then WriteFile()
 * for each file it needs, and takes GetDos() only after Reset(), which replaces that object. The
 * paths written are remembered until the next Reset() unlinks them, so files from WriteFile() do
 * not carry over into the next input.
 */
#include "fuzz/fuzz_target.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumora::fuzz {

std::map<std::string, Driver>& Registry() {
  // Built on first use, because drivers register from static initialisers in other files, whose
  // order the language leaves open.
  static std::map<std::string, Driver> drivers;
  return drivers;
}

bool Register(const char* name, Driver driver) {
  Registry()[name] = driver;
  return true;
}

void Fail(const char* condition, const char* file, int line, const std::string& detail) {
  const std::string message = std::string(file) + ":" + std::to_string(line) + ": " + condition +
                              (detail.empty() ? "" : " (" + detail + ")");
#ifdef LUMORA_LIBFUZZER
  std::fprintf(stderr, "property broken: %s\n", message.c_str());
  std::abort();
#else
  throw FuzzFailure(message);
#endif
}

std::vector<std::string> SplitParts(std::string_view input, std::size_t parts) {
  std::vector<std::string> out;
  // Cuts at most parts - 1 times, so a further separator stays inside the last part.
  while (out.size() + 1 < parts) {
    const std::size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    out.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  out.emplace_back(input);
  // Pads missing parts with empty strings: two found where three are wanted give an empty third.
  out.resize(parts);
  return out;
}

FuzzBoard& FuzzBoard::Get() {
  static FuzzBoard board;
  return board;
}

FuzzBoard::FuzzBoard() {
  const bool shm = ::access("/dev/shm", W_OK) == 0;
  std::string pattern = std::string(shm ? "/dev/shm" : std::filesystem::temp_directory_path().c_str()) +
                        "/lumora-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  root_ = pattern;
  // atexit takes a plain function without captures, so the path sits in a static, constructed
  // before the handler is registered and therefore still alive when it runs.
  static std::string removeAtExit;
  removeAtExit = root_.string();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removeAtExit, ignored);
  });
  drives_.Map('C', root_.string());
  console_ = std::make_unique<HeadlessConsole>();
  dos_ = std::make_unique<Dos>(*console_, drives_);
}

void FuzzBoard::Reset() {
  // Only the files of the last input go (the directories stay), which keeps
  // a run to a few system calls; the drivers write every file they read.
  for (const std::filesystem::path& file : written_) ::unlink(file.c_str());
  written_.clear();
  console_ = std::make_unique<HeadlessConsole>();
  dos_ = std::make_unique<Dos>(*console_, drives_);
  drives_.ChangeDrive('C');
  drives_.ChangeDir("C:\\");
}

void FuzzBoard::WriteFile(const std::string& relative, std::string_view bytes) {
  const auto target = root_ / relative;
  std::error_code ignored;
  if (!std::filesystem::is_directory(target.parent_path(), ignored)) {
    std::filesystem::create_directories(target.parent_path());
  }
  written_.push_back(target);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FuzzBoard::ReadFile(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace lumora::fuzz
