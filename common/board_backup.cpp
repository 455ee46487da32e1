#include "common/board_backup.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/file_transaction.h"
#include "common/services.h"
#include "common/user_records.h"
#include "common/board.h"
#include "common/job_log.h"
#include "platform/drives.h"
#include "platform/raw_io.h"

namespace lumora {
namespace fs = std::filesystem;
namespace {

// The DOS names of the files a set holds.
std::vector<std::string> SetFiles(const BoardPaths& board) {
  const BoardPaths& paths = board;
  std::vector<std::string> files = {paths.users, paths.extUsers};
  if (!paths.coSysopFile.empty()) files.push_back(paths.coSysopFile);
  for (char letter = 'A'; letter <= 'Z'; ++letter) files.push_back(paths.IndexFile(letter));
  files.push_back(board.home + "\\srconfig");
  files.push_back(paths.conferenceFile);
  files.push_back(paths.conferenceSecurity);
  files.push_back(board.mainDir + "\\LMRASM.CFG");
  return files;
}

std::optional<fs::path> HostOf(Dos& dos, std::string_view dosName) {
  const std::optional<std::string> host = dos.GetDrives().ToHost(dos.GetDrives().FullDosPath(dosName));
  if (!host) return std::nullopt;
  return fs::path(*host);
}

// A copy of `from` as `to`: a clone of its extents where the file system
// can, else the bytes; the mode bits kept. False with errno.
bool CopyWhole(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  ::fstat(in, &st);
  NoteNameMade();
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  bool ok = ::ioctl(out, FICLONE, in) == 0;
  if (!ok) {
    char buffer[1 << 16];
    ok = true;
    for (;;) {
      const Transfer read = ReadFully(in, buffer, sizeof buffer);
      const Transfer written = WriteFully(out, buffer, read.done);
      if (read.error != 0 || written.error != 0) {
        errno = read.error != 0 ? read.error : written.error;
        ok = false;
        break;
      }
      if (read.done < sizeof buffer) break;
    }
  }
  ok = ::fsync(out) == 0 && ok;
  const int e = errno;
  ::close(out);
  ::close(in);
  errno = e;
  return ok;
}

// The folder's name of a set made now: "20261221-031500", local time.
std::string SetNameOfNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char name[32];
  std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &local);
  return name;
}

std::int64_t UserCount(Dos& dos, const BoardPaths& board) {
  const std::optional<fs::path> host = HostOf(dos, board.users);
  std::error_code error;
  const auto size = host ? fs::file_size(*host, error) : 0;
  return host && !error ? static_cast<std::int64_t>(size / kUserRecordLength) : -1;
}

struct Manifest {
  BackupInfo info;
  std::vector<std::pair<std::string, std::string>> files;  // name in the set, DOS name of the original
  std::vector<std::string> absent;                          // DOS names that did not exist
};

Manifest ReadManifest(const fs::path& dir) {
  Manifest m;
  m.info.id = dir.filename().string();
  std::ifstream in(dir / std::string(kBackupManifestName));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    const std::string key = line.substr(0, tab), value = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (key == "time") m.info.time = value;
    if (key == "job") m.info.job = value;
    if (key == "users") m.info.users = std::atoll(value.c_str());
    if (key == "absent") m.absent.push_back(value);
    if (key == "file") {
      const std::size_t second = value.find('\t');
      if (second != std::string::npos) m.files.emplace_back(value.substr(0, second), value.substr(second + 1));
    }
  }
  return m;
}

std::optional<fs::path> BackupRoot(Dos& dos, const BoardPaths& board) {
  return HostOf(dos, board.mainDir + "\\" + std::string(kBackupDirName));
}

// A set's name is its second, with "-2", "-3" ... for a further set in
// the same second: the time and the number are its place in the order.
std::pair<std::string, int> SetOrder(const std::string& name) {
  const std::size_t dash = name.find('-', 9);
  if (dash == std::string::npos) return {name, 1};
  return {name.substr(0, dash), std::atoi(name.c_str() + dash + 1)};
}

// The sets' folders, oldest first.
std::vector<fs::path> SetDirs(const fs::path& root) {
  std::vector<fs::path> dirs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.size() >= 15 && name[8] == '-' && name.find('.') == std::string::npos &&
        fs::exists(entry.path() / std::string(kBackupManifestName))) {
      dirs.push_back(entry.path());
    }
  }
  std::sort(dirs.begin(), dirs.end(),
            [](const fs::path& a, const fs::path& b) {
              return SetOrder(a.filename().string()) < SetOrder(b.filename().string());
            });
  return dirs;
}

}  // namespace

