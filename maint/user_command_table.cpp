/*
 * Describes the user commands as entries of the command table, each with its help, its options and
 * a function that runs it. AddUserCommands hands each entry to Add, which appends --home and wraps
 * the command's function in a call of RunUserCommand. When an entry runs, RunUserCommand finds the
 * home directory, copies the parsed options into a UserCommandArgs and calls the function with a
 * Dos on a headless console. The option names declared here and those looked up there must
 * therefore stay the same.
 */
#include "maint/user_command_table.h"

#include <iostream>
#include <string>
#include <vector>

#include "maint/user_commands.h"
#include "platform/headless_console.h"
#include "common/lumora_config.h"
#include "common/services.h"

namespace lumora {
namespace {

using Run = int (*)(Dos&, const UserCommandArgs&, ScriptStreams&);

CommandOption HomeOption() {
  return Value("--home", "HOMEDIR", "the board's home directory, a DOS path or a host path inside a drive");
}
CommandOption TargetOption() { return Positional("NAME", "the user's whole name, or #N for record N", true); }
// Repeated, so that several words such as level=50 city=PARIS all arrive in the list
// RunUserCommand reads. Only whether at least one is needed differs between the commands.
CommandOption AssignmentsOption(bool required) {
  CommandOption option = Positional("FIELD=VALUE", "a field and its new value (password=-: from standard input)",
                                    required);
  option.repeated = true;
  return option;
}
CommandOption WhereOption() {
  // Each --where adds one condition to the list, and a user must meet all of them to be selected.
  CommandOption option = Value("--where", "EXPR", "a condition every user selected meets (level<20, !deleted)");
  option.repeated = true;
  return option;
}
CommandOption ShowPasswordOption() { return Flag("--show-password", "show the password instead of ********"); }

// The command line as the user commands take it, and the run on a console
// nobody sees.
int RunUserCommand(CommandContext& c, HomeDirOf homeDirOf, Run run) {
  // Takes the parsed words in c and returns the command's exit code, or kExitUsage when the home
  // directory cannot be found, in which case the command's function is not called.
  UserCommandArgs args;
  // --home as HOMEDIR is for the other commands: a DOS path, or a host
  // path inside a drive.
  CommandArgs home;
  // homeDirOf looks for its directory under the name HOMEDIR, so the value of --home is passed on
  // under that name in an argument list of its own. Without --home the list stays empty and
  // homeDirOf decides what that means.
  if (c.args.Has("--home")) home.Add("HOMEDIR", c.args.Value("--home"));
  // The rest of the context is that of the running command, so the home directory is looked for
  // with the same drives and configuration.
  const CommandContext homeContext{home, c.drives, c.config, c.out, c.err, c.program};
  std::string why;
  if (!homeDirOf(homeContext, args.home, &why)) {
    c.err << "lmrasm: " << why << "\n";
    return kExitUsage;
  }
  // One block serves all the commands and asks also for options the running one does not declare,
  // such as --fields for "user show". A new option has to be copied here as well as declared
  // below, or the command never sees it.
  args.target = c.args.Value("NAME");
  args.assignments = c.args.Values("FIELD=VALUE");
  args.where = c.args.Values("--where");
  args.fields = c.args.Value("--fields");
  args.file = c.args.Value("FILE");
  args.json = c.args.Has("--json");
  args.csv = c.args.Has("--csv");
  // Declared as "-n,--dry-run" but looked up by its long name alone.
  args.dryRun = c.args.Has("--dry-run");
  args.showPassword = c.args.Has("--show-password");
  // The source of the line that password=- reads.
  args.input = &std::cin;
  // Declared before dos, which is built on it, so that it is destroyed after dos.
  HeadlessConsole quiet;
  Dos dos(quiet, c.drives);
  ScriptStreams streams{c.out, c.err, false};
  // Without backups_kept in the configuration the count is 0.
  streams.backupsKept = c.config.backupsKept.value_or(0);
  return run(dos, args, streams);
}

// Adds one command to the table. The options come by value because --home is appended to the
// caller's list, which puts it last in each command.
void Add(CommandTable& table, HomeDirOf homeDirOf, std::string name, std::string summary, std::string details,
         std::vector<CommandOption> options, Run run) {
  options.push_back(HomeOption());
  // The table keeps this function after Add has returned, so run and homeDirOf are captured by
  // value; both are plain function pointers.
  table.commands.push_back({std::move(name), std::move(summary), std::move(details), std::move(options),
                            [run, homeDirOf](CommandContext& c) {
                              return RunUserCommand(c, homeDirOf, run);
                            },
                            true});
}

// Written by hand and not built from the field table, so a field added there must be added here
// too. The field "record" is left out, as it cannot be set.
constexpr std::string_view kFieldsHelp =
    "Fields: name, city, password, data_phone, voice_phone, last_called,\n"
    "expire_date, level, times_called, screen_lines, uploads, downloads,\n"
    "ul_bytes, dl_bytes, dl_today, time_used, protocol, private_files_ok,\n"
    "private_files_available, deleted, registered, co_sysop (see lmrasm(1)).\n";

}  // namespace

// The names hold both words, "user show" and not "show", so "user set" and "users set" stay
// separate entries. The list of fields is appended to the details of the commands that take or
// show single fields.
void AddUserCommands(CommandTable& table, HomeDirOf homeDirOf) {
  const std::string fields(kFieldsHelp);
  Add(table, homeDirOf, "user show", "every field of one user",
      "Shows every field of the user (found by the whole name through the\n"
      "index, as the user editor finds one, or by record number #N), the\n"
      "extended and co-sysop records and the registration per conference.\n" + fields,
      {TargetOption(), Flag("--json", "write the user as JSON"), ShowPasswordOption()}, RunUserShow);
  Add(table, homeDirOf, "user set", "change fields of one user",
      "Changes the fields named, with the user editor's rules, under the lock\n"
      "and in one transaction; a value a field does not take ends with exit\n"
      "code 2, naming the field and the rule, and nothing is changed.\n" + fields,
      {TargetOption(), AssignmentsOption(true), ShowPasswordOption()}, RunUserSet);
  // NAME has its own description here, since it is a new name and not a user to be found or a #N.
  // The option must still be called NAME, because RunUserCommand fills args.target from that word.
  Add(table, homeDirOf, "user add", "add a user",
      "Appends a user as the user editor's Alt-A does, with the fields given.\n" + fields,
      {Positional("NAME", "the new user's name", true), AssignmentsOption(false)}, RunUserAdd);
  // The lambda supplies the flag that RunUserDelete takes beyond the signature of Run: true sets
  // the mark, and false in the next entry takes it off.
  Add(table, homeDirOf, "user delete", "mark a user deleted (the pack removes them)",
      "Sets the user editor's delete mark (Alt-D): deleted Y and level 0.\n", {TargetOption()},
      [](Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) { return RunUserDelete(dos, args, true, streams); });
  Add(table, homeDirOf, "user undelete", "take the delete mark off a user", "Sets deleted to N; the level stays.\n",
      {TargetOption()},
      [](Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) { return RunUserDelete(dos, args, false, streams); });
  Add(table, homeDirOf, "users list", "list the users some conditions select",
      "Lists, in record order, the users every --where holds for: the fields\n"
      "of --fields (default record,name,city,level,last_called) as columns,\n"
      "CSV or JSON. EXPR: level<20, last_called<2025-01-01, name~WILSON,\n"
      "deleted, !deleted, registered~3; operators < <= > >= = != ~.\n" + fields,
      {WhereOption(), Value("--fields", "LIST", "the fields, separated by commas"),
       Flag("--json", "a JSON array"), Flag("--csv", "CSV with a header line"), ShowPasswordOption()},
      RunUsersList);
  Add(table, homeDirOf, "users set", "change fields of every user some conditions select",
      "Changes the fields named for every user every --where holds for (at\n"
      "least one --where), in one transaction; every change is checked first,\n"
      "so one refused value changes nobody.\n" + fields,
      {WhereOption(), AssignmentsOption(true), Flag("-n,--dry-run", "say what would change; write nothing"),
       ShowPasswordOption()},
      RunUsersSet);
  // FILE reaches both export and import through args.file, so the two entries must keep the same
  // option name.
  Add(table, homeDirOf, "users export", "write every user, every byte, to a file",
      "Writes every user with every byte of the records to FILE (a host path,\n"
      "readable by its owner only): JSON, or CSV with --csv or a name ending\n"
      "in .csv. Texts in UTF-8, dates as ISO dates.\n",
      {Positional("FILE", "the file to write; - for standard output", true), Flag("--json", "JSON"), Flag("--csv", "CSV")},
      RunUsersExport);
  Add(table, homeDirOf, "users import", "replace the users by those of an export",
      "Replaces the users by those of FILE (an export, JSON or CSV), checking\n"
      "every value; all or nothing. An export followed by an import gives the\n"
      "user and index files back byte for byte.\n",
      {Positional("FILE", "the file to read; - for standard input", true)}, RunUsersImport);
}

}  // namespace lumora
