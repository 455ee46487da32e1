#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

char UpperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "/srv//bbs/./" -> "/srv/bbs"; the root stays "/".
std::string NormalHostDir(std::string_view dir) {
  std::string normal = std::filesystem::path(dir).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool Exists(const std::string& hostPath) {
  struct stat st {};
  return ::lstat(hostPath.c_str(), &st) == 0;
}

// The host name of the DOS component `dosName` inside `dir`: the exact
// spelling when it exists, otherwise the first case-insensitive match in
// byte order (so the choice does not depend on the order of the directory).
// A host name that CP437 cannot spell is matched by its raw bytes.
//
// On a file system that ignores case (FAT) every spelling exists, so the
// exact one is taken only when the name with its letters' case swapped
// does not answer too; otherwise the directory says how the name is
// stored. Opening and renaming then use the stored spelling, so a
// replaced file keeps it, and one file is never reached through two
// spellings (FUSE would cache them as two files).
//
// An exact spelling that exists while its swapped one does not shows that
// the directory tells case apart; `caseSensitive` (when given) holds that
// knowledge for the directory, so that the next exact name found there is
// taken at once. On such a directory the answer is the same: the listing
// would find the exact spelling first.
//
// `listing`, when given, stands for the directory's names (read once for
// the running job) instead of reading the directory again.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& dosName,
                                     bool* caseSensitive = nullptr,
                                     const std::function<const std::vector<std::string>*()>& listing = {}) {
  const std::string hostName = HostSpelling(dosName);
  const auto caseSwapped = [](std::string name) {
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return name;
  };
  const auto found = [&](const std::string& name) {
    if (!Exists(JoinHost(dir, name))) return false;
    if (caseSensitive != nullptr && *caseSensitive) return true;
    const std::string swapped = caseSwapped(name);
    if (swapped == name) return true;
    if (Exists(JoinHost(dir, swapped))) return false;
    if (caseSensitive != nullptr) *caseSensitive = true;
    return true;
  };
  if (found(hostName)) return hostName;
  if (hostName != dosName && found(dosName)) return dosName;
  std::optional<std::string> best;
  // True when the search is over.
  const auto consider = [&](std::string_view candidate) {
    if (candidate == hostName) {
      best = std::string(candidate);
      return true;
    }
    const bool matches = SameIgnoringCase(candidate, hostName) ||
                         SameIgnoringCase(DosSpelling(candidate), dosName);
    if (matches && (!best || candidate < *best)) best = std::string(candidate);
    return false;
  };
  std::optional<std::vector<std::string>> read;
  const std::vector<std::string>* names = listing ? listing() : nullptr;
  if (names == nullptr) {
    read = HostDirectoryNames(dir);
    if (!read) return std::nullopt;
    names = &*read;
  }
  for (const std::string& name : *names) {
    if (consider(name)) break;
  }
  return best;
}

// Counts the names made on the host by this program (see NoteNameMade).
std::atomic<std::uint64_t> namesMade{0};

}  // namespace

// DOS names are CP437 bytes, host names UTF-8: the bytes above 0x7F become
// their characters; ASCII stays as it is (the glyphs CP437 shows for the
// control codes are screen matters, not names).
std::string HostSpelling(std::string_view dosName) {
  std::string host;
  host.reserve(dosName.size());
  for (const char ch : dosName) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 0x80) {
      host.push_back(ch);
    } else {
      AppendUtf8(host, Cp437ToUnicode(code));
    }
  }
  return host;
}

// The reverse of HostSpelling. A host name with a character CP437 cannot
// hold (or that is no UTF-8) keeps its bytes, so that it still names the
// same host file when it comes back.
std::string DosSpelling(std::string_view hostName) {
  std::string dos;
  dos.reserve(hostName.size());
  std::string_view rest = hostName;
  while (!rest.empty()) {
    const auto first = static_cast<unsigned char>(rest.front());
    if (first < 0x80) {
      dos.push_back(rest.front());
      rest.remove_prefix(1);
      continue;
    }
    const Utf8Step step = DecodeUtf8(rest);
    const int code = step.kind == Utf8Step::kChar ? UnicodeToCp437(step.code_point) : -1;
    if (code < 0x80) return std::string(hostName);
    dos.push_back(static_cast<char>(code));
    rest.remove_prefix(step.length);
  }
  return dos;
}

