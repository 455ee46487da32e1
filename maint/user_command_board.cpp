/*
 * Gives the user commands their common ground: opening the board for reading or for a change,
 * finding the user meant, backing up, and turning fields into text or JSON. A target is either a
 * record number after "#" or a name, which is looked up in the index file of its first letter.
 * Only an exact and single match is accepted, so that a command does not act on a user who was
 * merely similar. The functions report their failures on the error stream themselves, and callers
 * only have to stop.
 */
#include "maint/user_command_board.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "maint/user_index.h"
#include "maint/user_lookup.h"
#include "platform/cp437.h"

namespace lumora::user_command {
namespace {

namespace uf = user_field;

// ---- Finding a user ------------------------------------------------------------------

// The records whose index entries hold exactly `name`.
std::vector<std::int32_t> RecordsNamed(Dos& dos, const BoardSettings& board, const BoardUsers& users,
                                       const std::string& name) {
  // Stays empty for a name that does not start with A to Z or is longer than an index entry holds;
  // the caller then reports that no user has it.
  std::vector<std::int32_t> found;
  if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z' && name.size() <= kIndexNameLength) {
    MappedFile index;
    // An index that cannot be opened does not stop the lookup; the error is cleared so that it is
    // not left behind for later calls.
    if (!index.Open(dos, board.Paths().IndexFile(name[0]))) dos.ClearError();
    IndexResolver resolver(users.UsersBytes(), index.Bytes());
    // The entry's 25 bytes against the name as the record holds it. The
    // file is in name order: halving finds the first entry of the name
    // (touching a few pages of a large file); should the order be broken,
    // every entry is looked at.
    const std::string padded = Padded(name, static_cast<int>(kIndexNameLength));
    // Positions count from 1, and high starts one past the last entry. With ADAMS, ALLEN, ALLEN,
    // AVERY and the name ALLEN, low and high go from 1 and 5 to 1 and 3, 1 and 2, then 2 and 2:
    // the first ALLEN.
    std::size_t low = 1, high = resolver.Entries() + 1;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (resolver.NameAt(middle) < padded) low = middle + 1; else high = middle;
    }
    const auto collect = [&](std::size_t from, bool stopAtOther) {
      for (std::size_t position = from; position <= resolver.Entries(); ++position) {
        if (resolver.NameAt(position) != padded) {
          if (stopAtOther) return;
          continue;
        }
        const std::int32_t record = resolver.RecordOf(position);
        // A record listed twice is taken once, or FindTarget would report one user as two of the
        // same name. Entries without a positive record number are passed over.
        if (record > 0 && std::ranges::find(found, record) == found.end()) found.push_back(record);
      }
    };
    collect(low, true);
    // This also runs for every name that is simply not there, so a miss costs a pass over the
    // whole index file.
    if (found.empty()) collect(1, false);
  }
  return found;
}

}  // namespace

