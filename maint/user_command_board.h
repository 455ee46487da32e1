#pragma once
// The parts of the user commands that every one of them shares: the user
// files mapped for reading, the finding of a user, the opening of the board
// (with the lock for a change), and the values as a script sees them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_lock.h"
#include "common/mapped_file.h"
#include "common/services.h"
#include "common/user_files.h"
#include "maint/user_commands.h"
#include "maint/user_fields.h"
#include "maint/user_jobs.h"
#include "maint/user_transfer.h"
#include "platform/cp437.h"

namespace lumora::user_command {

// How show and list write a password they were not asked to show.
constexpr std::string_view kHiddenPassword = "********";
// Output is handed to the stream in pieces of about this size.
constexpr std::size_t kOutputChunk = 1 << 20;

int ConfCountOf(const BoardSettings& board);

std::string Quoted(std::string_view text);

// ---- The user files as they are ---------------------------------------------------

// USERS, lmextusr and the co-sysop bitmap mapped for reading.
class BoardUsers {
 public:
  bool Open(Dos& dos, const BoardSettings& board, ScriptStreams& streams) {
    const BoardPaths paths = board.Paths();
    usersName_ = paths.users;
    if (!users_.Open(dos, usersName_)) {
      dos.ClearError();
      streams.err << "lmrasm: cannot read the user file " << Cp437ToUtf8(usersName_) << "\n";
      return false;
    }
    if (!coSysop_.Open(dos, board.CoSysopFile)) dos.ClearError();
    const ExtUserLayout layout = ExtUserLayoutFor(ConfCountOf(board));
    if (layout.Present()) {
      if (!extended_.Open(dos, paths.extUsers)) dos.ClearError();
      // The width the file has, so that what is read back is what it holds
      // even when it does not fit the conference count.
      extWidth_ = ExtendedWidthOnDisk(dos, board.MainDir).value_or(layout.L);
    }
    count_ = static_cast<std::int32_t>(users_.Bytes().size() / kUserRecordLength);
    return true;
  }
  std::int32_t Count() const { return count_; }
  std::size_t ExtendedWidth() const { return extWidth_; }
  const std::string& UsersName() const { return usersName_; }
  std::span<const std::uint8_t> UsersBytes() const { return users_.Bytes(); }

  // With `recordOnly` the extended and co-sysop records are left empty.
  void Read(std::int32_t n, UserData& user, bool recordOnly = false) const {
    const std::size_t index = static_cast<std::size_t>(n - 1);
    std::memcpy(user.record.mutable_bytes().data(), users_.Bytes().data() + index * kUserRecordLength,
                kUserRecordLength);
    if (recordOnly) return;
    Slice(extended_.Bytes(), index, extWidth_, user.extended);
    Slice(coSysop_.Bytes(), index, kCoSysopRecordLength, user.coSysop);
  }
  // Lets go of the pages of records before n (a walk through the files).
  void ReleaseBefore(std::int32_t n) {
    users_.Release(0, static_cast<std::size_t>(n - 1) * kUserRecordLength);
  }

 private:
  static void Slice(std::span<const std::uint8_t> bytes, std::size_t index, std::size_t width,
                    std::vector<std::uint8_t>& out) {
    const std::size_t from = std::min(bytes.size(), index * width);
    const std::size_t to = std::min(bytes.size(), from + width);
    out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
  }

  std::string usersName_;
  MappedFile users_, coSysop_, extended_;
  std::size_t extWidth_ = 0;
  std::int32_t count_ = 0;
};

// "#N", or a name: the users whose index entries hold exactly that name
// (upper case, as the editor's prompt takes it), each leading to the
// record that holds it. Without an exact name, the editor's own lookup
// (the first name that contains the text) is offered as a hint.
std::optional<std::int32_t> FindTarget(Dos& dos, const BoardSettings& board, const BoardUsers& users,
                                       std::string_view target, ScriptStreams& streams);

// The board, its user files and the lock, for a command that changes them.
struct LockedBoard {
  BoardSettings board;
  UserFilesLock lock;
  BoardUsers users;
};

// The board and its user files for a command that only reads them.
bool OpenForReading(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams, BoardSettings& board,
                    BoardUsers& users);

bool OpenForChange(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams, LockedBoard& b);

// With backups_kept in lumora.toml, the changes of many users (users set,
// users import) make a backup set first, as the pack and the purge do.
bool BackupFirst(Dos& dos, const BoardSettings& board, std::string_view job, ScriptStreams& streams);

// The value a script sees (show, list): the password hidden unless asked.
std::string ShownText(const UserFieldEntry& field, const UserData& user, int confCount, bool showPassword);

OrderedJson ShownJson(const UserFieldEntry& field, const UserData& user, std::int32_t record, int confCount,
                      bool showPassword);

// Writes `out` to the stream once it holds enough.
void Drain(std::string& out, std::ostream& stream, bool force = false);

std::string NameOf(const UserData& user);

}  // namespace lumora::user_command
