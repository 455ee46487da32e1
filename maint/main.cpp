// lmrasm: the Lumora sysop maintenance utility on a POSIX terminal.
// Its one optional argument is the home directory (a DOS path) that holds
// SRCONFIG and the conference data file; without it, the current directory.
#include <unistd.h>

#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "common/file_faults.h"
#include "platform/version.h"
#include "maint/script_commands.h"
#include "maint/user_command_line.h"
#include "platform/headless_console.h"
#include "common/services.h"
#include "maint/lmrasm_app.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace {

const std::string kUsage = std::string(
    "Usage: lmrasm [HOMEDIR] | --help | --version\n"
    "       lmrasm index [HOMEDIR]\n"
    "       lmrasm pack [HOMEDIR]\n"
    "       lmrasm purge --before MMDDYY --below LEVEL [HOMEDIR]\n"
    "       lmrasm check [--repair] [--json] [HOMEDIR]\n"
    "       lmrasm user show|set|add|delete|undelete NAME|#N [FIELD=VALUE...] [--home HOMEDIR]\n"
    "       lmrasm users list|set|export|import ... [--home HOMEDIR]\n"
    "Maintains the user files: edits users, rebuilds the user index files,\n"
    "packs and purges the user file, records the sysop's text and graphics\n"
    "editors, and starts lmcfg or lmfiler. HOMEDIR is the DOS path of the\n"
    "directory holding SRCONFIG and LMCONF.@@@ (default: the current one);\n"
    "a home directory spelled like a command is given with a path (.\\INDEX).\n"
    "\n"
    "Without a command the menu starts. The commands run without the screen,\n"
    "for scripts and cron, doing what the menu items do:\n"
    "  index   rebuild the user index files PCBNDX.A-Z (item [2])\n"
    "  pack    remove the users marked deleted, keeping USERS.BAK and\n"
    "          Cosys.bak, then rebuild the index (item [3])\n"
    "  purge   remove the users who last called before MMDDYY and whose\n"
    "          security level is below LEVEL, keeping users.old, then\n"
    "          rebuild the index (item [4])\n"
    "  check   check that the board's files are in step: one line per\n"
    "          problem; --repair mends what can be mended safely (an\n"
    "          interrupted job first: finished or undone by its record)\n"
    "          and says what it did; --json writes the result for programs\n"
    "  user    one user, found by name (as the user editor finds it) or\n"
    "          by record number #N:\n"
    "            user show NAME|#N [--json] [--show-password]\n"
    "            user set NAME|#N FIELD=VALUE...   user add NAME [FIELD=VALUE...]\n"
    "            user delete NAME|#N               user undelete NAME|#N\n"
    "  users   all users, or those every --where EXPR holds for\n"
    "          (level<20, last_called<2025-01-01, deleted, name~WILSON):\n"
    "            users list [--where EXPR]... [--fields LIST] [--json|--csv]\n"
    "            users set --where EXPR... FIELD=VALUE... [--dry-run]\n"
    "            users export FILE [--json|--csv]   users import FILE\n"
    "          The fields: see lmrasm(1); a value a field does not take\n"
    "          ends with exit code 2 and changes nothing.\n"
    "A job that rewrites the user files waits a moment for another one to\n"
    "finish, then names the program holding the lock and stops.\n"
    "A progress bar is drawn on standard error when it is a terminal.\n"
    "\n"
    "Exit codes: 0 success (check: no problem found), 1 failure (nothing\n"
    "or not everything done; the reason on standard error), 2 usage error,\n"
    "3 check found problems (with --repair: problems it could not mend).\n"
    "\n") + lumora::kEnvironmentHelp;

}  // namespace

int main(int argc, char** argv) {
  const lumora::ProgramInfo info{"lmrasm", "Lumora Sysop Maintenance Utility", lumora::kVersion, kUsage};
  if (const auto code = lumora::HandleInfoOptions(argc, argv, info, std::cout)) return *code;

  // Crash testing: LUMORA_FILE_FAULT stops or fails the Nth file operation.
  lumora::LoadFileFaultPlanFromEnvironment();
  lumora::Drives drives;
  if (const auto code = lumora::SetUpDrivesFromEnvironment(drives, "lmrasm", std::cerr)) {
    return *code;
  }

  // The command word first, the home directory after it.
  CLI::App cli{"lmrasm"};
  cli.set_help_flag();
  cli.allow_extras(false);
  std::vector<std::string> home;
  cli.add_option("HOMEDIR", home);
  const auto addHome = [](CLI::App* command, std::vector<std::string>& words) {
    command->add_option("HOMEDIR", words, "home directory (DOS path)");
  };
  std::vector<std::string> indexHome, packHome, purgeHome, checkHome;
  CLI::App* index = cli.add_subcommand("index", "rebuild the user index files");
  addHome(index, indexHome);
  CLI::App* pack = cli.add_subcommand("pack", "pack the user file");
  addHome(pack, packHome);
  CLI::App* purge = cli.add_subcommand("purge", "purge users by call date and level");
  std::string before, below;
  purge->add_option("--before", before, "oldest last call date to keep, MMDDYY")->required();
  purge->add_option("--below", below, "lowest security level to keep")->required();
  addHome(purge, purgeHome);
  CLI::App* check = cli.add_subcommand("check", "check the board's files");
  bool repair = false, json = false;
  check->add_flag("--repair", repair, "mend what can be mended safely");
  check->add_flag("--json", json, "write the result as JSON");
  addHome(check, checkHome);
  lumora::UserCommandLine users = lumora::AddUserCommands(cli);
  cli.require_subcommand(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::cerr << "lmrasm: " << error.what() << "\n" << "Try 'lmrasm --help'.\n";
    return lumora::kExitUsage;
  }
  // The words of the home directory, joined as DOS hands over its tail.
  const auto tail = [](const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
  };

  if (users.Chosen()) {
    lumora::HeadlessConsole quiet;
    lumora::Dos dos(quiet, drives);
    lumora::ScriptStreams streams{std::cout, std::cerr, false};
    return users.Run(dos, streams);
  }
  if (cli.got_subcommand(index) || cli.got_subcommand(pack) || cli.got_subcommand(purge) ||
      cli.got_subcommand(check)) {
    lumora::HeadlessConsole quiet;
    lumora::Dos dos(quiet, drives);
    lumora::ScriptStreams streams{std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0};
    if (cli.got_subcommand(index)) return lumora::RunIndexCommand(dos, tail(indexHome), streams);
    if (cli.got_subcommand(pack)) return lumora::RunPackCommand(dos, tail(packHome), streams);
    if (cli.got_subcommand(purge)) return lumora::RunPurgeCommand(dos, tail(purgeHome), before, below, streams);
    return lumora::RunCheckCommand(dos, tail(checkHome), repair, json, streams);
  }

  lumora::LmrasmOptions options;
  options.commandTail = tail(home);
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
