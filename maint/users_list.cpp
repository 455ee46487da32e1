/*
 * Lists chosen users of a board, or changes fields of chosen users. Both commands parse their
 * words first and give up on a bad one before the board is opened. The listing walks the records
 * in order, tests each against the conditions and adds a line or a JSON row. The change goes over
 * the users twice under one LockedBoard: a trial on copies in memory that reports each difference,
 * then, after a backup, the rewriting, which tests and applies everything again.
 */
#include "maint/user_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "maint/user_command_board.h"
#include "maint/user_command_change.h"
#include "maint/user_fields.h"
#include "maint/user_transfer.h"
#include "maint/user_where.h"

namespace lumora {

using namespace user_command;

namespace {

// Stops at the first word that does not parse and reports it; `out` then still holds the
// conditions before it, so a caller must give up on false.
bool ParseConditions(const std::vector<std::string>& words, std::vector<UserCondition>& out,
                     ScriptStreams& streams) {
  for (const std::string& word : words) {
    std::string error;
    const auto condition = ParseUserCondition(word, error);
    if (!condition) {
      streams.err << "lmrasm: --where " << error << "\n";
      return false;
    }
    out.push_back(*condition);
  }
  return true;
}

// With no conditions this is true for every user: a list without --where shows them all, and
// RunUsersSet has to refuse an empty list itself.
bool MeetsAll(const std::vector<UserCondition>& conditions, const UserData& user, std::int32_t record,
              int confCount) {
  return std::ranges::all_of(conditions, [&](const UserCondition& c) { return UserMeets(c, user, record, confCount); });
}

}  // namespace

// ---- users list / set ---------------------------------------------------------------------

namespace {

// One user as a line of "users list": CSV, or texts in columns of their
// field's width. `value` is a buffer used again.
// The width of a field's column in the plain list.
std::size_t ListColumnWidth(const UserFieldEntry& field) {
  switch (field.kind) {
    case UserValueKind::kText: return field.bytes.width;
    case UserValueKind::kNumber: return 7;
    case UserValueKind::kDate: return 10;
    default: return 0;
  }
}

// The padding is worked out from `shown`, not from the length of `value`. A number shown in 2
// characters gets 7 - 2 = 5 blanks before it. Anything wider than its column is written whole and
// pushes the rest of the line along.
void AppendListLine(std::string& out, std::string& value, const std::vector<const UserFieldEntry*>& fields,
                    const UserData& user, std::int32_t n, int confCount, const UserCommandArgs& args) {
  bool firstValue = true;
  for (const UserFieldEntry* field : fields) {
    value.clear();
    std::size_t shown = 0;
    // The record number is not part of the user data, so it comes from `n`.
    if (field->name == "record") {
      value = std::to_string(n);
      shown = value.size();
    } else if (field->name == "password" && !args.showPassword) {
      value = ShownText(*field, user, confCount, false);
      shown = value.size();
    } else {
      shown = AppendUserFieldText(value, *field, user, confCount);
    }
    if (args.csv) {
      if (!firstValue) out.push_back(',');
      if (field->kind == UserValueKind::kText) AppendCsvText(out, value); else AppendCsvValue(out, value);
    } else {
      if (!firstValue) out += "  ";
      // Numbers to the right of a column of seven digits (the record
      // numbers of a board of millions), texts and dates to the left of
      // their field's width, so that the columns stand under each other.
      const std::size_t width = ListColumnWidth(*field);
      // The test for shown < width also keeps the unsigned subtraction from wrapping round to a
      // huge count.
      if (field->kind == UserValueKind::kNumber && shown < width) out.append(width - shown, ' ');
      out += value;
      // The last column gets no padding, so a line does not end in blanks added here.
      if (field->kind != UserValueKind::kNumber && field != fields.back() && shown < width) {
        out.append(width - shown, ' ');
      }
    }
    firstValue = false;
  }
  out.push_back('\n');
}

}  // namespace

int RunUsersList(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  std::vector<UserCondition> conditions;
  if (!ParseConditions(args.where, conditions, streams)) return kExitUsage;
  std::vector<const UserFieldEntry*> fields;
  const std::string list = args.fields.empty() ? "record,name,city,level,last_called" : args.fields;
  // `at` may equal the size, which gives the empty piece after a closing comma; it is skipped. For
  // "name,city" (size 9) the comma is at 4, the next piece starts at 5 and ends at 9, and `at`
  // becomes 10, which ends the loop.
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const std::string name = TrimBoth(list.substr(at, comma - at));
    at = comma + 1;
    if (name.empty()) continue;
    const UserFieldEntry* field = FindUserField(name);
    if (!field) {
      streams.err << "lmrasm: --fields: no field " << Quoted(name) << "; the fields are " << UserFieldNames(true)
                  << ", private_files_ok, private_files_available\n";
      return kExitUsage;
    }
    fields.push_back(field);
  }
  BoardSettings board;
  BoardUsers users;
  if (!OpenForReading(dos, args, streams, board, users)) return args.json && args.csv ? kExitUsage : kExitFailure;
  const int confCount = ConfCountOf(board);

