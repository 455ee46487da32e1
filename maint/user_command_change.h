#pragma once
// The changes of the user commands: FIELD=VALUE words, what they change,
// and the new user files written in one transaction.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_transaction.h"
#include "maint/user_command_board.h"
#include "maint/user_fields.h"
#include "maint/user_index.h"

namespace lumora::user_command {

struct Assignment {
  const UserFieldEntry* field = nullptr;
  std::string value;
};

// FIELD=VALUE words; false (with the reason on err) for a word that is
// no assignment of a field a script may set. "password=-" takes the
// password from a line of `input`.
bool ParseAssignments(const std::vector<std::string>& words, std::istream* input, std::vector<Assignment>& out,
                      ScriptStreams& streams);

// Which files a change rewrites.
struct FilesTouched {
  bool coSysop = false;
  bool extended = false;
  bool index = false;
};

FilesTouched TouchedBy(const std::vector<Assignment>& changes, int confCount);

SetResult Apply(const std::vector<Assignment>& changes, UserData& user, int confCount);

// What changed, field by field: "level 10 -> 50".
std::string Differences(const UserData& before, const UserData& after, int confCount, bool showPassword);

// The new user files, built complete under temporary names and put in
// place in one transaction (with the index files when names change).
class NewUserFiles {
 public:
  NewUserFiles(Dos& dos, const BoardSettings& board, FilesTouched touched, std::size_t extWidth, std::string job)
      : dos_(dos), board_(board), touched_(touched), extWidth_(extWidth),
        transaction_(dos, board.MainDir, std::move(job)) {
    const BoardPaths paths = board.Paths();
    // Each new file is built as its name followed by "$", as the index
    // files are.
    users_.Name(paths.users);
    extended_.Name(paths.extUsers);
    coSysop_.Name(paths.coSysopFile);
    if (!ExtUserLayoutFor(ConfCountOf(board)).Present()) touched_.extended = false;
  }
  ~NewUserFiles() {
    if (!committed_) Abandon();
  }

  bool Begin(ScriptStreams& streams) {
    // A first co-sysop or extended file takes the owner and mode of USERS.
    transaction_.Add({users_.temp, users_.live, {}, {}});
    if (touched_.coSysop) transaction_.Add({coSysop_.temp, coSysop_.live, {}, {}, users_.live});
    if (touched_.extended) transaction_.Add({extended_.temp, extended_.live, {}, {}, users_.live});
    if (touched_.index) AddIndexFiles(transaction_, board_.UserIndexDir, users_.live);
    if (!transaction_.Begin()) return Failed(streams, "unable to write the job record " + transaction_.FailedFile());
    for (Target* t : Targets()) {
      if (!t->file.Open(dos_, t->temp, OpenMode::kCreate)) return Failed(streams, "unable to create " + t->temp);
      // The new users' passwords are never readable by more accounts than
      // the live file's while the temporary is written.
      if (!MatchOwnership(dos_, t->temp, t->live, users_.live)) {
        return Failed(streams, "unable to set the owner and mode of " + t->temp);
      }
    }
    return true;
  }

  bool Add(const UserData& user, ScriptStreams& streams) {
    ++count_;
    const auto bytes = user.record.bytes();
    users_.buffer.insert(users_.buffer.end(), bytes.begin(), bytes.end());
    if (touched_.index) index_.Add(count_, user.record.Area(user_field::kName));
    if (touched_.coSysop) Place(coSysop_, user.coSysop, kCoSysopRecordLength);
    if (touched_.extended) Place(extended_, user.extended, extWidth_);
    for (Target* t : Targets()) {
      if (t->buffer.size() >= kOutputChunk && !Flush(*t)) return Failed(streams, "unable to write " + t->temp);
    }
    return true;
  }

  bool Commit(ScriptStreams& streams) {
    for (Target* t : Targets()) {
      if (!Flush(*t)) return Failed(streams, "unable to write " + t->temp);
      t->file.Close();
    }
    if (touched_.index) {
      const IndexJobResult index = RunIndexJob(dos_, users_.temp, board_.UserIndexDir, {}, &index_, &transaction_);
      if (!index.ok) return Failed(streams, "unable to write the index file " + index.failedFile);
    }
    if (!transaction_.Commit()) {
      return Failed(streams, "unable to replace " + transaction_.FailedFile() + "; the user files are unchanged");
    }
    committed_ = true;
    return true;
  }

  void Abandon() {
    for (Target* t : Targets()) t->file.Close();
    transaction_.Abandon();
    dos_.ClearError();
  }
  std::int32_t Count() const { return count_; }

 private:
  struct Target {
    void Name(const std::string& name) {
      live = name;
      temp = name + "$";
    }
    std::string temp, live;
    DosFile file;
    std::vector<std::uint8_t> buffer;
    std::int64_t written = 0;
  };
  std::vector<Target*> Targets() {
    std::vector<Target*> targets{&users_};
    if (touched_.coSysop) targets.push_back(&coSysop_);
    if (touched_.extended) targets.push_back(&extended_);
    return targets;
  }
  // A record of the co-sysop or extended file: at its place, after zero
  // bytes for records before it that the old file did not hold either.
  void Place(Target& t, const std::vector<std::uint8_t>& bytes, std::size_t width) {
    if (bytes.empty()) return;
    const std::int64_t at = static_cast<std::int64_t>(count_ - 1) * static_cast<std::int64_t>(width);
    const std::int64_t end = t.written + static_cast<std::int64_t>(t.buffer.size());
    if (end < at) t.buffer.insert(t.buffer.end(), static_cast<std::size_t>(at - end), 0);
    t.buffer.insert(t.buffer.end(), bytes.begin(), bytes.end());
  }
  bool Flush(Target& t) {
    if (t.buffer.empty()) return true;
    const bool ok = t.file.WriteAt(t.written, t.buffer);
    t.written += static_cast<std::int64_t>(t.buffer.size());
    t.buffer.clear();
    return ok;
  }
  bool Failed(ScriptStreams& streams, const std::string& what) {
    streams.err << "lmrasm: " << Cp437ToUtf8(what) << "; nothing was changed\n";
    Abandon();
    return false;
  }

  Dos& dos_;
  const BoardSettings& board_;
  FilesTouched touched_;
  std::size_t extWidth_;
  FileTransaction transaction_;
  Target users_, extended_, coSysop_;
  UserIndexTable index_;
  std::int32_t count_ = 0;
  bool committed_ = false;
};

// Walks every user, lets `edit` change it (false: stop, nothing written)
// and writes the new files; `added` users follow the last one.
using EditUser = std::function<bool(std::int32_t record, UserData& user)>;
int Rewrite(Dos& dos, const BoardSettings& board, const BoardUsers& users, FilesTouched touched,
            std::string_view job, const EditUser& edit, const std::vector<UserData>& added,
            ScriptStreams& streams);

}  // namespace lumora::user_command
