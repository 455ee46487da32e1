#pragma once
// One driver per parser, built two ways from the same source:
//   - with LUMORA_LIBFUZZER (./dev fuzz, clang), LUMORA_FUZZ_TARGET becomes
//     libFuzzer's entry point and each driver is a fuzzing program of its own;
//   - otherwise it registers the driver under its name, so the replay test
//     of the normal test run can feed it the corpus and random inputs.
// A driver checks what must hold for every input with FUZZ_CHECK; a broken
// check aborts under libFuzzer (a finding) and fails the replay test.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/services.h"
#include "platform/drives.h"
#include "platform/headless_console.h"

namespace lumora::fuzz {

using Driver = int (*)(const std::uint8_t* data, std::size_t size);

// The drivers linked into this program, by name.
std::map<std::string, Driver>& Registry();
bool Register(const char* name, Driver driver);

// A broken property. Under libFuzzer: the message on stderr, then abort.
// Otherwise: thrown as FuzzFailure, for the replay test to report.
[[noreturn]] void Fail(const char* condition, const char* file, int line, const std::string& detail);

struct FuzzFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The input as text, and cut into parts at kPartSeparator (a driver that
// writes several files takes one part per file; missing parts are empty).
inline constexpr std::string_view kPartSeparator = "\x1e\x1e\x1e\x1e";
std::vector<std::string> SplitParts(std::string_view input, std::size_t parts);
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A board for the drivers that read files: drive C: mapped to a private
// temporary directory (in memory where /dev/shm allows), the headless
// console and the DOS services over both. One per process; Reset() removes
// the files written for the last input.
class FuzzBoard {
 public:
  static FuzzBoard& Get();
  void Reset();
  // Writes a file below the board's root; `relative` uses '/'.
  void WriteFile(const std::string& relative, std::string_view bytes);
  std::string ReadFile(const std::string& relative) const;
  const std::filesystem::path& Root() const { return root_; }
  HeadlessConsole& Console() { return *console_; }
  Dos& GetDos() { return *dos_; }

 private:
  FuzzBoard();
  std::filesystem::path root_;
  std::unique_ptr<HeadlessConsole> console_;
  Drives drives_;
  std::unique_ptr<Dos> dos_;
  std::vector<std::filesystem::path> written_;
};

}  // namespace lumora::fuzz

#define FUZZ_CHECK(condition, detail)                                          \
  do {                                                                         \
    if (!(condition)) ::lumora::fuzz::Fail(#condition, __FILE__, __LINE__, detail); \
  } while (false)

#ifdef LUMORA_LIBFUZZER
#define LUMORA_FUZZ_TARGET(name) \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define LUMORA_FUZZ_TARGET(name)                                                    \
  static int FuzzDriver_##name(const std::uint8_t* data, std::size_t size);         \
  [[maybe_unused]] static const bool kFuzzRegistered_##name =                       \
      ::lumora::fuzz::Register(#name, FuzzDriver_##name);                           \
  static int FuzzDriver_##name(const std::uint8_t* data, std::size_t size)
#endif
