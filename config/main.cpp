// lmcfg: the Lumora configuration and setup utility on a POSIX terminal.
// Run it in the node's home directory (the directory holding SRCONFIG).
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "common/file_faults.h"
#include "platform/version.h"
#include "config/config_commands.h"
#include "platform/headless_console.h"
#include "common/services.h"
#include "config/lmcfg_app.h"
#include "platform/drives.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace {

const std::string kUsage = std::string(
    "Usage: lmcfg [--help | --version]\n"
    "       lmcfg export [FILE]\n"
    "       lmcfg import FILE\n"
    "Edits the node's system configuration (SRCONFIG), the conferences and\n"
    "their list files. Start it in the node's home directory.\n"
    "\n"
    "Without a command the menu starts. The commands, for scripts:\n"
    "  export  write the whole configuration (every SRCONFIG setting by the\n"
    "          screen that edits it, every conference of LMCONF.@@@) as one\n"
    "          TOML text to FILE, or to standard output without FILE\n"
    "  import  check a TOML text with the rules of the screens and, when it\n"
    "          has no error, save it as the screens' save does (backups,\n"
    "          companion files, paths, the user files for added conferences);\n"
    "          every error is listed with its line and key, and nothing is\n"
    "          written while there is one. Settings the text leaves out keep\n"
    "          their values.\n"
    "FILE is a host path.\n"
    "\n"
    "Exit codes: 0 success, 1 failure (the reason on standard error),\n"
    "2 usage error.\n"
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

  CLI::App cli{"lmcfg"};
  cli.set_help_flag();
  std::string exportFile, importFile;
  CLI::App* exportCommand = cli.add_subcommand("export", "write the configuration as TOML");
  exportCommand->add_option("FILE", exportFile, "host path; standard output without it");
  CLI::App* importCommand = cli.add_subcommand("import", "check and save a configuration in TOML");
  importCommand->add_option("FILE", importFile, "host path")->required();
  cli.require_subcommand(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::cerr << "lmcfg: " << error.what() << "\nTry 'lmcfg --help'.\n";
    return 2;
  }
  if (cli.got_subcommand(exportCommand) || cli.got_subcommand(importCommand)) {
    lumora::HeadlessConsole quiet;
    lumora::Dos dos(quiet, drives);
    try {
      if (cli.got_subcommand(exportCommand)) {
        return lumora::RunExportCommand(dos, exportFile, std::cout, std::cerr);
      }
      return lumora::RunImportCommand(dos, importFile, std::cout, std::cerr);
    } catch (const std::exception& error) {
      std::cerr << "lmcfg: " << error.what() << "\n";
      return 1;
    }
  }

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