  std::string out;
  if (args.csv) out = CsvHeader(fields);
  if (args.json) out = "[";
  bool first = true;
  UserData user;
  // Most lists look at the USERS record alone.
  const bool recordOnly = NeedsOnlyRecord(conditions) && std::ranges::all_of(fields, [](const UserFieldEntry* f) {
    // The same `user` serves the test and the output, so both the conditions and the shown fields
    // must make do with the record. One field of another area turns the short read off for the
    // whole list.
    return f->area == UserArea::kRecord || f->area == UserArea::kFileFlag;
  });
  std::string value;
  for (std::int32_t n = 1; n <= users.Count(); ++n) {
    users.Read(n, user, recordOnly);
    if (!MeetsAll(conditions, user, n, confCount)) continue;
    if (args.json) {
      OrderedJson row = OrderedJson::object();
      for (const UserFieldEntry* field : fields) {
        row[std::string(field->name)] = ShownJson(*field, user, n, confCount, args.showPassword);
      }
      // The separator goes before a row, since whether another user will match is not known yet.
      out += first ? "\n" : ",\n";
      out += row.dump();
    } else {
      AppendListLine(out, value, fields, user, n, confCount, args);
    }
    first = false;
    Drain(out, streams.out);
  }
  // When no user matched, `first` is still true and the output is "[]".
  if (args.json) out += first ? "]\n" : "\n]\n";
  Drain(out, streams.out, true);
  return kExitSuccess;
}

int RunUsersSet(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  std::vector<UserCondition> conditions;
  if (!ParseConditions(args.where, conditions, streams)) return kExitUsage;
  // No conditions would match every user, so changing them all has to be asked for in words.
  if (conditions.empty()) {
    streams.err << "lmrasm: users set needs --where (every user: --where 'record>=1')\n";
    return kExitUsage;
  }
  std::vector<Assignment> changes;
  if (!ParseAssignments(args.assignments, args.input, changes, streams)) return kExitUsage;
  if (changes.empty()) {
    streams.err << "lmrasm: users set needs FIELD=VALUE; the fields are " << UserFieldNames(false) << "\n";
    return kExitUsage;
  }
  LockedBoard b;
  if (!OpenForChange(dos, args, streams, b)) return kExitFailure;
  const int confCount = ConfCountOf(b.board);
  std::string out;
  std::int64_t changed = 0;
  bool namesChanged = false;
  // A first pass checks every change and says what it does; the files are
  // written only when all of them hold.
  UserData before, after;
  for (std::int32_t n = 1; n <= b.users.Count(); ++n) {
    b.users.Read(n, before);
    if (!MeetsAll(conditions, before, n, confCount)) continue;
    // The changes go into a copy, so that `before` stays as read for the comparison and for the
    // name in the messages.
    after = before;
    const SetResult result = Apply(changes, after, confCount);
    if (!result.ok) {
      Drain(out, streams.out, true);
      streams.err << "lmrasm: #" << n << " " << NameOf(before) << ": " << result.error << "; nothing was changed\n";
      return kExitUsage;
    }
    const std::string what = Differences(before, after, confCount, args.showPassword);
    // A user who already has the new values is neither reported nor counted.
    if (what.empty()) continue;
    ++changed;
    // Once true it stays true. Only a name that really differs counts; assigning the name a user
    // already has does not mark the index as touched.
    namesChanged = namesChanged || NameOf(before) != NameOf(after);
    out += "#" + std::to_string(n) + " " + NameOf(before) + ": " + what + "\n";
    Drain(out, streams.out);
  }
  Drain(out, streams.out, true);
  // A dry run ends here, after the full check but ahead of the backup and the rewriting.
  if (args.dryRun || changed == 0) {
    streams.out << Plural(changed, "user") << (args.dryRun ? " would change; nothing was written.\n" : " changed.\n");
    return kExitSuccess;
  }
  // This must come before Rewrite: if the backup fails, the command ends with the files not yet
  // rewritten.
  if (!BackupFirst(dos, b.board, "users set", streams)) return kExitFailure;
  FilesTouched touched = TouchedBy(changes, confCount);
  touched.index = namesChanged;
  const int code = Rewrite(
      dos, b.board, b.users, touched, "users set",
      [&](std::int32_t n, UserData& user) {
        // The result of Apply is not looked at, because the first pass has already applied the
        // same changes to the same matching users and stopped at any error.
        if (MeetsAll(conditions, user, n, confCount)) Apply(changes, user, confCount);
        return true;
      },
      {}, streams);
  if (code == kExitSuccess) streams.out << Plural(changed, "user") << " changed.\n";
  return code;
}

}  // namespace lumora
