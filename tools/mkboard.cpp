// mkboard: writes a whole board (configuration, conferences and their
// lists, users and their index files, editor definitions) into a directory,
// for trying the programs out, for tests and for benchmarks.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/board_generator.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: mkboard DIR [--users N] [--conferences N] [--seed S] [--deleted-percent P]\n"
    "Writes a board into DIR: DIR becomes drive C: and the board's home and main\n"
    "directory is C:\\BBS (DIR/BBS). Defaults: 300 users, 6 conferences, seed 1,\n"
    "5 percent of the users marked deleted. The same options give the same files.\n"
    "Run the programs on it with LUMORA_DRIVES=C=DIR from DIR/BBS.\n";

// Accepts the text only if all of it is a number within low and high, both included: "12x", an
// empty text and a value too large for T all fail. The result goes through a local, so out keeps
// its default on failure.
template <typename T>
bool ParseNumber(std::string_view text, T& out, T low, T high) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

// Options overwrite the defaults in shape, and nothing is generated until the whole command line
// has been accepted. Exit code 2 means a usage error, 1 that the board could not be made.
int main(int argc, char** argv) {
  lumora::BoardShape shape;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // An option with a value must be listed here and also in the tests below. If it were listed
    // only here, ok would stay false and each value would be refused.
    const bool takesValue = arg == "--users" || arg == "--conferences" || arg == "--seed" ||
                            arg == "--deleted-percent";
    if (takesValue) {
      if (i + 1 >= argc) {
        std::cerr << "mkboard: " << arg << " needs a value\n" << kUsage;
        return 2;
      }
      // Steps over the value so the loop does not read it as an argument. It is taken even when it
      // starts with '-': "--users -1" fails the range check instead of being called an unknown
      // option.
      const std::string_view value = argv[++i];
      bool ok = false;
      if (arg == "--users") ok = ParseNumber<std::int32_t>(value, shape.users, 0, 5'000'000);
      if (arg == "--conferences") ok = ParseNumber<int>(value, shape.conferences, 1, 1024);
      // The type is named explicitly because 0 and UINT64_MAX differ in type and T could not be
      // deduced from them.
      if (arg == "--seed") ok = ParseNumber<std::uint64_t>(value, shape.seed, 0, UINT64_MAX);
      if (arg == "--deleted-percent") ok = ParseNumber<int>(value, shape.deletedPercent, 0, 100);
      if (!ok) {
        std::cerr << "mkboard: " << arg << ": not a valid value: " << value << "\n";
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "mkboard: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else if (dir.empty()) {
      dir = arg;
    } else {
      std::cerr << "mkboard: only one directory may be given\n" << kUsage;
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // A steady clock, so a change of the system time during a long run cannot distort the reported
  // seconds.
  const auto start = std::chrono::steady_clock::now();
  const lumora::MadeBoard board = lumora::MakeBoard(dir, shape);
  if (!board.ok) {
    std::cerr << "mkboard: " << board.error << "\n";
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "Board with " << shape.users << " users and " << shape.conferences
            << " conferences written in " << seconds << " s.\n"
            << "Home directory " << board.homeDosDir << " = " << board.homeDir.string() << "\n"
            << "Run: cd " << board.homeDir.string() << " && LUMORA_DRIVES='" << board.drives
            << "' lmcfg\n";
  return 0;
}
