#pragma once
// lmrasm's commands on users, for scripts:
//   user show NAME|#N [--json] [--show-password]
//   user set NAME|#N FIELD=VALUE...
//   user add NAME [FIELD=VALUE...]
//   user delete NAME|#N      user undelete NAME|#N
//   users list [--where EXPR]... [--fields LIST] [--json|--csv] [--show-password]
//   users set --where EXPR... FIELD=VALUE... [--dry-run]
//   users export FILE [--json|--csv]      users import FILE
// Fields are named as in maint/user_fields; a user is found by name through
// the index files, as the user editor finds one, or by record number (#N).
// Every change is made under the lock of the user files and written as one
// transaction (the new files complete under temporary names, then
// replaced together), with the index files rebuilt in the same transaction
// when names change. A value a field does not take ends the command with
// exit code 2, naming the field and the rule, and nothing is changed.
// Each command has its file (user_show, user_change_commands, users_list,
// users_export_import); what they share is in maint/user_command_board.h
// and maint/user_command_change.h.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "maint/script_commands.h"

namespace lumora {

class Dos;

struct UserCommandArgs {
  std::string home{};                      // the home directory (a DOS path); empty: the current one
  std::string target{};                    // NAME or #N
  std::vector<std::string> assignments{};  // FIELD=VALUE
  std::vector<std::string> where{};        // conditions (maint/user_where.h)
  std::string fields{};                    // users list: names separated by commas
  std::string file{};                      // export and import: a host path
  bool json = false;
  bool csv = false;
  bool dryRun = false;
  bool showPassword = false;
  // Where "password=-" reads the password from (one line), so that it is
  // not seen in the process list; nullptr: nowhere.
  std::istream* input = nullptr;
};

int RunUserShow(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);
int RunUserSet(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);
int RunUserAdd(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);
// The editor's delete mark (Alt-D): deleted "Y" and level 0; undelete
// sets the mark to "N" and leaves the level.
int RunUserDelete(Dos& dos, const UserCommandArgs& args, bool deleted, ScriptStreams& streams);
int RunUsersList(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);
int RunUsersSet(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);
int RunUsersExport(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);
int RunUsersImport(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams);

}  // namespace lumora
