/*
 * Builds the command table of lmrasm: the full-screen menu under the empty name, and the commands
 * that run without a screen. A scripted command passes its job as a callable to ScriptCommand,
 * which finds the home directory, opens the log, builds a Dos on a headless console, runs the job
 * and turns what it wrote into one log line. Two tee buffers make that possible by copying the
 * output while it goes to the caller's streams. The menu goes through RunOnTerminal instead and
 * writes no such line. Both ways take the home directory from HomeDirArgument, so they accept the
 * same spellings.
 */
#include "maint/lmrasm_commands.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>

#include "common/lumora_config.h"
#include "common/services.h"
#include "common/board_backup.h"
#include "maint/job_commands.h"
#include "maint/job_file.h"
#include "common/job_log.h"
#include "maint/lmrasm_app.h"
#include "maint/script_commands.h"
#include "maint/user_command_table.h"
#include "platform/drives.h"
#include "platform/exit_codes.h"
#include "platform/headless_console.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace lumora {

// Returns false only for a host path that no drive covers. Then dosPath is left as it was and the
// reason goes to *why, which must therefore not be null.
bool HomeDirArgument(const CommandContext& context, std::string& dosPath, std::string* why) {
  std::string given = context.args.Value("HOMEDIR");
  if (given.empty()) given = context.config.homeDir;
  // Only a leading slash marks a host path. C:\BBS passes unchanged, and so does the empty string,
  // which stands for the current drive and directory; /srv/bbs/BBS has to go through the drive
  // mapping.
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

// Writes to two streams: what a command says goes to standard output and
// into its log line.
class TeeBuffer : public std::streambuf {
 public:
  // Both arguments are kept as references, so the stream and the string must outlive the buffer.
  // No put area is set, so nothing is held back here: single characters arrive in overflow, longer
  // runs in xsputn.
  TeeBuffer(std::ostream& first, std::string& copy) : first_(first), copy_(copy) {}

 protected:
  int overflow(int c) override {
    // An eof argument carries no character to write; not_eof turns it into a value that does not
    // read as failure.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    first_.put(ch);
    // The copy grows even when the first stream has failed, so the log line still gets the text if
    // standard output is gone.
    copy_ += ch;
    return first_ ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    first_.write(s, n);
    copy_.append(s, static_cast<std::size_t>(n));
    // A count short of n makes the ostream above set its error state, so a failure of the real
    // stream reaches the job's own stream.
    return first_ ? n : 0;
  }
  int sync() override { return first_.flush() ? 0 : -1; }

 private:
  std::ostream& first_;
  std::string& copy_;
};

// The lines a command wrote, as one log line.
std::string OneLine(const std::string& text) {
  std::string line;
  std::istringstream lines(text);
  std::string part;
  while (std::getline(lines, part)) {
    // Text before the last carriage return was overwritten on the screen, as a progress display
    // does, so only the rest counts. With the erase sequence dropped as well, "50%\r\x1b[KDone"
    // becomes "Done".
    const std::size_t cr = part.rfind('\r');
    if (cr != std::string::npos) part = part.substr(cr + 1);
    if (part.rfind("\x1b[K", 0) == 0) part = part.substr(3);
    // Empty lines leave no trace: "a", "" and "b" give "a | b".
    if (!part.empty()) line += (line.empty() ? "" : " | ") + part;
  }
  return line;
}

// A command for scripts: the board's home directory found, a Dos on a
// console nobody sees, the streams, and the log line of the job (the log
// file of --log, else of lumora.toml; syslog with --syslog or syslog =
// true). `logged` false: the job logs its own lines (a job file's steps).
template <typename Job>
int ScriptCommand(CommandContext& context, std::string_view name, Job job, bool logged = true,
                  std::string logFile = {}, bool syslog = false) {
  // Home directory and log are settled before the job starts, so an error in either ends the
  // command with no board file touched.
  std::string home, why;
  if (!HomeDirArgument(context, home, &why)) {
    context.err << "lmrasm: " << why << "\n";
    return kExitUsage;
  }
  JobLog log;
  // The order is --log, then the logFile argument (a job file's log_file), then lumora.toml.
  if (context.args.Has("--log")) logFile = context.args.Value("--log");
  if (logFile.empty()) logFile = context.config.logFile;
  // Any one of the three sources turns syslog on, and none can turn it off again: syslog = false
  // in a job file does not cancel syslog = true in lumora.toml.
  syslog = syslog || context.args.Has("--syslog") || context.config.syslog;
  // A dry run writes nothing, its log line neither.
  const bool dryRun = context.args.Has("--dry-run");
  // The log is opened before the job, so that a log file which cannot be written stops the command
  // while nothing has been changed yet.
  if (!dryRun && !log.Open(logFile, syslog, &why)) {
    context.err << "lmrasm: " << why << "\n";
    return kExitFailure;
  }
  std::string said, complained;
  // Declaration order matters here: the strings come first, then the buffers that refer to them,
  // then the streams on the buffers, so that they are destroyed in the reverse order.
  TeeBuffer outBuffer(context.out, said), errBuffer(context.err, complained);
  std::ostream out(&outBuffer), err(&errBuffer);
  HeadlessConsole quiet;
  Dos dos(quiet, context.drives);
  // The terminal test asks the process's standard error directly, since err is now a tee stream
  // without a descriptor of its own.
  ScriptStreams streams{out, err, ::isatty(STDERR_FILENO) != 0};
  streams.dryRun = dryRun;
  streams.json = context.args.Has("--json");
  // Without backups_kept the count is 0 and the job makes no backup set first. The backup and
  // restore commands use BackupsKept instead, which never yields 0 from the configuration.
  streams.backupsKept = context.config.backupsKept.value_or(0);
  const int code = job(dos, home, streams, log);
  out.flush();
  // The line reads name, home directory, result word, text, for example "index C:\BBS: " and so
  // on; with an empty home the name stands alone. Error output is added only for codes other than
  // success and problems. Anything but success, found problems included, is passed to the log as a
  // failure.
  if (logged && log.Active()) {
    const std::string shown = home.empty() ? std::string() : " " + home;
    log.Line(std::string(name) + shown + ": " + std::string(ResultWord(code)) + ": " +
                 OneLine(said + (code == kExitSuccess || code == kExitProblems ? "" : complained)),
             code != kExitSuccess);
  }
  return code;
}

// The options every job has.
std::vector<CommandOption> WithLogOptions(std::vector<CommandOption> options) {
  options.push_back(Value("--log", "FILE", "append a line with the time and the result to FILE"));
  options.push_back(Flag("--syslog", "send that line to syslog (ident lmrasm, facility user)"));
  // Counts from the end, so these two statements rely on --log and --syslog having just been
  // appended in that order. Both stay out of the synopsis.
  options[options.size() - 2].inSynopsis = false;
  options.back().inSynopsis = false;
  return options;
}

// Stands last wherever a command has another positional (JOBFILE, ID), so the first plain word
// goes to that one and the second is the home directory.
CommandOption HomeOption() {
  return Positional("HOMEDIR", "the board's home directory, a DOS path or a host path inside a drive");
}

int RunMenu(CommandContext& context) {
  std::string home, why;
  if (!HomeDirArgument(context, home, &why)) {
    context.err << "lmrasm: " << why << "\n";
    return kExitUsage;
  }
  const int backupsKept = context.config.backupsKept.value_or(0);
  // The lambda holds home by reference, which is fine only because it runs before RunMenu returns.
  return RunOnTerminal(context, [&home, backupsKept](TerminalConsole& console, Dos& dos, std::string& message) {
    LmrasmOptions options;
    options.commandTail = home;
    options.backupsKept = backupsKept;
    options.helpIndexPath = HelpFileHostPath("lmrasm.ndx");
    options.helpTextPath = HelpFileHostPath("lmrasm.hlp");
    options.replaceProgram = [&console](const std::vector<std::string>& programArgv) {
      // Must come before the exec, while the console object still exists to do it. ExecProgram
      // returns only on failure; its errno goes back to the app, which then shows a message and
      // the menu again.
      console.PrepareForExec();
      return ExecProgram(console, programArgv);
    };
    LmrasmApp app(dos, std::move(options));
    const int code = app.Run();
    // Copied out because app ends with this lambda, while the message is shown after the terminal
    // has been given back.
    message = app.FinalMessage();
    return code;
  });
}

// The board jobs of the menu's items, for scripts.
CommandEntry IndexCommand() {
  return {"index", "rebuild the user index files PCBNDX.A-Z (item [2])",
          "Rebuilds the user index files PCBNDX.A-Z from USERS, as item [2] does.\n",
          WithLogOptions({HomeOption()}),
          [](CommandContext& c) {
            return ScriptCommand(c, "index", [](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog&) {
              return RunIndexCommand(dos, home, streams);
            });
          },
          true};
}

CommandEntry PackCommand() {
  return {"pack", "remove the users marked deleted (item [3])",
          "Removes the users marked deleted, keeping the old files as USERS.BAK and\n"
          "Cosys.bak, then rebuilds the index (item [3]). When no user is marked\n"
          "deleted no file is replaced. With backups_kept in lumora.toml a backup\n"
          "set is made first.\n",
          WithLogOptions({Flag("-n,--dry-run", "list the users who would go; write nothing"),
                          Flag("--json", "with --dry-run: the list as JSON"), HomeOption()}),
          [](CommandContext& c) {
            // The --dry-run and --json flags are not passed here; ScriptCommand has already put
            // them in streams.
            return ScriptCommand(c, "pack", [](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog&) {
              return RunPackCommand(dos, home, streams);
            });
          },
          true};
}

CommandEntry PurgeCommand() {
  return {"purge", "remove the users who last called before a date (item [4])",
          "Removes the users who last called before DATE (MMDDYY or YYYY-MM-DD;\n"
          "two-digit years 80-99 are 1980-1999, 00-79 are 2000-2079), or more than\n"
          "N days ago with --inactive-days N, and whose security level is below\n"
          "LEVEL, keeping the old USERS as users.old, then rebuilds the index\n"
          "(item [4]). A date that names no real day is refused. When no user\n"
          "would go no file is replaced. With backups_kept in lumora.toml a backup\n"
          "set is made first.\n",
          WithLogOptions({Value("--before", "DATE", "the oldest last call to keep, MMDDYY or YYYY-MM-DD"),
                          Value("--inactive-days", "N", "keep the users who called in the last N days"),
                          Value("--below", "LEVEL", "the lowest security level to keep (0-255)", true),
                          Flag("-n,--dry-run", "list the users who would go; write nothing"),
                          Flag("--json", "with --dry-run: the list as JSON"), HomeOption()}),
          [](CommandContext& c) {
            // Captures c because the options are read inside the job. Both --before and
            // --inactive-days are handed on as typed, an absent one as an empty string, and
            // RunPurgeCommand deals with the choice.
            return ScriptCommand(c, "purge", [&c](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog&) {
              return RunPurgeCommand(dos, home, c.args.Value("--before"), c.args.Value("--below"), streams,
                                     c.args.Value("--inactive-days"));
            });
          },
          true};
}

CommandEntry CheckCommand() {
  return {"check", "check that the board's files are in step",
          "Checks that the board's files are in step: one line per problem.\n"
          "--repair mends what can be mended safely (an interrupted job first:\n"
          "finished or undone by its record) and says what it did; --json writes\n"
          "the result for programs: {\"version\": 1, ..., \"problems\": [{\"code\": ...,\n"
          "\"file\": ..., \"problem\": ..., \"repairable\": ...}], \"repaired\": [...]}.\n",
          WithLogOptions({Flag("--repair", "mend what can be mended safely"), Flag("--json", "write the result as JSON"),
                          HomeOption()}),
          [](CommandContext& c) {
            return ScriptCommand(c, "check", [&c](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog&) {
              return RunCheckCommand(dos, home, c.args.Has("--repair"), c.args.Has("--json"), streams);
            });
          },
          true};
}

// "lmrasm run JOBFILE": the job file read and parsed before anything runs.
int RunJobFileCommand(CommandContext& c) {
  // The job file is read here, ahead of ScriptCommand, because its log_file and syslog are needed
  // to open the log.
  const std::string file = c.args.Value("JOBFILE");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Tests the file stream, not text: an empty file sets the fail state of text only, and goes on
  // to the parser as an empty string.
  if (!in) {
    c.err << "lmrasm run: cannot read " << file << "\n";
    return kExitUsage;
  }
  JobFile job;
  std::string why;
  if (!ParseJobFile(text.str(), file, job, &why)) {
    c.err << "lmrasm run: " << why << "; nothing was run\n";
    return kExitUsage;
  }
  return ScriptCommand(
      c, "run",
      [&](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog& log) {
        // RunJobFile gets the log itself and writes a line per step; the false below keeps
        // ScriptCommand from adding one for the whole run.
        return RunJobFile(dos, home, job, file, streams, log);
      },
      false, job.logFile, job.syslog.value_or(false));
}

CommandEntry RunCommand() {
  return {"run", "run the steps of a job file under one lock",
          "Runs the [[step]] tables of the TOML file JOBFILE in order under one lock:\n"
          "job = \"check\" (repair = true), \"index\", \"pack\", \"purge\" (before =\n"
          "\"YYYY-MM-DD\" or inactive_days = N, and below = LEVEL), \"backup\" (keep = N),\n"
          "\"export\" (file = \"PATH\", lmcfg's TOML). Stops at the first step that does\n"
          "not succeed; one summary line per step; the exit code is the worst.\n"
          "log_file and syslog in the job file work as --log and --syslog. An error\n"
          "in the job file is named by file and line, and nothing runs.\n",
          WithLogOptions({Positional("JOBFILE", "the job file (TOML)", true),
                          Flag("-n,--dry-run", "say what each step would do; write nothing"), HomeOption()}),
          RunJobFileCommand, true};
}

// The sets kept: backups_kept of lumora.toml, else the default.
int BackupsKept(const CommandContext& c) {
  // A configured 0 means no automatic sets for pack and purge, but a backup asked for by name
  // needs a count, so 0 or less falls back to the default here.
  return c.config.backupsKept.value_or(0) > 0 ? *c.config.backupsKept : kDefaultBackupsKept;
}

int RunBackup(CommandContext& c) {
  int keep = BackupsKept(c);
  if (c.args.Has("--keep")) {
    const std::string n = c.args.Value("--keep");
    // At most three digits reach stoi, so it can neither throw nor overflow. All else becomes 0
    // and fails the range test below: "007" gives 7, while "", "-5" and "1000" give 0.
    keep = n.size() <= 3 && n.find_first_not_of("0123456789") == std::string::npos && !n.empty() ? std::stoi(n) : 0;
    if (keep < 1 || keep > kMaxBackupsKept) {
      return UsageError(c.program, "--keep wants a number 1-100 (got \"" + n + "\")", c.err, "backup");
    }
  }
  return ScriptCommand(c, "backup", [keep](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog&) {
    return RunBackupCommand(dos, home, keep, streams);
  });
}

int RunRestore(CommandContext& c) {
  const bool list = c.args.Has("--list");
  std::string id = c.args.Value("ID");
  // A copy, so that the word can be moved to HOMEDIR without changing the caller's arguments.
  CommandArgs args = c.args;
  // "restore --list C:\BBS": the one word is the home directory.
  if (list && !id.empty() && !c.args.Has("HOMEDIR")) {
    args.Add("HOMEDIR", id);
    id.clear();
  }
  // True when both or neither are given. "restore" alone compares false with false and is refused;
  // "--list" with an ID and a home directory compares true with true and is refused too.
  if (list == !id.empty()) {
    return UsageError(c.program, "give --list or the ID of a backup set", c.err, "restore");
  }
  // ScriptCommand reads HOMEDIR from the context it is given, so the changed arguments need a
  // context of their own.
  CommandContext context{args, c.drives, c.config, c.out, c.err, c.program};
  const int keep = BackupsKept(c);
  // The last argument is false for a listing, which changes nothing and so leaves no log line.
  return ScriptCommand(context, list ? "restore --list" : "restore",
                       [&](Dos& dos, const std::string& home, ScriptStreams& streams, JobLog&) {
                         return list ? RunRestoreListCommand(dos, home, streams)
                                     : RunRestoreCommand(dos, home, id, keep, streams);
                       },
                       !list);
}

// The backup sets.
CommandEntry BackupCommand() {
  return {"backup", "keep a backup set of the board's files",
          "Copies the board's files that must agree (USERS, lmextusr, the co-sysop\n"
          "file, PCBNDX.A-Z, SRCONFIG, LMCONF.@@@, lmconf.sec, LMRASM.CFG) into a\n"
          "dated folder below MainDir\\BACKUP, under the lock, and keeps the newest\n"
          "N sets (default: backups_kept of lumora.toml, else 5).\n",
          WithLogOptions({Value("--keep", "N", "the number of sets kept (1-100)"), HomeOption()}), RunBackup, true};
}

CommandEntry RestoreCommand() {
  return {"restore", "list the backup sets, or put one back",
          "With --list, one line per backup set, oldest first: its ID, its time, the\n"
          "job that made it and the users it holds. With ID, puts that set back as\n"
          "one transaction, after a backup of the files as they are.\n",
          WithLogOptions({Flag("--list", "list the backup sets"), Positional("ID", "the set to put back"), HomeOption()}),
          RunRestore, true};
}

}  // namespace

CommandTable LmrasmCommands() {
  CommandTable table = NewCommandTable(
      "lmrasm", "Lumora Sysop Maintenance Utility",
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
      "error when it is a terminal. Every command but the menu also takes\n"
      "--log FILE and --syslog: a line with the time, the job and its result.\n",
      "Exit codes: 0 success (check: no problem found), 1 failure (nothing\n"
      "or not everything done; the reason on standard error), 2 usage error\n"
      "(the command line or a configuration file is wrong; nothing done),\n"
      "3 check found problems (with --repair: problems it could not mend).\n",
      "[drives], home_dir, log_file, syslog, backups_kept.");
  // The empty name is what a command line without a command selects. The menu takes HOMEDIR only,
  // without the log options.
  table.commands = {{"", "the menu", "", {HomeOption()}, RunMenu},
                    IndexCommand(),
                    PackCommand(),
                    PurgeCommand(),
                    CheckCommand(),
                    RunCommand(),
                    BackupCommand(),
                    RestoreCommand()};
  // Has to follow the assignment above, which replaces the whole list and would drop entries added
  // earlier. HomeDirArgument goes along so that these commands find the home directory by the same
  // rules.
  AddUserCommands(table, HomeDirArgument);
  return table;
}

}  // namespace lumora
