/*
 * Builds the "user" and "users" subcommands on a CLI11 application and runs the one that was
 * parsed. The constructor binds the options of all verbs to one shared UserCommandArgs and pairs
 * each verb's subcommand with its function in verbs_. The application must parse its command line
 * between construction and the calls of Chosen and Run, because both go by CLI11's parsed marks.
 */
#include "maint/user_command_line.h"

#include <iostream>

namespace lumora {

UserCommandLine::UserCommandLine(CLI::App& cli) {
  // CLI11 keeps references to these fields and fills them while parsing. They live on the heap
  // behind args_, so moving the UserCommandLine, as its move constructor allows, leaves the bound
  // addresses valid.
  UserCommandArgs& a = *args_;
  a.input = &std::cin;
  user_ = cli.add_subcommand("user", "show, change, add or delete one user");
  users_ = cli.add_subcommand("users", "list, change, export or import users");
  // Exactly one verb must follow, so "lmrasm user" alone is refused by the parser and never
  // reaches Run.
  user_->require_subcommand(1);
  users_->require_subcommand(1);
  // This helper and those below declare an option the same way for each verb that takes it. They
  // capture only the reference to the heap object and are used within this constructor.
  const auto home = [&a](CLI::App* command) {
    command->add_option("--home", a.home, "home directory (DOS path) holding SRCONFIG; default: the current one");
  };
  const auto target = [&a](CLI::App* command) {
    command->add_option("NAME", a.target, "the user's name, or #N for record N")->required();
  };
  const auto assignments = [&a](CLI::App* command, bool required) {
    CLI::Option* option = command->add_option("FIELD=VALUE", a.assignments, "the fields to set");
    if (required) option->required();
  };
  const auto where = [&a](CLI::App* command) {
    // An option bound to a list would go on taking the words after it. With this, each --where
    // takes one condition, and a second condition needs its own --where.
    command->add_option("--where", a.where, "a condition every user listed meets (repeatable)")
        ->allow_extra_args(false);
  };
  const auto showPassword = [&a](CLI::App* command) {
    command->add_flag("--show-password", a.showPassword, "show the password instead of ********");
  };
  const auto format = [&a](CLI::App* command) {
    command->add_flag("--json", a.json, "JSON");
    command->add_flag("--csv", a.csv, "CSV");
  };

  CLI::App* show = user_->add_subcommand("show", "every field of one user");
  target(show);
  show->add_flag("--json", a.json, "JSON");
  showPassword(show);
  home(show);
  verbs_.push_back({show, RunUserShow});

  CLI::App* set = user_->add_subcommand("set", "change fields of one user");
  target(set);
  assignments(set, true);
  showPassword(set);
  home(set);
  verbs_.push_back({set, RunUserSet});

  CLI::App* add = user_->add_subcommand("add", "add a user");
  target(add);
  // Here the fields may be left out, so a user can be added by name alone.
  assignments(add, false);
  home(add);
  verbs_.push_back({add, RunUserAdd});

  CLI::App* remove = user_->add_subcommand("delete", "mark a user deleted (the pack removes them)");
  target(remove);
  home(remove);
  // RunUserDelete takes an extra flag, true to mark and false to unmark, so a lambda fits it to
  // the signature of Verb::run. It must capture nothing, or it would not convert to a plain
  // function pointer.
  verbs_.push_back({remove, [](Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
                      return RunUserDelete(dos, args, true, streams);
                    }});

  CLI::App* undelete = user_->add_subcommand("undelete", "take the delete mark off a user");
  target(undelete);
  home(undelete);
  verbs_.push_back({undelete, [](Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
                      return RunUserDelete(dos, args, false, streams);
                    }});

  CLI::App* list = users_->add_subcommand("list", "list users");
  where(list);
  list->add_option("--fields", a.fields, "the fields to list, separated by commas");
  format(list);
  showPassword(list);
  home(list);
  verbs_.push_back({list, RunUsersList});

  CLI::App* setMany = users_->add_subcommand("set", "change fields of every user --where selects");
  where(setMany);
  assignments(setMany, true);
  setMany->add_flag("--dry-run", a.dryRun, "say what would change, change nothing");
  showPassword(setMany);
  home(setMany);
  verbs_.push_back({setMany, RunUsersSet});

  CLI::App* exportUsers = users_->add_subcommand("export", "write every user to a file");
  exportUsers->add_option("FILE", a.file, "the file (host path); written readable by its owner only")->required();
  format(exportUsers);
  home(exportUsers);
  verbs_.push_back({exportUsers, RunUsersExport});

  CLI::App* importUsers = users_->add_subcommand("import", "replace the users by those of an export");
  importUsers->add_option("FILE", a.file, "the file (host path), JSON or CSV")->required();
  home(importUsers);
  verbs_.push_back({importUsers, RunUsersImport});
}

bool UserCommandLine::Chosen() const { return user_->parsed() || users_->parsed(); }

// Takes the first verb in the order of registration that was parsed; kExitUsage is left for a call
// when Chosen is false.
int UserCommandLine::Run(Dos& dos, ScriptStreams& streams) const {
  for (const Verb& verb : verbs_) {
    if (verb.command->parsed()) return verb.run(dos, *args_, streams);
  }
  return kExitUsage;
}

}  // namespace lumora
