#include "maint/lmrasm_commands.h"

#include <unistd.h>

#include <iostream>

#include "common/lumora_config.h"
#include "common/services.h"
#include "maint/lmrasm_app.h"
#include "maint/script_commands.h"
#include "platform/drives.h"
#include "platform/exit_codes.h"
#include "platform/headless_console.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"
#include "platform/version.h"

namespace lumora {

bool HomeDirArgument(const CommandContext& context, std::string& dosPath, std::string* why) {
  std::string given = context.args.Value("HOMEDIR");
  if (given.empty()) given = context.config.homeDir;
  if (given.empty() || given.front() != '/') {
    dosPath = given;
    return true;
  }
  const std::optional<std::string> dos = context.drives.ToDos(given);
  if (!dos) {
    *why = "the home directory " + given + " lies on no drive (" + context.drives.MappingText() + ")";
    return false;
  }
  dosPath = *dos;
  return true;
}

namespace {

// A command for scripts: the board's home directory found, a Dos on a
// console nobody sees, the streams.
template <typename Job>
int ScriptCommand(CommandContext& context, Job job) {
  std::string home, why;
  if (!HomeDirArgument(context, home, &why)) {
    context.err << "lmrasm: " << why << "\n";
    return kExitUsage;
  }
  HeadlessConsole quiet;
  Dos dos(quiet, context.drives);
  ScriptStreams streams{context.out, context.err, ::isatty(STDERR_FILENO) != 0};
  return job(dos, home, streams);
}

CommandOption HomeOption() {
  return Positional("HOMEDIR", "the board's home directory, a DOS path or a host path inside a drive");
}

int RunMenu(CommandContext& context) {
  std::string home, why;
  if (!HomeDirArgument(context, home, &why)) {
    context.err << "lmrasm: " << why << "\n";
    return kExitUsage;
  }
  LmrasmOptions options;
  options.commandTail = home;
  options.helpIndexPath = HelpFileHostPath("lmrasm.ndx");
  options.helpTextPath = HelpFileHostPath("lmrasm.hlp");
  int exitCode = 0;
  std::string message;
  try {
    TerminalConsole console;
    options.replaceProgram = [&console](const std::vector<std::string>& programArgv) {
      console.PrepareForExec();
      return ExecProgram(console, programArgv);
    };
    Dos dos(console, context.drives);
    LmrasmApp app(dos, std::move(options));
    exitCode = app.Run();
    message = app.FinalMessage();
  } catch (const TerminalError& error) {
    context.err << "lmrasm: " << error.what() << "\n";
    return kExitFailure;
  }
  if (!message.empty()) context.err << message << "\n";
  return exitCode;
}

}  // namespace

CommandTable LmrasmCommands() {
  CommandTable table;
  table.program = "lmrasm";
  table.title = "Lumora Sysop Maintenance Utility";
  table.version = std::string(kVersion);
  table.about =
      "Maintains the user files: edits users, rebuilds the user index files,\n"
      "packs and purges the user file, records the sysop's text and graphics\n"
      "editors, and starts lmcfg or lmfiler. HOMEDIR is the directory holding\n"
      "SRCONFIG and LMCONF.@@@, as a DOS path (C:\\BBS) or as a host path inside\n"
      "a drive (/srv/bbs/BBS); default: home_dir of lumora.toml, else the\n"
      "current directory. A home directory spelled like a command is given\n"
      "with a path (.\\INDEX).\n"
      "\n"
      "Without a command the menu starts. The commands run without the screen,\n"
      "for scripts and cron, doing what the menu items do. A job that rewrites\n"
      "the user files waits a moment for another one to finish, then names the\n"
      "program holding the lock and stops. A progress bar is drawn on standard\n"
      "error when it is a terminal.\n";
  table.epilogue = std::string(
                       "Exit codes: 0 success (check: no problem found), 1 failure (nothing\n"
                       "or not everything done; the reason on standard error), 2 usage error\n"
                       "(the command line or a configuration file is wrong; nothing done),\n"
                       "3 check found problems (with --repair: problems it could not mend).\n"
                       "\n"
                       "Files: lumora.toml in $XDG_CONFIG_HOME/lumora/ (~/.config/lumora/),\n"
                       "else /etc/lumora/: [drives], home_dir, log_file, syslog, backups_kept.\n"
                       "\n") +
                   kEnvironmentHelp;

  table.commands.push_back({"", "the menu", "", {HomeOption()}, RunMenu});
  table.commands.push_back(
      {"index", "rebuild the user index files PCBNDX.A-Z (item [2])",
       "Rebuilds the user index files PCBNDX.A-Z from USERS, as item [2] does.\n",
       {HomeOption()},
       [](CommandContext& c) {
         return ScriptCommand(c, [](Dos& dos, const std::string& home, ScriptStreams& streams) {
           return RunIndexCommand(dos, home, streams);
         });
       },
       true});
  table.commands.push_back(
      {"pack", "remove the users marked deleted (item [3])",
       "Removes the users marked deleted, keeping the old files as USERS.BAK and\n"
       "Cosys.bak, then rebuilds the index (item [3]).\n",
       {HomeOption()},
       [](CommandContext& c) {
         return ScriptCommand(c, [](Dos& dos, const std::string& home, ScriptStreams& streams) {
           return RunPackCommand(dos, home, streams);
         });
       },
       true});
  table.commands.push_back(
      {"purge", "remove the users who last called before a date (item [4])",
       "Removes the users who last called before MMDDYY and whose security level\n"
       "is below LEVEL, keeping the old USERS as users.old, then rebuilds the\n"
       "index (item [4]).\n",
       {Value("--before", "MMDDYY", "the oldest last call to keep", true),
        Value("--below", "LEVEL", "the lowest security level to keep (0-255)", true), HomeOption()},
       [](CommandContext& c) {
         return ScriptCommand(c, [&c](Dos& dos, const std::string& home, ScriptStreams& streams) {
           return RunPurgeCommand(dos, home, c.args.Value("--before"), c.args.Value("--below"), streams);
         });
       },
       true});
  table.commands.push_back(
      {"check", "check that the board's files are in step",
       "Checks that the board's files are in step: one line per problem.\n"
       "--repair mends what can be mended safely (an interrupted job first:\n"
       "finished or undone by its record) and says what it did; --json writes\n"
       "the result for programs.\n",
       {Flag("--repair", "mend what can be mended safely"), Flag("--json", "write the result as JSON"),
        HomeOption()},
       [](CommandContext& c) {
         return ScriptCommand(c, [&c](Dos& dos, const std::string& home, ScriptStreams& streams) {
           return RunCheckCommand(dos, home, c.args.Has("--repair"), c.args.Has("--json"), streams);
         });
       },
       true});
  return table;
}

}  // namespace lumora
