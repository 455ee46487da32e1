#include "maint/user_commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

#include "common/board_backup.h"
#include "common/board_date.h"
#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/job_lock.h"
#include "common/mapped_file.h"
#include "common/services.h"
#include "common/text.h"
#include "maint/user_fields.h"
#include "maint/user_file_rewrite.h"
#include "maint/user_index.h"
#include "maint/user_jobs.h"
#include "maint/user_lookup.h"
#include "maint/user_transfer.h"
#include "maint/user_where.h"
#include "platform/cp437.h"

namespace lumora {
namespace {

namespace uf = user_field;

constexpr std::string_view kHiddenPassword = "********";
// Output is handed to the stream in pieces of about this size.
constexpr std::size_t kOutputChunk = 1 << 20;

int ConfCountOf(const BoardSettings& board) {
  return static_cast<int>(std::min<std::size_t>(board.Conferences.size(), kCoSysopFlags));
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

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

// ---- Finding a user ------------------------------------------------------------------

// The records whose index entries hold exactly `name`.
std::vector<std::int32_t> RecordsNamed(Dos& dos, const BoardSettings& board, const BoardUsers& users,
                                       const std::string& name) {
  std::vector<std::int32_t> found;
  if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z' && name.size() <= kIndexNameLength) {
    MappedFile index;
    if (!index.Open(dos, board.Paths().IndexFile(name[0]))) dos.ClearError();
    IndexResolver resolver(users.UsersBytes(), index.Bytes());
    // The entry's 25 bytes against the name as the record holds it. The
    // file is in name order: halving finds the first entry of the name
    // (touching a few pages of a large file); should the order be broken,
    // every entry is looked at.
    const std::string padded = Padded(name, static_cast<int>(kIndexNameLength));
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
        if (record > 0 && std::ranges::find(found, record) == found.end()) found.push_back(record);
      }
    };
    collect(low, true);
    if (found.empty()) collect(1, false);
  }
  return found;
}

// "#N", or a name: the users whose index entries hold exactly that name
// (upper case, as the editor's prompt takes it), each leading to the
// record that holds it. Without an exact name, the editor's own lookup
// (the first name that contains the text) is offered as a hint.
std::optional<std::int32_t> FindTarget(Dos& dos, const BoardSettings& board, const BoardUsers& users,
                                       std::string_view target, ScriptStreams& streams) {
  if (target.starts_with("#")) {
    const std::string_view digits = target.substr(1);
    std::int64_t n = 0;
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
    return static_cast<std::int32_t>(n);
  }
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

// ---- Changes ---------------------------------------------------------------------------

struct Assignment {
  const UserFieldSpec* field = nullptr;
  std::string value;
};

// FIELD=VALUE words; false (with the reason on err) for a word that is
// no assignment of a field a script may set. "password=-" takes the
// password from a line of `input`.
bool ParseAssignments(const std::vector<std::string>& words, std::istream* input, std::vector<Assignment>& out,
                      ScriptStreams& streams) {
  for (const std::string& word : words) {
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const UserFieldSpec* field = FindUserField(name);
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
      if (!value.empty() && value.back() == '\r') value.pop_back();
    }
    out.push_back({field, std::move(value)});
  }
  return true;
}

// Which files a change rewrites.
struct FilesTouched {
  bool coSysop = false;
  bool extended = false;
  bool index = false;
};

FilesTouched TouchedBy(const std::vector<Assignment>& changes, int confCount) {
  FilesTouched touched;
  for (const Assignment& a : changes) {
    if (a.field->area == UserArea::kCoSysop) touched.coSysop = true;
    if (a.field->area == UserArea::kRegistered && ExtUserLayoutFor(confCount).Present()) touched.extended = true;
    if (a.field->name == "name") touched.index = true;
  }
  return touched;
}

SetResult Apply(const std::vector<Assignment>& changes, UserData& user, int confCount) {
  for (const Assignment& a : changes) {
    const SetResult result = WriteUserField(*a.field, user, a.value, ValueUse::kSet, confCount);
    if (!result.ok) return result;
  }
  return {};
}