// The name alone would find this function first; lumora:: reaches the one that takes the
// conferences.
int ConfCountOf(const BoardSettings& board) { return lumora::ConfCountOf(board.Conferences); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<std::int32_t> FindTarget(Dos& dos, const BoardSettings& board, const BoardUsers& users,
                                       std::string_view target, ScriptStreams& streams) {
  if (target.starts_with("#")) {
    const std::string_view digits = target.substr(1);
    std::int64_t n = 0;
    // Ten digits fit easily in 64 bits, so n cannot overflow before it is compared with the count.
    // "#12" gives 1, then 12; "#" and "#0" are refused.
    bool ok = !digits.empty() && digits.size() <= 10;
    for (const char c : digits) {
      ok = ok && c >= '0' && c <= '9';
      if (ok) n = n * 10 + (c - '0');
    }
    if (!ok || n < 1 || n > users.Count()) {
      streams.err << "lmrasm: no user " << target << " (the user file holds " << Plural(users.Count(), "user")
                  << ")\n";
      return std::nullopt;
    }
    // The cast loses nothing, as n is at most the number of users.
    return static_cast<std::int32_t>(n);
  }
  // Brought to the form the index is searched in: code page 437, capitals, no trailing blanks.
  // Without the capitals a name typed in small letters would fail the A to Z test.
  const std::string name = TrimRight(UpperCaseAscii(Utf8ToCp437(target)));
  const std::vector<std::int32_t> found = RecordsNamed(dos, board, users, name);
  if (found.size() == 1) return found[0];
  if (found.size() > 1) {
    streams.err << "lmrasm: " << found.size() << " users are named " << Quoted(Cp437ToUtf8(name)) << ":";
    for (const std::int32_t r : found) streams.err << " #" << r;
    streams.err << "; give the record number\n";
    return std::nullopt;
  }
  streams.err << "lmrasm: no user is named " << Quoted(Cp437ToUtf8(name));
  const IndexFileOf indexFileOf = [paths = board.Paths()](char letter) { return paths.IndexFile(letter); };
  // The looser lookup only adds a hint to the message. Its user is not returned, so the caller
  // must name the user exactly or by number.
  if (const auto hit = FindUserByName(dos, indexFileOf, users.UsersName(), name, 0)) {
    UserData user;
    users.Read(hit->record, user);
    streams.err << " (the editor's lookup finds " << Quoted(TextOfField(user.record.Area(uf::kName))) << ", #"
                << hit->record << ")";
  }
  dos.ClearError();
  streams.err << "\n";
  return std::nullopt;
}

// Takes no lock. The board comes first, because opening the users needs the settings it fills in.
bool OpenForReading(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams, BoardSettings& board,
                    BoardUsers& users) {
  if (args.json && args.csv) {
    streams.err << "lmrasm: --json and --csv exclude each other\n";
    return false;
  }
  return EnterBoard(dos, args.home, streams, board) && users.Open(dos, board, streams);
}

// The order matters: the lock needs the main directory from the settings, and taking it may finish
// or undo an interrupted job. The user files are opened only after that, so that they are read as
// the recovery left them.
bool OpenForChange(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams, LockedBoard& b) {
  if (!EnterBoard(dos, args.home, streams, b.board)) return false;
  if (!TakeLock(dos, b.board, b.lock, streams)) return false;
  return b.users.Open(dos, b.board, streams);
}

bool BackupFirst(Dos& dos, const BoardSettings& board, std::string_view job, ScriptStreams& streams) {
  // No backups kept means nothing to make, which counts as success. False is returned only when a
  // backup was wanted and failed, and the caller must then change nothing.
  if (streams.backupsKept <= 0) return true;
  const BackupResult backup = MakeBackup(dos, board.Paths(), job, streams.backupsKept);
  if (!backup.ok) {
    streams.err << "lmrasm: " << backup.error << "; nothing was changed\n";
    return false;
  }
  streams.out << "Backup " << backup.made.id << " made of the board's files.\n";
  return true;
}

std::string ShownText(const UserFieldEntry& field, const UserData& user, int confCount, bool showPassword) {
  std::string text = ReadUserField(field, user, confCount).text;
  // An empty password stays empty, so the output still shows whether one is set.
  if (field.name == "password" && !showPassword && !text.empty()) text = kHiddenPassword;
  return text;
}

OrderedJson ShownJson(const UserFieldEntry& field, const UserData& user, std::int32_t record, int confCount,
                      bool showPassword) {
  // The record number comes from the caller and is answered before the user's fields are read.
  if (field.name == "record") return record;
  const FieldValueOf value = ReadUserField(field, user, confCount);
  switch (field.kind) {
    case UserValueKind::kNumber: return value.number;
    case UserValueKind::kConferences: return value.list;
    // Text goes through ShownText, so the password is hidden in JSON as well.
    default: return ShownText(field, user, confCount, showPassword);
  }
}

void Drain(std::string& out, std::ostream& stream, bool force) {
  // Callers may add to out and call this after each piece; the last call needs force, or a rest
  // shorter than a chunk would stay unwritten.
  if (out.size() >= kOutputChunk || force) {
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  }
}

std::string NameOf(const UserData& user) { return TextOfField(user.record.Area(uf::kName)); }

}  // namespace lumora::user_command
