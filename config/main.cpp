// lmcfg: the Lumora configuration and setup utility on a POSIX terminal.
// Run it in the node's home directory (the directory holding SRCONFIG).
#include <iostream>
#include <string>

#include "common/file_faults.h"
#include "platform/version.h"
#include "common/services.h"
#include "config/lmcfg_app.h"
#include "platform/drives.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace {

const std::string kUsage = std::string(
    "Usage: lmcfg [--help | --version]\n"
    "Edits the node's system configuration (SRCONFIG), the conferences and\n"
    "their list files. Start it in the node's home directory.\n"
    "\n") + lumora::kEnvironmentHelp;

}  // namespace

int main(int argc, char** argv) {
  const lumora::ProgramInfo info{"lmcfg", "Lumora Configuration & Setup Utility", lumora::kVersion, kUsage};
  if (const auto code = lumora::HandleInfoOptions(argc, argv, info, std::cout)) return *code;

  // Crash testing: LUMORA_FILE_FAULT stops or fails the Nth file operation.
  lumora::LoadFileFaultPlanFromEnvironment();
  lumora::Drives drives;
  if (const auto code = lumora::SetUpDrivesFromEnvironment(drives, "lmcfg", std::cerr)) {
    return *code;
  }

  lumora::LmcfgOptions options;
  options.helpIndexPath = lumora::HelpFileHostPath("lmcfg.ndx");
  options.helpTextPath = lumora::HelpFileHostPath("lmcfg.hlp");

  int exitCode = 0;
  std::string fatal;
  try {
    lumora::TerminalConsole console;
    lumora::Dos dos(console, drives);
    lumora::LmcfgApp app(dos, options);
    exitCode = app.Run();
    fatal = app.FatalMessage();
  } catch (const lumora::TerminalError& error) {
    std::cerr << "lmcfg: " << error.what() << "\n";
    return 1;
  }
  // The terminal is given back by now.
  if (!fatal.empty()) std::cerr << fatal << "\n";
  return exitCode;
}