// What changed, field by field: "level 10 -> 50".
std::string Differences(const UserData& before, const UserData& after, int confCount, bool showPassword) {
  std::string text;
  for (const UserFieldSpec& field : UserFields()) {
    if (!IsSettable(field) || field.name == "record") continue;
    const std::string a = ReadUserField(field, before, confCount).text;
    const std::string b = ReadUserField(field, after, confCount).text;
    if (a == b) continue;
    const bool hide = field.name == "password" && !showPassword;
    text += (text.empty() ? "" : ", ") + std::string(field.name) + " " + Quoted(hide ? kHiddenPassword : a) +
            " -> " + Quoted(hide ? kHiddenPassword : b);
  }
  return text;
}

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
    if (touched_.index) index_.Add(count_, user.record.Area(uf::kName));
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
            ScriptStreams& streams) {
  NewUserFiles files(dos, board, touched, users.ExtendedWidth(), std::string(job));
  if (!files.Begin(streams)) return kExitFailure;
  UserData user;
  for (std::int32_t n = 1; n <= users.Count(); ++n) {
    users.Read(n, user);
    if (!edit(n, user)) return kExitUsage;
    if (!files.Add(user, streams)) return kExitFailure;
  }
  for (const UserData& extra : added) {
    if (!files.Add(extra, streams)) return kExitFailure;
  }
  return files.Commit(streams) ? kExitSuccess : kExitFailure;
}

// The board, its user files and the lock, for a command that changes them.
struct LockedBoard {
  BoardSettings board;
  UserFilesLock lock;
  BoardUsers users;
};

// The board and its user files for a command that only reads them.
bool OpenForReading(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams, BoardSettings& board,
                    BoardUsers& users) {
  if (args.json && args.csv) {
    streams.err << "lmrasm: --json and --csv exclude each other\n";
    return false;
  }
  return EnterBoard(dos, args.home, streams, board) && users.Open(dos, board, streams);
}

bool OpenForChange(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams, LockedBoard& b) {
  if (!EnterBoard(dos, args.home, streams, b.board)) return false;
  if (!TakeLock(dos, b.board, b.lock, streams)) return false;
  return b.users.Open(dos, b.board, streams);
}

// With backups_kept in lumora.toml, the changes of many users (users set,
// users import) make a backup set first, as the pack and the purge do.
bool BackupFirst(Dos& dos, const BoardSettings& board, std::string_view job, ScriptStreams& streams) {
  if (streams.backupsKept <= 0) return true;
  const BackupResult backup = MakeBackup(dos, board.Paths(), job, streams.backupsKept);
  if (!backup.ok) {
    streams.err << "lmrasm: " << backup.error << "; nothing was changed\n";
    return false;
  }
  streams.out << "Backup " << backup.made.id << " made of the board's files.\n";
  return true;
}

// ---- Writing values ---------------------------------------------------------------------

// The value a script sees (show, list): the password hidden unless asked.
std::string ShownText(const UserFieldSpec& field, const UserData& user, int confCount, bool showPassword) {
  std::string text = ReadUserField(field, user, confCount).text;
  if (field.name == "password" && !showPassword && !text.empty()) text = kHiddenPassword;
  return text;
}

OrderedJson ShownJson(const UserFieldSpec& field, const UserData& user, std::int32_t record, int confCount,
                      bool showPassword) {
  if (field.name == "record") return record;
  const FieldValueOf value = ReadUserField(field, user, confCount);
  switch (field.kind) {
    case UserValueKind::kNumber: return value.number;
    case UserValueKind::kConferences: return value.list;
    default: return ShownText(field, user, confCount, showPassword);
  }
}

// Writes `out` to the stream once it holds enough.
void Drain(std::string& out, std::ostream& stream, bool force = false) {
  if (out.size() >= kOutputChunk || force) {
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  }
}

// A host file written complete under a temporary name beside it, readable
// by its owner only (it holds the passwords), then renamed into place.
class PrivateOutput {
 public:
  bool Open(const std::string& path, ScriptStreams& streams) {
    path_ = path;
    temp_ = path + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      streams.err << "lmrasm: cannot write " << path << ": " << std::strerror(errno) << "\n";
      return false;
    }
    return true;
  }
  ~PrivateOutput() {
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
    }
  }
  bool Write(std::string& out, bool force = false) {
    if (out.size() < kOutputChunk && !force) return true;
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    out.clear();
    return true;
  }
  bool Finish(ScriptStreams& streams) {
    // Complete before it takes the name; the cache writes it out.
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    if (!ok || ::rename(temp_.c_str(), path_.c_str()) != 0) {
      streams.err << "lmrasm: cannot write " << path_ << ": " << std::strerror(errno) << "\n";
      ::unlink(temp_.c_str());
      return false;
    }
    return true;
  }

 private:
  std::string path_, temp_;
  int fd_ = -1;
};

