#include "config/lmcfg_commands.h"

#include <algorithm>
#include <exception>
#include <span>
#include <iostream>

#include "common/board.h"
#include "common/board_backup.h"
#include "common/dos_file.h"
#include "common/job_lock.h"
#include "common/lumora_config.h"
#include "common/services.h"
#include "common/settings.h"
#include "config/config_commands.h"
#include "config/lmcfg_app.h"
#include "platform/exit_codes.h"
#include "platform/headless_console.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"
#include "platform/version.h"

namespace lumora {
namespace {

LmcfgOptions HelpFileOptions() {
  LmcfgOptions options;
  options.helpIndexPath = HelpFileHostPath("lmcfg.ndx");
  options.helpTextPath = HelpFileHostPath("lmcfg.hlp");
  return options;
}

// export and import: a Dos on a console nobody sees.
template <typename Job>
int ScriptCommand(CommandContext& context, Job job) {
  HeadlessConsole quiet;
  Dos dos(quiet, context.drives);
  try {
    return job(dos);
  } catch (const std::exception& error) {
    context.err << "lmcfg: " << error.what() << "\n";
    return kExitFailure;
  }
}

// With backups_kept in lumora.toml: a backup set of the board's files
// before an import, under the lock of the user files (let go again: the
// import's user-file update takes it itself).
bool BackUpBeforeImport(Dos& dos, CommandContext& context) {
  DosFile file;
  Settings settings;
  if (file.Open(dos, "srconfig", OpenMode::kRead)) {
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Size())), '\0');
    bytes.resize(file.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
    ReadSettingsText(bytes, settings);
  }
  dos.ClearError();
  if (settings.MainDir.empty()) return true;  // no board here: the import says so
  const std::string home = std::string(1, static_cast<char>(dos.CurrentDrive())) + ":" + dos.CurrentDir("");
  const BoardPaths paths = BoardPaths::Of(home, settings);
  UserFilesLock lock;
  if (!lock.Acquire(dos, paths.mainDir, "lmcfg")) {
    context.err << "lmcfg import: " << lock.Message() << " Nothing was imported.\n";
    return false;
  }
  const BackupResult backup = MakeBackup(dos, paths, "import", *context.config.backupsKept);
  lock.Release();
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
    message = app.FatalMessage();
    return code;
  });
}

}  // namespace

CommandTable LmcfgCommands() {
  CommandTable table;
  table.program = "lmcfg";
  table.title = "Lumora Configuration & Setup Utility";
  table.version = std::string(kVersion);
  table.about =
      "Edits the node's system configuration (SRCONFIG), the conferences and\n"
      "their list files. Start it in the node's home directory.\n"
      "\n"
      "Without a command the menu starts. The commands are for scripts. FILE\n"
      "is a host path; - is standard output (export) or standard input\n"
      "(import).\n";
  table.epilogue = std::string(
                       "Exit codes: 0 success, 1 failure (the reason on standard error),\n"
                       "2 usage error (the command line or a configuration file is wrong;\n"
                       "nothing done).\n"
                       "\n"
                       "Files: lumora.toml in $XDG_CONFIG_HOME/lumora/ (~/.config/lumora/),\n"
                       "else /etc/lumora/: its [drives] when LUMORA_DRIVES is not set.\n"
                       "\n") +
                   kEnvironmentHelp;
  table.commands.push_back({"", "the menu", "", {}, RunMenu});
  table.commands.push_back(
      {"export", "write the whole configuration as TOML",
       "Writes the whole configuration (every SRCONFIG setting by the screen that\n"
       "edits it, every conference of LMCONF.@@@) as one TOML text to FILE, or\n"
       "to standard output without FILE or with -.\n",
       {Positional("FILE", "host path; - or none: standard output")},
       [](CommandContext& c) {
         const std::string file = c.args.Value("FILE");
         return ScriptCommand(c, [&](Dos& dos) { return RunExportCommand(dos, file == "-" ? "" : file, c.out, c.err); });
       }});
  table.commands.push_back(
      {"import", "check and save a configuration in TOML",
       "Checks a TOML text with the rules of the screens and, when it has no\n"
       "error, saves it as the screens' save does (backups, companion files,\n"
       "paths, the user files for added conferences); every error is listed\n"
       "with its line and key, and nothing is written while there is one.\n"
       "Settings the text leaves out keep their values.\n",
       {Positional("FILE", "host path; -: standard input", true),
        Flag("-n,--dry-run", "check the text and say what would change; write nothing")},
       [](CommandContext& c) {
         const std::string file = c.args.Value("FILE");
         const bool dryRun = c.args.Has("--dry-run");
         return ScriptCommand(c, [&](Dos& dos) {
           if (!dryRun && c.config.backupsKept.value_or(0) > 0 && !BackUpBeforeImport(dos, c)) return kExitFailure;
           return RunImportCommand(dos, HelpFileOptions(), file == "-" ? "/dev/stdin" : file, c.out, c.err, dryRun);
         });
       }});
  return table;
}

}  // namespace lumora
