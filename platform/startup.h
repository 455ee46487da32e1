#pragma once
// What both programs do before they touch the screen: answer --help and
// --version, read LUMORA_DRIVES, and place the current drive and directory
// on the host working directory.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace lumora {

// The environment variables every program reads, for the --help texts.
inline constexpr const char* kEnvironmentHelp =
    "Environment:\n"
    "  LUMORA_DRIVES   drive letters to host directories, e.g. C=/srv/bbs;D=/mnt/cd\n"
    "                  (without a mapping for C:, C: is the host root)\n"
    "  LUMORA_DISPLAY  mono or color; NO_COLOR also chooses the monochrome display\n"
    "  LUMORA_QUIET    1 silences the bell\n"
    "  LUMORA_ALT      esc or 8bit: how Alt with a letter arrives from the terminal\n";

struct ProgramInfo {
  std::string_view name;     // host name, "lmcfg"
  std::string_view title;    // "Lumora Configuration & Setup Utility"
  std::string_view version;  // "4.11"
  std::string_view usage;    // the --help text after the first line
};

// When an argument is --help or --version, prints the text to out and
// returns the exit code (0); otherwise nullopt and the program goes on.
std::optional<int> HandleInfoOptions(int argc, const char* const* argv, const ProgramInfo& info,
                                     std::ostream& out);

// Configures the drives from a LUMORA_DRIVES value (null: not set) and
// starts them in the host working directory. On a malformed value or a
// working directory outside every mapped drive, writes one line naming
// LUMORA_DRIVES to err and returns the exit code 1. With `anywhere` (a
// command given its board by path, as from cron), a working directory
// outside the drives is no fault: the drives start on C:\.
std::optional<int> SetUpDrives(Drives& drives, const char* drivesVariable,
                               const std::string& workingDir, std::string_view programName,
                               std::ostream& err, bool anywhere = false);

// SetUpDrives with the process's environment and working directory; then
// the working directory follows the current drive's directory. Without
// LUMORA_DRIVES in the environment, `fallback` (when given) is the mapping.
// A working directory outside the drives stays as it is (`anywhere`).
std::optional<int> SetUpDrivesFromEnvironment(Drives& drives, std::string_view programName,
                                              std::ostream& err, const std::string* fallback = nullptr,
                                              bool anywhere = false);

// The host path of a help file: beside the running program, else in
// <prefix>/share/lumora/ of an installed program (the program in
// <prefix>/bin). The path beside the program when neither exists.
std::string HelpFileHostPath(std::string_view fileName);

}  // namespace lumora
