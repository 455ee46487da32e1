/*
 * Prints one user, either as a JSON object or as aligned text. RunUserShow opens the board and the
 * user file, turns the target into a record number, reads that record and works out its conference
 * lines; one of two printers then gets the same data. Both printers walk the field table through
 * ShownByShow, so they show the same fields, except that the text form has the record number in
 * its heading. A failure to open or to find the user returns the failure code before either
 * printer runs.
 */
#include "maint/user_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "maint/user_command_board.h"
#include "maint/user_fields.h"
#include "maint/user_transfer.h"

namespace lumora {

using namespace user_command;
namespace uf = user_field;

// ---- user show ------------------------------------------------------------------------------

namespace {

// Registration and co-sysop rights in one conference: as stored, and as
// the editor shows them (a public conference the user may read counts as
// registered in conferences 0-39; co-sysop rights in one the user may not
// read are withdrawn).
struct ConferenceLine {
  int number;
  std::string name;
  bool stored, effective, coStored, coEffective;
};

// Gives one line for each conference from 0 to confCount - 1, in order. For a user of level 10
// with nothing stored, conference 5, public with read level 10, comes out as effective; conference
// 45 with the same settings does not, because the public rule stops at kUserRecordConferences.
std::vector<ConferenceLine> ConferenceLinesOf(const BoardSettings& board, const UserData& user, int confCount) {
  const std::vector<int> registered = ReadUserField(UserField("registered"), user, confCount).list;
  const std::vector<int> coSysop = ReadUserField(UserField("co_sysop"), user, confCount).list;
  const int level = user.record.Get(uf::kSecurityLevel);
  std::vector<ConferenceLine> lines;
  for (int k = 0; k < confCount; ++k) {
    const ConferenceInfo& c = board.Conferences[static_cast<std::size_t>(k)];
    // The binary searches need both lists in ascending order.
    const bool stored = std::ranges::binary_search(registered, k);
    const bool coStored = std::ranges::binary_search(coSysop, k);
    // A stored registration stays effective whatever the read level, while a co-sysop right needs
    // both the stored flag and the read level.
    lines.push_back({k, TextOfField({reinterpret_cast<const std::uint8_t*>(c.Name.data()), c.Name.size()}), stored,
                     stored || (k < kUserRecordConferences && c.Public && c.ReadLevel <= level),
                     coStored, coStored && c.ReadLevel <= level});
  }
  return lines;
}

bool ShownByShow(const UserFieldEntry& field) {
  return field.access != FieldAccess::kExportOnly || field.name == "extended";
}

void ShowJson(const UserData& user, std::int32_t record, std::int32_t count, const std::vector<ConferenceLine>& lines,
              int confCount, bool showPassword, std::ostream& out) {
  OrderedJson json = OrderedJson::object();
  for (const UserFieldEntry& field : UserFields()) {
    if (ShownByShow(field)) json[std::string(field.name)] = ShownJson(field, user, record, confCount, showPassword);
  }
  json["users"] = count;
  OrderedJson conferences = OrderedJson::array();
  for (const ConferenceLine& line : lines) {
    // Conferences without any right are listed too, unlike in the text form, and both readings go
    // out so that a script can tell them apart.
    conferences.push_back({{"number", line.number},
                           {"name", line.name},
                           {"registered", line.effective},
                           {"registered_stored", line.stored},
                           {"co_sysop", line.coEffective},
                           {"co_sysop_stored", line.coStored}});
  }
  json["conferences"] = std::move(conferences);
  out << json.dump(2) << "\n";
}

void ShowText(const UserData& user, std::int32_t record, std::int32_t count, const std::vector<ConferenceLine>& lines,
              int confCount, bool showPassword, std::ostream& out) {
  out << "User #" << record << " of " << count << "\n";
  for (const UserFieldEntry& field : UserFields()) {
    if (!ShownByShow(field) || field.name == "record") continue;
    std::string text = ShownText(field, user, confCount, showPassword);
    if (field.name == "extended" && text.empty()) text = "(none)";
    out << "  " << Padded(field.name, 24) << text << "\n";
  }
  if (lines.empty()) return;
  out << "Conferences (R registered, C co-sysop; lower case: as stored, shown otherwise by the editor):\n";
  for (const ConferenceLine& line : lines) {
    // A co-sysop right is effective only where it is stored, so coEffective needs no test of its
    // own here.
    if (!line.stored && !line.effective && !line.coStored) continue;
    std::string flags;
    // A registration that comes only from the public rule prints "r", and a stored co-sysop right
    // withdrawn by the read level prints "c": a public conference with nothing stored gives "r-".
    flags += line.effective ? (line.stored ? "R" : "r") : (line.stored ? "?" : "-");
    flags += line.coEffective ? "C" : (line.coStored ? "c" : "-");
    out << "  " << Padded(std::to_string(line.number), 5) << flags << "  " << line.name << "\n";
  }
}

}  // namespace

int RunUserShow(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  BoardSettings board;
  BoardUsers users;
  if (!OpenForReading(dos, args, streams, board, users)) return kExitFailure;
  const auto record = FindTarget(dos, board, users, args.target, streams);
  if (!record) return kExitFailure;
  const int confCount = ConfCountOf(board);
  UserData user;
  users.Read(*record, user);
  const std::vector<ConferenceLine> lines = ConferenceLinesOf(board, user, confCount);
  if (args.json) {
    ShowJson(user, *record, users.Count(), lines, confCount, args.showPassword, streams.out);
  } else {
    ShowText(user, *record, users.Count(), lines, confCount, args.showPassword, streams.out);
  }
  return kExitSuccess;
}

}  // namespace lumora