// A host file mapped for reading.
class InputFile {
 public:
  ~InputFile() {
    if (data_ && size_ > 0) ::munmap(data_, size_);
  }
  bool Open(const std::string& path, ScriptStreams& streams) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      streams.err << "lmrasm: cannot read " << path << ": " << (fd < 0 ? std::strerror(errno) : "not a file") << "\n";
      if (fd >= 0) ::close(fd);
      return false;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ > 0) {
      data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (data_ == MAP_FAILED) {
        data_ = nullptr;
        ::close(fd);
        streams.err << "lmrasm: cannot read " << path << ": " << std::strerror(errno) << "\n";
        return false;
      }
      ::madvise(data_, size_, MADV_SEQUENTIAL);
    }
    ::close(fd);
    return true;
  }
  std::string_view Text() const { return {static_cast<const char*>(data_), data_ ? size_ : 0}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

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

bool MeetsAll(const std::vector<UserCondition>& conditions, const UserData& user, std::int32_t record,
              int confCount) {
  return std::ranges::all_of(conditions, [&](const UserCondition& c) { return UserMeets(c, user, record, confCount); });
}

std::string NameOf(const UserData& user) { return TextOfField(user.record.Area(uf::kName)); }

}  // namespace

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

std::vector<ConferenceLine> ConferenceLinesOf(const BoardSettings& board, const UserData& user, int confCount) {
  const std::vector<int> registered = ReadUserField(UserField("registered"), user, confCount).list;
  const std::vector<int> coSysop = ReadUserField(UserField("co_sysop"), user, confCount).list;
  const int level = user.record.Get(uf::kSecurityLevel);
  std::vector<ConferenceLine> lines;
  for (int k = 0; k < confCount; ++k) {
    const ConferenceInfo& c = board.Conferences[static_cast<std::size_t>(k)];
    const bool stored = std::ranges::binary_search(registered, k);
    const bool coStored = std::ranges::binary_search(coSysop, k);
    lines.push_back({k, TextOfField({reinterpret_cast<const std::uint8_t*>(c.Name.data()), c.Name.size()}), stored,
                     stored || (k < kUserRecordConferences && c.Public && c.ReadLevel <= level),
                     coStored, coStored && c.ReadLevel <= level});
  }
  return lines;
}

bool ShownByShow(const UserFieldSpec& field) {
  return field.access != FieldAccess::kExportOnly || field.name == "extended";
}

