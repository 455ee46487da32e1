// lmrasm: the Lumora sysop maintenance utility on a POSIX terminal.
// Its one optional argument is the home directory (a DOS path) that holds
// SRCONFIG and the conference data file; without it, the current directory.
#include <iostream>
#include <string>

#include "platform/version.h"
#include "common/services.h"
#include "maint/lmrasm_app.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace {

const std::string kUsage = std::string(
    "Usage: lmrasm [HOMEDIR] | --help | --version\n"
    "Maintains the user files: edits users, rebuilds the user index files,\n"
    "packs and purges the user file, records the sysop's text and graphics\n"
    "editors, and starts lmcfg or lmfiler. HOMEDIR is the DOS path of the\n"
    "directory holding SRCONFIG and LMCONF.@@@ (default: the current one).\n"
    "\n") + lumora::kEnvironmentHelp;

}  // namespace

int main(int argc, char** argv) {
  const lumora::ProgramInfo info{"lmrasm", "Lumora Sysop Maintenance Utility", lumora::kVersion, kUsage};
  if (const auto code = lumora::HandleInfoOptions(argc, argv, info, std::cout)) return *code;

  lumora::Drives drives;
  if (const auto code = lumora::SetUpDrivesFromEnvironment(drives, "lmrasm", std::cerr)) {
    return *code;
  }

  lumora::LmrasmOptions options;
  // The whole command tail, as DOS hands it over.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) options.commandTail += ' ';
    options.commandTail += argv[i];
  }
  options.helpIndexPath = lumora::HelpFileHostPath("lmrasm.ndx");
  options.helpTextPath = lumora::HelpFileHostPath("lmrasm.hlp");

  int exitCode = 0;
  std::string message;
  try {
    lumora::TerminalConsole console;
    options.replaceProgram = [&console](const std::vector<std::string>& programArgv) {
      console.PrepareForExec();
      return lumora::ExecProgram(console, programArgv);
    };
    lumora::Dos dos(console, drives);
    lumora::LmrasmApp app(dos, std::move(options));
    exitCode = app.Run();
    message = app.FinalMessage();
  } catch (const lumora::TerminalError& error) {
    std::cerr << "lmrasm: " << error.what() << "\n";
    return 1;
  }
  if (!message.empty()) std::cerr << message << "\n";
  return exitCode;
}
