/*
 * Builds lmcfg's command table and holds the code behind its three entries. The menu runs the
 * interactive program on the terminal, while export and import go through a shared wrapper that
 * gives them a console without a display and turns exceptions into an exit code. Import can also
 * carry a hook that makes a backup set before the save; it is attached only when the configuration
 * asks for backups.
 */
#include "config/lmcfg_commands.h"

#include <exception>
#include <iostream>

#include "common/board.h"
#include "common/board_backup.h"
#include "common/lumora_config.h"
#include "common/services.h"
#include "common/settings.h"
#include "config/config_commands.h"
#include "config/configuration_file.h"
#include "config/lmcfg_app.h"
#include "platform/exit_codes.h"
#include "platform/headless_console.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace lumora {
namespace {

// Fills in both host paths, so the menu's help does not fall back on ProgramDir and the mapped
// drives.
LmcfgOptions HelpFileOptions() {
  LmcfgOptions options;
  options.helpIndexPath = HelpFileHostPath("lmcfg.ndx");
  options.helpTextPath = HelpFileHostPath("lmcfg.hlp");
  return options;
}

// export and import: a Dos on a console nobody sees.
template <typename Job>
int ScriptCommand(CommandContext& context, Job job) {
  // Declared before dos, which is built on it, so that it is destroyed after it.
  HeadlessConsole quiet;
  Dos dos(quiet, context.drives);
  try {
    return job(dos);
  } catch (const std::exception& error) {
    // An exception from the job ends here as one line on the error stream and exit code 1, so a
    // script gets a status instead of an aborted process.
    context.err << "lmcfg: " << error.what() << "\n";
    return kExitFailure;
  }
}

// With backups_kept in lumora.toml: a backup set of the board's files
// before an import writes anything, under the import's lock.
bool BackUpBeforeImport(Dos& dos, CommandContext& context) {
  Settings settings;
  std::string why;
  // Any result but kRead lets the import go on without a backup; false is kept for a backup that
  // was tried and failed.
  if (ReadConfigurationFile(dos, settings, &why) != ConfigurationRead::kRead) return true;
  ApplyDefaults(settings, StartDirOf(dos));
  // Dereferencing backupsKept relies on the caller: the import command installs this hook only
  // when the value is present and above zero.
  const BackupResult backup = MakeBackup(dos, BoardPaths::Of(StartDirOf(dos), settings), "import",
                                         *context.config.backupsKept);
  if (!backup.ok) {
    context.err << "lmcfg import: no backup: " << backup.error << "; nothing was imported\n";
    return false;
  }
  context.out << "Backup " << backup.made.id << " made of the board's files.\n";
  return true;
}

int RunMenu(CommandContext& context) {
  return RunOnTerminal(context, [](TerminalConsole&, Dos& dos, std::string& message) {
    LmcfgApp app(dos, HelpFileOptions());
    const int code = app.Run();
    // Copied out before app goes out of scope, because FatalMessage() returns a reference into it.
    message = app.FatalMessage();
    return code;
  });
}

}  // namespace

CommandTable LmcfgCommands() {
  CommandTable table = NewCommandTable(
      "lmcfg", "Lumora Configuration & Setup Utility",
      "Edits the node's system configuration (SRCONFIG), the conferences and\n"
      "their list files. Start it in the node's home directory.\n"
      "\n"
      "Without a command the menu starts. The commands are for scripts. FILE\n"
      "is a host path; - is standard output (export) or standard input\n"
      "(import).\n",
      "Exit codes: 0 success, 1 failure (the reason on standard error),\n"
      "2 usage error (the command line or a configuration file is wrong;\n"
      "nothing done).\n",
      "its [drives] when LUMORA_DRIVES is not set.");
  // The empty command word makes this the entry for a start without a command.
  table.commands.push_back({"", "the menu", "", {}, RunMenu});
  table.commands.push_back(
      {"export", "write the whole configuration as TOML",
       "Writes the whole configuration (every SRCONFIG setting by the screen that\n"
       "edits it, every conference of LMCONF.@@@) as one TOML text to FILE, or\n"
       "to standard output without FILE or with -.\n",
       {Positional("FILE", "host path; - or none: standard output")},
       [](CommandContext& c) {
         // For export, a missing FILE and "-" both reach RunExportCommand as an empty name; import
         // passes "-" on unchanged.
         const std::string file = c.args.Value("FILE");
         return ScriptCommand(c, [&](Dos& dos) { return RunExportCommand(dos, file == "-" ? "" : file, c.out, c.err); });
       }});
  table.commands.push_back(
      {"import", "check and save a configuration in TOML",
       "Checks a TOML text with the rules of the screens and, when it has no\n"
       "error, saves it as the screens' save does (backups, companion files,\n"
       "paths, the user files for added conferences), every file in one\n"
       "transaction under the lock of the board's files; every error is listed\n"
       "with its line and key, and nothing is written while there is one.\n"
       "Settings the text leaves out keep their values. FILE must be a regular\n"
       "file of at most 4 MB.\n",
       {Positional("FILE", "host path; -: standard input", true),
        Flag("-n,--dry-run", "check the text and say what would change; write nothing")},
       [](CommandContext& c) {
         const std::string file = c.args.Value("FILE");
         const bool dryRun = c.args.Has("--dry-run");
         return ScriptCommand(c, [&](Dos& dos) {
           ImportOptions options;
           options.dryRun = dryRun;
           // An absent backupsKept counts as 0, so absent and 0 both import without a backup,
           // while 3 sets the hook.
           if (c.config.backupsKept.value_or(0) > 0) {
             // The hook holds c by reference, which is sound because RunImportCommand gets it
             // within this call, while c still exists.
             options.beforeSave = [&c](Dos& d) { return BackUpBeforeImport(d, c); };
           }
           return RunImportCommand(dos, file, c.out, c.err, options);
         });
       }});
  return table;
}

}  // namespace lumora