void ShowJson(const UserData& user, std::int32_t record, std::int32_t count, const std::vector<ConferenceLine>& lines,
              int confCount, bool showPassword, std::ostream& out) {
  OrderedJson json = OrderedJson::object();
  for (const UserFieldSpec& field : UserFields()) {
    if (ShownByShow(field)) json[std::string(field.name)] = ShownJson(field, user, record, confCount, showPassword);
  }
  json["users"] = count;
  OrderedJson conferences = OrderedJson::array();
  for (const ConferenceLine& line : lines) {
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
  for (const UserFieldSpec& field : UserFields()) {
    if (!ShownByShow(field) || field.name == "record") continue;
    std::string text = ShownText(field, user, confCount, showPassword);
    if (field.name == "extended" && text.empty()) text = "(none)";
    out << "  " << Padded(field.name, 24) << text << "\n";
  }
  if (lines.empty()) return;
  out << "Conferences (R registered, C co-sysop; lower case: as stored, shown otherwise by the editor):\n";
  for (const ConferenceLine& line : lines) {
    if (!line.stored && !line.effective && !line.coStored) continue;
    std::string flags;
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

// ---- user set / add / delete --------------------------------------------------------------

namespace {

// The change of one user, under the lock, in one transaction.
int ChangeOneUser(Dos& dos, const UserCommandArgs& args, const std::vector<Assignment>& changes,
                  std::string_view job, ScriptStreams& streams) {
  LockedBoard b;
  if (!OpenForChange(dos, args, streams, b)) return kExitFailure;
  const auto record = FindTarget(dos, b.board, b.users, args.target, streams);
  if (!record) return kExitFailure;
  const int confCount = ConfCountOf(b.board);
  UserData before, after;
  b.users.Read(*record, before);
  after = before;
  const SetResult result = Apply(changes, after, confCount);
  if (!result.ok) {
    streams.err << "lmrasm: " << result.error << "; nothing was changed\n";
    return kExitUsage;
  }
  const std::string what = Differences(before, after, confCount, args.showPassword);
  if (what.empty()) {
    streams.out << "#" << *record << " " << NameOf(before) << ": nothing to change\n";
    return kExitSuccess;
  }
  FilesTouched touched = TouchedBy(changes, confCount);
  touched.index = touched.index && NameOf(before) != NameOf(after);
  const int code = Rewrite(
      dos, b.board, b.users, touched, job,
      [&](std::int32_t n, UserData& user) {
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
  if (!ParseAssignments(args.assignments, args.input, changes, streams)) return kExitUsage;
  if (changes.empty()) {
    streams.err << "lmrasm: user set needs FIELD=VALUE; the fields are " << UserFieldNames(false) << "\n";
    return kExitUsage;
  }
  return ChangeOneUser(dos, args, changes, "user set", streams);
}

int RunUserDelete(Dos& dos, const UserCommandArgs& args, bool deleted, ScriptStreams& streams) {
  return ChangeOneUser(dos, args, {{&UserField("deleted"), deleted ? "Y" : "N"}},
                       deleted ? "user delete" : "user undelete", streams);
}

int RunUserAdd(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  std::vector<Assignment> changes{{&UserField("name"), args.target}};
  if (!ParseAssignments(args.assignments, args.input, changes, streams)) return kExitUsage;
  LockedBoard b;
  if (!OpenForChange(dos, args, streams, b)) return kExitFailure;
  const int confCount = ConfCountOf(b.board);
  // As the editor adds one (Alt-A, then the fields typed).
  const CalendarDate today = Today();
  UserData user;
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
  const std::string name = NameOf(user);
  if (name.empty() || name[0] == ' ') {
    streams.err << "lmrasm: a new user needs a name; nothing was changed\n";
    return kExitUsage;
  }
  // The files reach the new record together: the co-sysop and extended
  // files are rewritten too, filled up to it where they are short.
  FilesTouched touched{true, true, true};
  const int code = Rewrite(dos, b.board, b.users, touched, "user add",
                           [](std::int32_t, UserData&) { return true; }, {user}, streams);
  if (code == kExitSuccess) streams.out << "#" << b.users.Count() + 1 << " " << name << ": added\n";
  return code;
}

// ---- users list / set ---------------------------------------------------------------------

namespace {

// One user as a line of "users list": CSV, or texts in columns of their
// field's width. `value` is a buffer used again.
// The width of a field's column in the plain list.
std::size_t ListColumnWidth(const UserFieldSpec& field) {
  switch (field.kind) {
    case UserValueKind::kText: return field.bytes.width;
    case UserValueKind::kNumber: return 7;
    case UserValueKind::kDate: return 10;
    default: return 0;
  }
}

void AppendListLine(std::string& out, std::string& value, const std::vector<const UserFieldSpec*>& fields,
                    const UserData& user, std::int32_t n, int confCount, const UserCommandArgs& args) {
  bool firstValue = true;
  for (const UserFieldSpec* field : fields) {
    value.clear();
    std::size_t shown = 0;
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
      if (field->kind == UserValueKind::kNumber && shown < width) out.append(width - shown, ' ');
      out += value;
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
  std::vector<const UserFieldSpec*> fields;
  const std::string list = args.fields.empty() ? "record,name,city,level,last_called" : args.fields;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const std::string name = TrimBoth(list.substr(at, comma - at));
    at = comma + 1;
    if (name.empty()) continue;
    const UserFieldSpec* field = FindUserField(name);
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
  const bool recordOnly = NeedsOnlyRecord(conditions) && std::ranges::all_of(fields, [](const UserFieldSpec* f) {
    return f->area == UserArea::kRecord || f->area == UserArea::kFileFlag;
  });
  std::string value;
  for (std::int32_t n = 1; n <= users.Count(); ++n) {
    users.Read(n, user, recordOnly);
    if (!MeetsAll(conditions, user, n, confCount)) continue;
    if (args.json) {
      OrderedJson row = OrderedJson::object();
      for (const UserFieldSpec* field : fields) {
        row[std::string(field->name)] = ShownJson(*field, user, n, confCount, args.showPassword);
      }
      out += first ? "\n" : ",\n";
      out += row.dump();
    } else {
      AppendListLine(out, value, fields, user, n, confCount, args);
    }
    first = false;
    Drain(out, streams.out);
  }
  if (args.json) out += first ? "]\n" : "\n]\n";
  Drain(out, streams.out, true);
  return kExitSuccess;
}

int RunUsersSet(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  std::vector<UserCondition> conditions;
  if (!ParseConditions(args.where, conditions, streams)) return kExitUsage;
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
    after = before;
    const SetResult result = Apply(changes, after, confCount);
    if (!result.ok) {
      Drain(out, streams.out, true);
      streams.err << "lmrasm: #" << n << " " << NameOf(before) << ": " << result.error << "; nothing was changed\n";
      return kExitUsage;
    }
    const std::string what = Differences(before, after, confCount, args.showPassword);
    if (what.empty()) continue;
    ++changed;
    namesChanged = namesChanged || NameOf(before) != NameOf(after);
    out += "#" + std::to_string(n) + " " + NameOf(before) + ": " + what + "\n";
    Drain(out, streams.out);
  }
  Drain(out, streams.out, true);
  if (args.dryRun || changed == 0) {
    streams.out << Plural(changed, "user") << (args.dryRun ? " would change; nothing was written.\n" : " changed.\n");
    return kExitSuccess;
  }
  if (!BackupFirst(dos, b.board, "users set", streams)) return kExitFailure;
  FilesTouched touched = TouchedBy(changes, confCount);
  touched.index = namesChanged;
  const int code = Rewrite(
      dos, b.board, b.users, touched, "users set",
      [&](std::int32_t n, UserData& user) {
        if (MeetsAll(conditions, user, n, confCount)) Apply(changes, user, confCount);
        return true;
      },
      {}, streams);
  if (code == kExitSuccess) streams.out << Plural(changed, "user") << " changed.\n";
  return code;
}

// ---- users export / import ----------------------------------------------------------------

namespace {

bool JsonFormat(const UserCommandArgs& args) {
  if (args.json) return true;
  if (args.csv) return false;
  const std::string lower = UpperCaseAscii(args.file);
  return !lower.ends_with(".CSV");
}

constexpr std::string_view kFormatName = "lumora users";
constexpr int kFormatVersion = 1;

// The rows of every user, made in stretches on threads of their own (the
// files are only read), then handed to `write` in their order.
bool WriteExportRows(const BoardUsers& users, const std::vector<const UserFieldSpec*>& fields, int confCount,
                     bool json, const std::function<bool(std::string&, bool)>& write) {
  const auto rowsOf = [&](std::int32_t first, std::int32_t last) {
    std::string text;
    UserData user;
    JsonRows rows(fields);
    for (std::int32_t n = first; n <= last; ++n) {
      users.Read(n, user);
      if (json) {
        text += n == 1 ? "\n" : ",\n";
        text += rows.Row(user, n, confCount).dump();
      } else {
        AppendCsvRow(text, fields, user, n, confCount);
      }
    }
    return text;
  };
  constexpr std::int32_t kStretch = 8192;
  const auto threads = static_cast<std::int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  bool ok = true;
  for (std::int32_t first = 1; first <= users.Count() && ok; first += kStretch * threads) {
    std::vector<std::future<std::string>> parts;
    for (std::int32_t t = 0; t < threads; ++t) {
      const std::int32_t from = first + t * kStretch;
      if (from > users.Count()) break;
      const std::int32_t to = std::min(users.Count(), from + kStretch - 1);
      parts.push_back(std::async(std::launch::async, rowsOf, from, to));
    }
    for (std::future<std::string>& part : parts) {
      std::string text = part.get();
      ok = ok && write(text, true);
    }
  }
  return ok;
}


}  // namespace

int RunUsersExport(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  BoardSettings board;
  BoardUsers users;
  if (!OpenForReading(dos, args, streams, board, users)) return args.json && args.csv ? kExitUsage : kExitFailure;
  const int confCount = ConfCountOf(board);
  const std::vector<const UserFieldSpec*> fields = ExportFields();
  const bool json = JsonFormat(args);
  // "-": standard output.
  const bool toOutput = args.file == "-";
  PrivateOutput file;
  if (!toOutput && !file.Open(args.file, streams)) return kExitFailure;
  const auto write = [&](std::string& text, bool force = false) {
    if (!toOutput) return file.Write(text, force);
    if (text.size() < kOutputChunk && !force) return true;
    streams.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    return static_cast<bool>(streams.out);
  };
  std::string out;
  if (json) {
    out = "{\"format\": " + OrderedJson(kFormatName).dump() + ", \"version\": " + std::to_string(kFormatVersion) +
          ", \"conferences\": " + std::to_string(confCount) + ", \"users\": [";
  } else {
    out = CsvHeader(fields);
  }
  bool ok = write(out, true) && WriteExportRows(users, fields, confCount, json, write);
  if (json) out += users.Count() > 0 ? "\n]}\n" : "]}\n";
  if (!ok || !write(out, true)) {
    streams.err << "lmrasm: cannot write " << args.file << ": " << std::strerror(errno) << "\n";
    return kExitFailure;
  }
  if (toOutput) return kExitSuccess;
  if (!file.Finish(streams)) return kExitFailure;
  streams.out << "Exported " << Plural(users.Count(), "user") << " to " << args.file << ".\n";
  return kExitSuccess;
}

namespace {

// One import: the rows of the file made into users, checked, and added to
// the new user files in their order.
class UsersImport {
 public:
  UsersImport(Dos& dos, LockedBoard& b)
      : b_(b), confCount_(ConfCountOf(b.board)), layout_(ExtUserLayoutFor(confCount_)),
        extWidth_(layout_.Present() ? b.users.ExtendedWidth() : 0),
        files_(dos, b.board, {true, true, true}, extWidth_, "users import") {}

  bool Begin(ScriptStreams& streams) { return files_.Begin(streams); }
  // The rows of a JSON export or a CSV file, by the text's first character.
  bool AddRows(std::string_view text, ScriptStreams& streams) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '{') return AddJson(text, streams);
    return AddCsv(text, streams);
  }
  // Commits what `added` completed, or says what is wrong with the file
  // (a failure to write has been said already) and changes nothing.
  int Finish(bool added, const std::string& file, ScriptStreams& streams);

 private:
  // The users of a stretch of rows, made on a thread of its own; `error`
  // (when set) is about the last of them, which is not added.
  struct Made {
    std::vector<UserData> users;
    std::string error;
  };
  // Every stretch but the last holds this many rows.
  static constexpr std::size_t kStretchRows = 8192;
  using MakeStretch = std::function<Made(std::size_t stretch, std::int64_t firstUser)>;

  void StartRow(std::int64_t n, UserData& into) const;
  std::string CheckRow(std::int64_t n, const ImportRowResult& row, const UserData& made) const;
  bool AddStretches(std::size_t stretches, const MakeStretch& make, ScriptStreams& streams);
  bool AddJson(std::string_view text, ScriptStreams& streams);
  bool AddJsonWhole(std::string_view text, ScriptStreams& streams);
  bool AddCsv(std::string_view text, ScriptStreams& streams);
  bool Fail(std::string error) {
    error_ = std::move(error);
    return false;
  }

  LockedBoard& b_;
  int confCount_;
  ExtUserLayout layout_;
  std::size_t extWidth_;
  NewUserFiles files_;
  std::int64_t added_ = 0;
  std::string error_;
};

// Each row starts from the record of that number as it is (a row may
// leave fields out), or from a new user's record past the end. Both only
// read the board, so rows can be made on several threads.
void UsersImport::StartRow(std::int64_t n, UserData& into) const {
  if (n <= b_.users.Count()) {
    b_.users.Read(static_cast<std::int32_t>(n), into);
    return;
  }
  StartNewUser(confCount_, into.record, into.extended);
  const CoSysopRecord coSysop = CoSysopRecord::Build(confCount_, [](int) { return false; });
  into.coSysop.assign(coSysop.bytes().begin(), coSysop.bytes().end());
  if (!layout_.Present()) into.extended.clear();
}

// What is wrong with a row made; empty when nothing is.
std::string UsersImport::CheckRow(std::int64_t n, const ImportRowResult& row, const UserData& made) const {
  if (!row.ok) return "user " + std::to_string(n) + ": " + row.error;
  if (row.record != 0 && row.record != n) {
    return "user " + std::to_string(n) + ": record " + std::to_string(row.record) + " out of order";
  }
  if (!made.extended.empty() && made.extended.size() != extWidth_) {
    return "user " + std::to_string(n) + ": extended: " + std::to_string(extWidth_) + " bytes on this board" +
           " (got " + std::to_string(made.extended.size()) + ")";
  }
  return {};
}

// The stretches made on a few threads at a time and added in their order;
// the first error ends it.
bool UsersImport::AddStretches(std::size_t stretches, const MakeStretch& make, ScriptStreams& streams) {
  const auto threads = static_cast<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  bool ok = true;
  for (std::size_t first = 0; ok && first < stretches; first += threads) {
    std::vector<std::future<Made>> parts;
    for (std::size_t i = first; i < std::min(stretches, first + threads); ++i) {
      parts.push_back(std::async(std::launch::async, make, i, static_cast<std::int64_t>(i * kStretchRows) + 1));
    }
    for (std::future<Made>& part : parts) {
      Made made = part.get();
      if (!ok) continue;
      const std::size_t good = made.users.size() - (made.error.empty() || made.users.empty() ? 0 : 1);
      for (std::size_t k = 0; ok && k < good; ++k) {
        ++added_;
        ok = files_.Add(made.users[k], streams);
      }
      if (ok && !made.error.empty()) ok = Fail(std::move(made.error));
    }
  }
  return ok;
}

// The users of a JSON export, each parsed on its own on several threads;
// a text not laid out as an export is parsed whole, which says what is
// wrong with it.
bool UsersImport::AddJson(std::string_view text, ScriptStreams& streams) {
  const std::optional<JsonExportParts> parts = SplitJsonExport(text);
  if (!parts) return AddJsonWhole(text, streams);
  const nlohmann::json rest = nlohmann::json::parse(parts->rest, nullptr, false);
  if (rest.is_discarded()) return AddJsonWhole(text, streams);
  if (!rest.is_object()) return Fail("a JSON export holds its users in \"users\"");
  if (rest.value("format", std::string()) != kFormatName) {
    return Fail("not an export of lmrasm users (\"format\" is not \"lumora users\")");
  }
  const std::vector<std::string_view>& users = parts->users;
  const auto make = [&](std::size_t stretch, std::int64_t firstUser) {
    Made made;
    const std::size_t from = stretch * kStretchRows, to = std::min(users.size(), from + kStretchRows);
    std::int64_t n = firstUser;
    for (std::size_t i = from; i < to; ++i, ++n) {
      UserData& into = made.users.emplace_back();
      StartRow(n, into);
      made.error = CheckRow(n, ApplyJsonRowText(users[i], into, confCount_), into);
      if (!made.error.empty()) return made;
    }
    return made;
  };
  return AddStretches((users.size() + kStretchRows - 1) / kStretchRows, make, streams);
}

// One user object at a time: the parser hands over each user of the
// "users" array as it completes and forgets it.
bool UsersImport::AddJsonWhole(std::string_view text, ScriptStreams& streams) {
  bool ok = true, usersSeen = false;
  UserData user;
  const nlohmann::json::parser_callback_t each = [&](int depth, nlohmann::json::parse_event_t event,
                                                     nlohmann::json& parsed) {
    if (!ok) return false;
    if (depth == 1 && event == nlohmann::json::parse_event_t::key) usersSeen = usersSeen || parsed == "users";
    if (depth == 2 && event == nlohmann::json::parse_event_t::object_end) {
      const std::int64_t n = added_ + 1;
      StartRow(n, user);
      error_ = CheckRow(n, ApplyJsonRow(parsed, user, confCount_), user);
      ok = error_.empty() && files_.Add(user, streams);
      if (ok) ++added_;
      return false;
    }
    return true;
  };
  try {
    const nlohmann::json rest = nlohmann::json::parse(text, each);
    if (!ok) return false;
    if (!rest.is_object() || !usersSeen) return Fail("a JSON export holds its users in \"users\"");
    if (rest.value("format", std::string()) != kFormatName) {
      return Fail("not an export of lmrasm users (\"format\" is not \"lumora users\")");
    }
  } catch (const nlohmann::json::exception& e) {
    if (ok) error_ = std::string("not JSON: ") + e.what();
    return false;
  }
  return true;
}

// The rows after the header in stretches of whole records (a line end
// inside quotes is part of a value), read on a few threads.
bool UsersImport::AddCsv(std::string_view text, ScriptStreams& streams) {
  CsvReader reader(text);
  std::vector<std::string> names;
  std::vector<const UserFieldSpec*> columns;
  if (!reader.Next(names)) return Fail(reader.Error().empty() ? "the file is empty" : reader.Error());
  if (const auto bad = CheckCsvHeader(names, columns)) return Fail(*bad);
  struct Stretch {
    std::size_t from = 0, to = 0;
    std::int64_t firstLine = 0;
  };
  std::vector<Stretch> stretches;
  std::size_t start = reader.Offset();
  std::int64_t line = reader.NextLine(), startLine = line;
  std::size_t records = 0;
  bool quoted = false;
  for (std::size_t at = start; at < text.size();) {
    const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                                  : text.size();
    const std::string_view piece = text.substr(at, end - at);
    const bool content = piece.find_first_not_of('\r') != std::string_view::npos;
    const bool wasQuoted = quoted;
    if (std::ranges::count(piece, '"') % 2 != 0) quoted = !quoted;
    at = end + 1;
    if (!found) break;
    ++line;
    // A record ends at a line end outside quotes; a line of its own that
    // is blank is no record.
    if (!quoted && (content || wasQuoted) && ++records == kStretchRows) {
      stretches.push_back({start, at, startLine});
      start = at;
      startLine = line;
      records = 0;
    }
  }
  if (start < text.size()) stretches.push_back({start, text.size(), startLine});
  const auto make = [&](std::size_t i, std::int64_t firstUser) {
    Made made;
    const Stretch& stretch = stretches[i];
    CsvReader part(text.substr(stretch.from, stretch.to - stretch.from), stretch.firstLine);
    std::vector<std::string> row;
    for (std::int64_t n = firstUser; part.Next(row); ++n) {
      UserData& into = made.users.emplace_back();
      StartRow(n, into);
      made.error = CheckRow(n, ApplyCsvRow(columns, row, into, confCount_), into);
      if (!made.error.empty()) return made;
    }
    // A reading error is about a row not made.
    if (!part.Error().empty()) {
      made.users.emplace_back();
      made.error = part.Error();
    }
    return made;
  };
  return AddStretches(stretches.size(), make, streams);
}

int UsersImport::Finish(bool added, const std::string& file, ScriptStreams& streams) {
  if (!added && error_.empty()) {
    files_.Abandon();
    return kExitFailure;
  }
  // An empty file is far more likely a mistake than a wish to remove
  // every user.
  if (error_.empty() && added_ == 0) error_ = "holds no user";
  if (!error_.empty()) {
    streams.err << "lmrasm: " << file << ": " << error_ << "; nothing was changed\n";
    files_.Abandon();
    return kExitUsage;
  }
  if (!files_.Commit(streams)) return kExitFailure;
  streams.out << "Imported " << Plural(added_, "user") << " from " << file << "; index files rebuilt.\n";
  return kExitSuccess;
}

}  // namespace

int RunUsersImport(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  // "-": standard input, read whole.
  InputFile input;
  std::string given;
  if (args.file == "-") {
    if (args.input) given.assign(std::istreambuf_iterator<char>(*args.input), std::istreambuf_iterator<char>());
  } else if (!input.Open(args.file, streams)) {
    return kExitFailure;
  }
  LockedBoard b;
  if (!OpenForChange(dos, args, streams, b)) return kExitFailure;
  if (!BackupFirst(dos, b.board, "users import", streams)) return kExitFailure;
  UsersImport import(dos, b);
  if (!import.Begin(streams)) return kExitFailure;
  const std::string_view text = args.file == "-" ? std::string_view(given) : input.Text();
  const bool added = import.AddRows(text, streams);
  return import.Finish(added, args.file, streams);
}

}  // namespace lumora
