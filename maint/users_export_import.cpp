#include "maint/user_commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/run_on_threads.h"
#include "common/text.h"
#include "maint/user_command_board.h"
#include "maint/user_command_change.h"
#include "maint/user_fields.h"
#include "maint/user_transfer.h"

namespace lumora {

using namespace user_command;

namespace {
// The most threads that make the rows of an export or the users of an import.
constexpr unsigned kMostThreads = 8;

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

}  // namespace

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
bool WriteExportRows(const BoardUsers& users, const std::vector<const UserFieldEntry*>& fields, int confCount,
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
  const auto threads = static_cast<std::int32_t>(ThreadsFor(1, 1, kMostThreads));
  bool ok = true;
  for (std::int32_t first = 1; first <= users.Count() && ok; first += kStretch * threads) {
    const std::int32_t stretches = std::min(threads, (users.Count() - first) / kStretch + 1);
    std::vector<std::string> parts(static_cast<std::size_t>(stretches));
    RunOnThreads(static_cast<unsigned>(stretches), [&](unsigned t) {
      const std::int32_t from = first + static_cast<std::int32_t>(t) * kStretch;
      parts[t] = rowsOf(from, std::min(users.Count(), from + kStretch - 1));
    });
    for (std::string& text : parts) ok = ok && write(text, true);
  }
  return ok;
}

}  // namespace

int RunUsersExport(Dos& dos, const UserCommandArgs& args, ScriptStreams& streams) {
  BoardSettings board;
  BoardUsers users;
  if (!OpenForReading(dos, args, streams, board, users)) return args.json && args.csv ? kExitUsage : kExitFailure;
  const int confCount = ConfCountOf(board);
  const std::vector<const UserFieldEntry*> fields = ExportFields();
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
  const std::size_t threads = ThreadsFor(1, 1, kMostThreads);
  bool ok = true;
  for (std::size_t first = 0; ok && first < stretches; first += threads) {
    std::vector<Made> parts(std::min(stretches, first + threads) - first);
    RunOnThreads(static_cast<unsigned>(parts.size()), [&](unsigned t) {
      const std::size_t i = first + t;
      parts[t] = make(i, static_cast<std::int64_t>(i * kStretchRows) + 1);
    });
    for (Made& made : parts) {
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
  std::vector<const UserFieldEntry*> columns;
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