Drives::Drives() {
  roots_['C' - 'A'].emplace(1, '/');
  currentDirs_.fill("\\");
}

bool Drives::Configure(std::string_view value, std::string* error) {
  std::array<std::optional<std::string>, 26> roots;
  roots['C' - 'A'].emplace(1, '/');
  std::array<bool, 26> given{};
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view entry = TrimBlanks(value.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;  // "C=/a;" or ";;" are harmless
    const std::string quoted = "\"" + std::string(entry) + "\"";
    if (entry.size() < 2 || entry[1] != '=') {
      if (error) *error = "entry " + quoted + " is not of the form LETTER=DIRECTORY";
      return false;
    }
    if (!IsLetter(entry[0])) {
      if (error) *error = "entry " + quoted + " does not start with a drive letter A-Z";
      return false;
    }
    const char letter = UpperLetter(entry[0]);
    const std::string_view dir = entry.substr(2);
    if (dir.empty() || dir.front() != '/') {
      if (error) *error = "entry " + quoted + " needs an absolute host directory";
      return false;
    }
    if (given[letter - 'A']) {
      if (error) *error = std::string("drive ") + letter + ": is mapped twice";
      return false;
    }
    given[letter - 'A'] = true;
    roots[letter - 'A'] = NormalHostDir(dir);
  }
  roots_ = roots;
  if (!IsMapped(current_)) current_ = 'C';
  return true;
}

void Drives::Map(char letter, std::string hostDir) {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return;
  roots_[letter - 'A'] = NormalHostDir(hostDir);
}

bool Drives::IsMapped(char letter) const {
  letter = UpperLetter(letter);
  return letter >= 'A' && letter <= 'Z' && roots_[letter - 'A'].has_value();
}

std::optional<std::string> Drives::HostRoot(char letter) const {
  if (!IsMapped(letter)) return std::nullopt;
  return roots_[UpperLetter(letter) - 'A'];
}

std::string Drives::MappingText() const {
  std::string text;
  for (int i = 0; i < 26; ++i) {
    if (!roots_[i]) continue;
    if (!text.empty()) text += ';';
    text += static_cast<char>('A' + i);
    text += '=';
    text += *roots_[i];
  }
  return text;
}

bool Drives::Locate(std::string_view hostPath, char* letter, std::string* rest) const {
  const std::string path = NormalHostDir(hostPath);
  std::size_t bestLength = 0;
  bool found = false;
  for (int i = 0; i < 26; ++i) {
    if (!roots_[i]) continue;
    // The root as written and as the host resolves it (a symbolic link in
    // the mapping still contains the working directory).
    std::string candidates[2] = {*roots_[i], {}};
    char resolved[PATH_MAX];
    if (::realpath(roots_[i]->c_str(), resolved) != nullptr) candidates[1] = resolved;
    for (const std::string& root : candidates) {
      if (root.empty()) continue;
      const bool contains =
          root == "/" || path == root ||
          (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/');
      const std::size_t length = root == "/" ? 0 : root.size();
      if (contains && (!found || length > bestLength)) {
        found = true;
        bestLength = length;
        *letter = static_cast<char>('A' + i);
        *rest = path.substr(std::min(path.size(), length));
      }
    }
  }
  return found;
}

bool Drives::StartIn(const std::string& hostDir) {
  char letter = 0;
  std::string rest;
  if (!Locate(hostDir, &letter, &rest)) return false;
  std::string dir;
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t next = rest.find('/', pos);
    if (next == std::string::npos) next = rest.size();
    if (next > pos) dir += "\\" + DosSpelling(rest.substr(pos, next - pos));
    pos = next + 1;
  }
  currentDirs_[letter - 'A'] = dir.empty() ? "\\" : dir;
  current_ = letter;
  return true;
}

