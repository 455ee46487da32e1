/*
 * Changes single users from the command line: sets fields, marks or unmarks a user as deleted, or
 * adds one. The assignments are collected first; then the board is opened under its lock, the
 * changes are applied to a copy of the user in memory, and Rewrite puts the result in the files. A
 * rejected value therefore leaves the user files as they were. Set and delete share ChangeOneUser,
 * while add builds its user from the editor's defaults.
 */
#include "maint/user_commands.h"

#include <string>
#include <vector>

#include "maint/user_command_board.h"
#include "maint/user_command_change.h"

namespace lumora {

using namespace user_command;

// ---- user set / add / delete --------------------------------------------------------------

namespace {

// The change of one user, under the lock, in one transaction.
int ChangeOneUser(Dos& dos, const UserCommandArgs& args, const std::vector<Assignment>& changes,
                  std::string_view job, ScriptStreams& streams) {
  // The user is read, compared and rewritten through this one opened board, so the record number
  // found stays valid up to the rewrite.
  LockedBoard b;
  if (!OpenForChange(dos, args, streams, b)) return kExitFailure;
  const auto record = FindTarget(dos, b.board, b.users, args.target, streams);
  if (!record) return kExitFailure;
  const int confCount = ConfCountOf(b.board);
  UserData before, after;
  b.users.Read(*record, before);
  after = before;
  // Works on the copy, since before is still needed for the comparison and for the old name.
  const SetResult result = Apply(changes, after, confCount);
  if (!result.ok) {
    streams.err << "lmrasm: " << result.error << "; nothing was changed\n";
    return kExitUsage;
  }
  // An empty text means that the new values equal the old ones, and the files are then not
  // rewritten at all.
  const std::string what = Differences(before, after, confCount, args.showPassword);
  if (what.empty()) {
    streams.out << "#" << *record << " " << NameOf(before) << ": nothing to change\n";
    return kExitSuccess;
  }
  FilesTouched touched = TouchedBy(changes, confCount);
  // The index is searched by name, and the record keeps its number here, so an unchanged name
  // needs no new index.
  touched.index = touched.index && NameOf(before) != NameOf(after);
  const int code = Rewrite(
      dos, b.board, b.users, touched, job,
      [&](std::int32_t n, UserData& user) {
        // Only the record found is replaced; the others go through as they were read.
        if (n == *record) user = after;
        return true;
      },
      {}, streams);
  if (code == kExitSuccess) streams.out << "#" << *record << " " << NameOf(after) << ": " << what << "\n";
  return code;
}

}  // namespace

int RunUserSet(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  std::vector<Assignment> changes;
  // Parsed before the board is opened, so a mistyped assignment ends the command without taking
  // the lock.
  if (!ParseAssignments(args.assignments, args.input, changes, streams)) return kExitUsage;
  if (changes.empty()) {
    streams.err << "lmrasm: user set needs FIELD=VALUE; the fields are " << UserFieldNames(false) << "\n";
    return kExitUsage;
  }
  return ChangeOneUser(dos, args, changes, "user set", streams);
}

int RunUserDelete(Dos& dos, const UserCommandArgs& args, bool deleted, ScriptStreams& streams) {
  // Deleting is an ordinary assignment to one field: the record keeps its place and number in the
  // file.
  return ChangeOneUser(dos, args, {{&UserField("deleted"), deleted ? "Y" : "N"}},
                       deleted ? "user delete" : "user undelete", streams);
}

int RunUserAdd(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  // The target is the new user's name here, not a user to look up, and goes in as the first
  // assignment.
  std::vector<Assignment> changes{{&UserField("name"), args.target}};
  if (!ParseAssignments(args.assignments, args.input, changes, streams)) return kExitUsage;
  LockedBoard b;
  if (!OpenForChange(dos, args, streams, b)) return kExitFailure;
  const int confCount = ConfCountOf(b.board);
  // As the editor adds one (Alt-A, then the fields typed).
  const CalendarDate today = Today();
  UserData user;
  // The defaults must be complete before Apply runs, or they would overwrite the values given. A
  // date that cannot be stored is passed as six blanks.
  StartNewUser(confCount, user.record, user.extended);
  const CoSysopRecord coSysop = BuildSavedUser(
      NewUserFields(confCount, IsStorable(today) ? StoredDateText(today) : "      "), confCount, user.record,
      user.extended);
  user.coSysop.assign(coSysop.bytes().begin(), coSysop.bytes().end());
  const SetResult result = Apply(changes, user, confCount);
  if (!result.ok) {
    streams.err << "lmrasm: " << result.error << "; nothing was changed\n";
    return kExitUsage;
  }
  // Checked after Apply, on the name as the record now holds it. A name starting with a blank is
  // refused like an empty one.
  const std::string name = NameOf(user);
  if (name.empty() || name[0] == ' ') {
    streams.err << "lmrasm: a new user needs a name; nothing was changed\n";
    return kExitUsage;
  }
  // The files reach the new record together: the co-sysop and extended
  // files are rewritten too, filled up to it where they are short.
  FilesTouched touched{true, true, true};
  // No existing user is changed; the new one is handed over separately, to go behind them.
  const int code = Rewrite(dos, b.board, b.users, touched, "user add",
                           [](std::int32_t, UserData&) { return true; }, {user}, streams);
  // The new record is one past the users counted at opening: with 120 users it is #121.
  if (code == kExitSuccess) streams.out << "#" << b.users.Count() + 1 << " " << name << ": added\n";
  return code;
}

}  // namespace lumora
