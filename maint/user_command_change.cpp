/*
 * Turns FIELD=VALUE words into assignments, applies them to a user held in memory, and writes a
 * complete new set of user files. The assignments serve twice: they tell which files besides USERS
 * must be rebuilt, and they alter the record. Rewrite carries each old record, changed or not,
 * through the caller's edit into NewUserFiles, which puts the result in place only at Commit.
 */
#include "maint/user_command_change.h"

#include <functional>
#include <string>
#include <vector>

#include "maint/user_fields.h"

namespace lumora::user_command {

bool ParseAssignments(const std::vector<std::string>& words, std::istream* input, std::vector<Assignment>& out,
                      ScriptStreams& streams) {
  for (const std::string& word : words) {
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const UserFieldEntry* field = FindUserField(name);
    // Without a '=', name is the whole word, so a bare "level" finds its field and only the npos
    // test refuses it.
    if (equals == std::string::npos || !field || !IsSettable(*field) || name == "record") {
      streams.err << "lmrasm: " << Quoted(word) << " is no FIELD=VALUE; the fields are "
                  << UserFieldNames(false) << "\n";
      return false;
    }
    std::string value = word.substr(equals + 1);
    if (name == "password" && value == "-") {
      if (!input || !std::getline(*input, value)) {
        streams.err << "lmrasm: password=- reads the password from standard input, which gave none\n";
        return false;
      }
      // getline drops the newline but keeps the carriage return of a CRLF line, which would
      // otherwise become part of the password.
      if (!value.empty() && value.back() == '\r') value.pop_back();
    }
    out.push_back({field, std::move(value)});
  }
  return true;
}

// USERS needs no flag, since NewUserFiles rewrites it in any case. A new name sets index because
// the index entries are built from the names.
FilesTouched TouchedBy(const std::vector<Assignment>& changes, int confCount) {
  FilesTouched touched;
  for (const Assignment& a : changes) {
    if (a.field->area == UserArea::kCoSysop) touched.coSysop = true;
    if (a.field->area == UserArea::kRegistered && ExtUserLayoutFor(confCount).Present()) touched.extended = true;
    if (a.field->name == "name") touched.index = true;
  }
  return touched;
}

// Stops at the first refused value with the earlier ones already in user, so on failure the caller
// must not write that user.
SetResult Apply(const std::vector<Assignment>& changes, UserData& user, int confCount) {
  for (const Assignment& a : changes) {
    const SetResult result = WriteUserField(*a.field, user, a.value, ValueUse::kSet, confCount);
    if (!result.ok) return result;
  }
  return {};
}

std::string Differences(const UserData& before, const UserData& after, int confCount, bool showPassword) {
  std::string text;
  for (const UserFieldEntry& field : UserFields()) {
    if (!IsSettable(field) || field.name == "record") continue;
    const std::string a = ReadUserField(field, before, confCount).text;
    const std::string b = ReadUserField(field, after, confCount).text;
    if (a == b) continue;
    // The comparison above used the real texts, so a changed password is still listed, as ********
    // on both sides.
    const bool hide = field.name == "password" && !showPassword;
    text += (text.empty() ? "" : ", ") + std::string(field.name) + " " + Quoted(hide ? kHiddenPassword : a) +
            " -> " + Quoted(hide ? kHiddenPassword : b);
  }
  return text;
}

using EditUser = std::function<bool(std::int32_t record, UserData& user)>;
int Rewrite(Dos& dos, const BoardSettings& board, const BoardUsers& users, FilesTouched touched,
            std::string_view job, const EditUser& edit, const std::vector<UserData>& added,
            ScriptStreams& streams) {
  NewUserFiles files(dos, board, touched, users.ExtendedWidth(), std::string(job));
  if (!files.Begin(streams)) return kExitFailure;
  UserData user;
  for (std::int32_t n = 1; n <= users.Count(); ++n) {
    users.Read(n, user);
    // Leaving before Commit is enough to undo the work: the destructor of NewUserFiles closes and
    // abandons the temporary files.
    if (!edit(n, user)) return kExitUsage;
    if (!files.Add(user, streams)) return kExitFailure;
  }
  for (const UserData& extra : added) {
    if (!files.Add(extra, streams)) return kExitFailure;
  }
  return files.Commit(streams) ? kExitSuccess : kExitFailure;
}

}  // namespace lumora::user_command