std::optional<std::string> Drives::ToDos(std::string_view hostPath) const {
  if (hostPath.empty() || hostPath.front() != '/') return std::nullopt;
  char letter = 0;
  std::string rest;
  if (!Locate(hostPath, &letter, &rest)) return std::nullopt;
  std::string dos = std::string(1, letter) + ":";
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t next = rest.find('/', pos);
    if (next == std::string::npos) next = rest.size();
    if (next > pos) dos += "\\" + DosSpelling(rest.substr(pos, next - pos));
    pos = next + 1;
  }
  if (dos.size() == 2) dos += "\\";
  return dos;
}

std::string Drives::CurrentDir(char drive) const {
  if (drive == 0) drive = current_;
  if (!IsMapped(drive)) return {};
  return currentDirs_[UpperLetter(drive) - 'A'];
}

bool Drives::ChangeDrive(char letter) {
  if (!IsMapped(letter)) return false;
  current_ = UpperLetter(letter);
  return true;
}

std::optional<Drives::ParsedPath> Drives::Parse(std::string_view dosPath,
                                                PathFault* fault) const {
  auto fail = [fault](PathFault why) {
    if (fault) *fault = why;
    return std::nullopt;
  };
  if (fault) *fault = PathFault::kNone;
  if (dosPath.find('\0') != std::string_view::npos) return fail(PathFault::kInvalidName);
  ParsedPath parsed;
  parsed.drive = current_;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (!IsLetter(dosPath[0])) return fail(PathFault::kInvalidName);
    parsed.drive = UpperLetter(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  if (dosPath.find(':') != std::string_view::npos) return fail(PathFault::kInvalidName);
  if (!IsMapped(parsed.drive)) return fail(PathFault::kUnmappedDrive);

  auto add = [&parsed](std::string_view part) {
    if (part.empty() || part == ".") return true;
    if (part == "..") {
      if (parsed.components.empty()) return false;  // never above the root
      parsed.components.pop_back();
      return true;
    }
    // DOS reads "NAME." as NAME with an empty extension; a component of
    // dots only names nothing.
    while (!part.empty() && part.back() == '.') part.remove_suffix(1);
    if (part.empty()) return false;
    parsed.components.emplace_back(part);
    return true;
  };
  auto addAll = [&add](std::string_view text) {
    std::size_t pos = 0;
    while (pos <= text.size()) {
      std::size_t next = pos;
      while (next < text.size() && !IsSeparator(text[next])) ++next;
      if (!add(text.substr(pos, next - pos))) return false;
      pos = next + 1;
    }
    return true;
  };
  if (dosPath.empty() || !IsSeparator(dosPath.front())) {
    if (!addAll(currentDirs_[parsed.drive - 'A'])) return fail(PathFault::kInvalidName);
  }
  if (!addAll(dosPath)) return fail(PathFault::kInvalidName);
  return parsed;
}

std::string Drives::FullDosPath(std::string_view dosPath) const {
  const std::optional<ParsedPath> parsed = Parse(dosPath, nullptr);
  if (!parsed) return {};
  std::string full = std::string(1, parsed->drive) + ":";
  for (const std::string& component : parsed->components) full += "\\" + component;
  if (parsed->components.empty()) full += "\\";
  return full;
}

std::string Drives::Resolve(const ParsedPath& path, std::size_t* found,
                            std::vector<std::string>* spelled) const {
  std::string host = *roots_[path.drive - 'A'];
  bool existing = true;
  std::size_t count = 0;
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    const std::string hostName = HostSpelling(component);
    std::optional<std::string> entry;
    // A component with more after it is a directory on the way.
    const bool remembered = rememberDepth_ > 0 && i + 1 < path.components.size();
    // Whether this directory tells case apart, while a job runs.
    bool sensitive = false;
    bool* caseSensitive = nullptr;
    if (rememberDepth_ > 0) {
      sensitive = caseSensitiveDirs_.contains(host);
      caseSensitive = &sensitive;
    }
    const auto find = [&] {
      std::optional<std::string> result;
      // The names of a directory stand in for it only for the last
      // component: a directory missing on the way is looked for afresh.
      if (rememberDepth_ == 0 || i + 1 < path.components.size()) {
        result = FindEntry(host, component, caseSensitive);
      } else {
        bool fresh = false, listed = false;
        const auto listing = [&] {
          listed = true;
          return ListingOf(host, &fresh);
        };
        result = FindEntry(host, component, caseSensitive, listing);
        // A name the remembered listing holds may have gone since: then
        // the directory is read again.
        if (result && listed && !fresh && !Exists(JoinHost(host, *result))) {
          listings_.erase(host);
          result = FindEntry(host, component, caseSensitive, listing);
        }
      }
      if (sensitive) caseSensitiveDirs_.insert(host);
      return result;
    };
    if (existing && remembered) {
      const std::string key = host + '/' + component;
      if (const auto known = directories_.find(key); known != directories_.end()) {
        entry = known->second;
      } else if ((entry = find())) {
        directories_.emplace(key, *entry);
      }
    } else if (existing) {
      entry = find();
    }
    // From the first missing component on, the names keep the spelling given.
    if (!entry) existing = false;
    const std::string& name = entry ? *entry : hostName;
    if (existing) {
      ++count;
      if (spelled) spelled->push_back(DosSpelling(name));
    }
    host = JoinHost(host, name);
  }
  if (found) *found = count;
  return host;
}