BackupResult MakeBackup(Dos& dos, const BoardPaths& board, std::string_view job, int keep) {
  BackupResult result;
  const std::optional<fs::path> root = BackupRoot(dos, board);
  if (!root) {
    result.error = "the main directory " + board.mainDir + " is on no drive";
    return result;
  }
  std::error_code error;
  NoteNameMade();
  fs::create_directories(*root, error);
  ::chmod(root->c_str(), 0700);
  const std::string id = SetNameOfNow();
  const std::string time = IsoTimestamp();
  // A further set in the same second gets the next number, also when the
  // first ones of that second are gone.
  int last = 0;
  for (const fs::path& dir : SetDirs(*root)) {
    const auto [second, n] = SetOrder(dir.filename().string());
    if (second == id) last = std::max(last, n);
  }
  std::string name = last == 0 ? id : id + "-" + std::to_string(last + 1);
  for (int n = last + 2; fs::exists(*root / name) || fs::exists(*root / (name + ".tmp")); ++n) {
    name = id + "-" + std::to_string(n);
  }
  const fs::path staging = *root / (name + ".tmp");
  NoteNameMade();
  if (::mkdir(staging.c_str(), 0700) != 0) {
    result.error = "cannot make " + staging.string() + ": " + std::strerror(errno);
    return result;
  }
  std::ostringstream manifest;
  result.made = {name, time, std::string(job), UserCount(dos, board)};
  manifest << "time\t" << time << "\njob\t" << job << "\nusers\t" << result.made.users << "\n";
  int n = 0;
  for (const std::string& file : SetFiles(board)) {
    const std::optional<fs::path> host = HostOf(dos, file);
    if (!host || !fs::is_regular_file(*host, error)) {
      manifest << "absent\t" << file << "\n";
      continue;
    }
    const std::string copy = std::to_string(++n) + "-" + host->filename().string();
    if (!CopyWhole(*host, staging / copy)) {
      result.error = "cannot copy " + host->string() + ": " + std::strerror(errno);
      fs::remove_all(staging, error);
      return result;
    }
    manifest << "file\t" << copy << "\t" << file << "\n";
  }
  {
    std::ofstream out(staging / std::string(kBackupManifestName), std::ios::binary);
    out << manifest.str();
    out.close();
    if (!out) {
      result.error = "cannot write " + (staging / std::string(kBackupManifestName)).string();
      fs::remove_all(staging, error);
      return result;
    }
  }
  // A job run as root on a board another account owns leaves the sets to
  // that account, as the board's own files are.
  struct stat mainDir {};
  if (::geteuid() == 0 && ::stat(root->parent_path().c_str(), &mainDir) == 0) {
    // Where a change of owner fails the set stays root's, still readable
    // by nobody else.
    bool owned = ::lchown(root->c_str(), mainDir.st_uid, mainDir.st_gid) == 0 &&
                 ::lchown(staging.c_str(), mainDir.st_uid, mainDir.st_gid) == 0;
    for (const auto& entry : fs::directory_iterator(staging, error)) {
      owned = owned && ::lchown(entry.path().c_str(), mainDir.st_uid, mainDir.st_gid) == 0;
    }
  }
  NoteNameMade();
  fs::rename(staging, *root / name, error);
  if (error) {
    result.error = "cannot rename " + staging.string() + ": " + error.message();
    fs::remove_all(staging, error);
    return result;
  }
  const std::vector<fs::path> sets = SetDirs(*root);
  for (std::size_t i = 0; keep > 0 && i + static_cast<std::size_t>(keep) < sets.size(); ++i) {
    fs::remove_all(sets[i], error);
    if (!error) result.removed.push_back(sets[i].filename().string());
  }
  result.ok = true;
  return result;
}

std::vector<BackupInfo> ListBackups(Dos& dos, const BoardPaths& board) {
  std::vector<BackupInfo> list;
  const std::optional<fs::path> root = BackupRoot(dos, board);
  if (!root) return list;
  for (const fs::path& dir : SetDirs(*root)) list.push_back(ReadManifest(dir).info);
  return list;
}

RestoreResult RestoreBackup(Dos& dos, const BoardPaths& board, std::string_view id, int keep) {
  RestoreResult result;
  const std::optional<fs::path> root = BackupRoot(dos, board);
  const std::vector<fs::path> sets = root ? SetDirs(*root) : std::vector<fs::path>();
  const auto found =
      std::find_if(sets.begin(), sets.end(), [&](const fs::path& dir) { return dir.filename() == id; });
  if (found == sets.end()) {
    result.error = "there is no backup " + std::string(id) + " (lmrasm restore --list shows them)";
    return result;
  }
  const Manifest manifest = ReadManifest(*found);
  FileTransaction transaction(dos, board.mainDir, "restore");
  std::vector<std::pair<fs::path, fs::path>> copies;
  int n = 0;
  for (const auto& [copy, original] : manifest.files) {
    // The new file beside the live one, under a DOS name of its own.
    const std::string temp = original.substr(0, original.rfind('\\') + 1) + "LMRST" + std::to_string(++n) + ".$$$";
    const std::optional<fs::path> host = HostOf(dos, temp);
    if (!host) {
      result.error = original + " is on no drive; nothing was restored";
      return result;
    }
    transaction.Add({temp, original, "", ""});
    copies.emplace_back(*found / copy, *host);
  }
  if (!transaction.Begin()) {
    result.error = "cannot write the job record in " + board.mainDir + "; nothing was restored";
    return result;
  }
  for (const auto& [from, to] : copies) {
    std::error_code ignored;
    fs::remove(to, ignored);
    if (!CopyWhole(from, to)) {
      result.error = "cannot copy " + from.string() + ": " + std::strerror(errno) + "; nothing was restored";
      transaction.Abandon();
      return result;
    }
  }
  // The files as they are, before anything live changes: a restore can
  // be gone back on too. The set's files are copied out by now, so the
  // sets this one makes room for may go.
  const BackupResult before = MakeBackup(dos, board, "restore", keep);
  if (!before.ok) {
    result.error = "no backup of the current files: " + before.error + "; nothing was restored";
    transaction.Abandon();
    return result;
  }
  result.before = before.made;
  if (!transaction.Commit()) {
    result.error = "cannot put " + transaction.FailedFile() + " in place; nothing was restored";
    return result;
  }
  // A file the set did not have (lmextusr of a board with few
  // conferences) goes, so that the set is what it was.
  for (const std::string& absent : manifest.absent) {
    if (dos.FileExists(absent) != 0) dos.KillFile(absent);
    dos.ClearError();
  }
  result.files = static_cast<int>(manifest.files.size());
  result.ok = true;
  return result;
}

}  // namespace lumora