const std::vector<std::string>* Drives::ListingOf(const std::string& hostDir, bool* fresh) const {
  const std::uint64_t made = namesMade.load(std::memory_order_relaxed);
  if (const auto known = listings_.find(hostDir); known != listings_.end() && known->second.made == made) {
    return &known->second.names;
  }
  std::optional<std::vector<std::string>> names = HostDirectoryNames(hostDir);
  if (!names) {
    listings_.erase(hostDir);
    return nullptr;
  }
  *fresh = true;
  Listing& listing = listings_[hostDir];
  listing.names = std::move(*names);
  listing.made = made;
  return &listing.names;
}

std::optional<std::vector<std::string>> HostDirectoryNames(const std::string& hostDir) {
  DIR* stream = ::opendir(hostDir.c_str());
  if (stream == nullptr) return std::nullopt;
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // A listing cut short by a read error is no answer.
  const bool complete = errno == 0;
  ::closedir(stream);
  if (!complete) return std::nullopt;
  return names;
}

void NoteNameMade() { namesMade.fetch_add(1, std::memory_order_relaxed); }

std::optional<std::string> Drives::ToHost(std::string_view dosPath, PathFault* fault) const {
  const std::optional<ParsedPath> parsed = Parse(dosPath, fault);
  if (!parsed) return std::nullopt;
  return Resolve(*parsed, nullptr, nullptr);
}

std::optional<std::string> Drives::CurrentHostDir() const {
  return ToHost(std::string(1, current_) + ":" + currentDirs_[current_ - 'A']);
}

bool Drives::ChangeDir(std::string_view dosPath, PathFault* fault) {
  const std::optional<ParsedPath> parsed = Parse(dosPath, fault);
  if (!parsed) return false;
  std::size_t found = 0;
  std::vector<std::string> spelled;
  const std::string host = Resolve(*parsed, &found, &spelled);
  struct stat st {};
  if (found != parsed->components.size() || ::stat(host.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return false;
  }
  // The directory is remembered in its host spelling, as DOS would show it.
  std::string dir;
  for (const std::string& name : spelled) dir += "\\" + name;
  currentDirs_[parsed->drive - 'A'] = dir.empty() ? "\\" : dir;
  return true;
}

void Drives::SyncHostWorkingDirectory() const {
  const std::optional<std::string> host = CurrentHostDir();
  if (host && ::chdir(host->c_str()) != 0) {
    // The directory vanished under us; the next file service reports it.
  }
}

}  // namespace lumora
