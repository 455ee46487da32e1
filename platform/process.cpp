#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() &&
         SameIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// How well a host file name fits the program name asked for: 0 the exact
// spelling, 1 the name without extension, 2 with ".exe", 3 with ".com",
// -1 not at all.
int MatchRank(std::string_view entry, std::string_view name, std::string_view stem) {
  if (entry == name) return 0;
  if (SameIgnoringCase(entry, stem)) return 1;
  if (entry.size() == stem.size() + 4 && SameIgnoringCase(entry.substr(0, stem.size()), stem)) {
    const std::string_view ext = entry.substr(stem.size());
    if (SameIgnoringCase(ext, ".EXE")) return 2;
    if (SameIgnoringCase(ext, ".COM")) return 3;
  }
  return -1;
}

std::optional<std::string> FindInDirectory(const std::string& dir, std::string_view name,
                                           std::string_view stem) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::string> best;
  int bestRank = 99;
  std::string bestName;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string entryName = entry->d_name;
    const int rank = MatchRank(entryName, name, stem);
    if (rank < 0 || rank > bestRank || (rank == bestRank && entryName >= bestName)) continue;
    const std::string path = (dir == "/" ? "" : dir) + "/" + entryName;
    if (!IsExecutableFile(path)) continue;
    best = path;
    bestRank = rank;
    bestName = entryName;
  }
  ::closedir(stream);
  return best;
}

std::optional<std::string> ProgramFile(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return std::nullopt;
  if (argv.front().find('/') != std::string::npos) return argv.front();
  return FindProgram(argv.front(), {});
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Every signal back to its default action and none blocked, so that the
// started program does not inherit what this one ignores (ignored signals
// survive exec).
void DefaultSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    ::sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

std::string ExecutableHostPath() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string ExecutableHostDir() {
  const std::string path = ExecutableHostPath();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::optional<std::string> FindProgram(std::string_view name, const std::string& firstHostDir) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    const std::string path(name);
    if (IsExecutableFile(path)) return path;
    return std::nullopt;
  }
  std::string_view stem = name;
  if (EndsWithIgnoringCase(name, ".EXE") || EndsWithIgnoringCase(name, ".COM")) {
    stem.remove_suffix(4);
  }
  std::vector<std::string> dirs;
  if (!firstHostDir.empty()) dirs.push_back(firstHostDir);
  std::string beside = ExecutableHostDir();
  if (beside.size() > 1) beside.pop_back();
  if (!beside.empty()) dirs.push_back(beside);
  const char* pathVariable = std::getenv("PATH");
  const std::string path = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry would mean the working directory; it is not searched
    // unless named as the first directory.
    if (end > start) dirs.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (std::string& dir : dirs) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (std::optional<std::string> found = FindInDirectory(dir, name, stem)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> FindProgramIn(std::string_view name, const std::string& hostDir) {
  if (name.empty() || hostDir.empty() || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view stem = name;
  if (EndsWithIgnoringCase(name, ".EXE") || EndsWithIgnoringCase(name, ".COM")) {
    stem.remove_suffix(4);
  }
  std::string dir = hostDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return FindInDirectory(dir, name, stem);
}

bool LooksLikeDosPath(std::string_view argument) {
  const bool drive = argument.size() >= 2 && argument[1] == ':' &&
                     ((argument[0] >= 'A' && argument[0] <= 'Z') ||
                      (argument[0] >= 'a' && argument[0] <= 'z'));
  return drive || argument.find('\\') != std::string_view::npos;
}

std::string HostFileArgument(const Drives& drives, std::string_view dosName) {
  if (std::optional<std::string> host = drives.ToHost(dosName)) return *host;
  // A name passed on as typed must still read as a file name: "-x" would be
  // an option of the started program and "+cmd" a command for editors such
  // as vi, so such a name is given as a name in the working directory.
  if (!dosName.empty() && (dosName.front() == '-' || dosName.front() == '+')) {
    return "./" + std::string(dosName);
  }
  return std::string(dosName);
}

std::string HostArgument(const Drives& drives, std::string_view argument) {
  return LooksLikeDosPath(argument) ? HostFileArgument(drives, argument) : std::string(argument);
}

ProgramRun RunProgram(Console& console, const std::vector<std::string>& argv,
                      const std::string& hostWorkDir) {
  ProgramRun run;
  const std::optional<std::string> file = ProgramFile(argv);
  if (!file) {
    run.error = ENOENT;
    return run;
  }
  std::vector<char*> args = ArgumentPointers(argv);
  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    run.error = errno;
    return run;
  }

  console.ReleaseTerminal();
  // As system() does: while the program owns the terminal, its Ctrl-C and
  // Ctrl-\ are meant for it, not for us.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  // A stop of the job (Ctrl-Z in the program, or its own suspend) stops us
  // with it and nothing more: the terminal library's handler would redraw
  // our screen over the program when the job continues.
  struct sigaction stop {}, oldStop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, nullptr, &oldStop);
  const bool stopCaught = (oldStop.sa_flags & SA_SIGINFO) != 0 ||
                          (oldStop.sa_handler != SIG_DFL && oldStop.sa_handler != SIG_IGN);
  if (stopCaught) ::sigaction(SIGTSTP, &stop, nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    DefaultSignals();
    int err = 0;
    if (!hostWorkDir.empty() && ::chdir(hostWorkDir.c_str()) != 0) {
      err = errno;
    } else {
      ::execv(file->c_str(), args.data());
      err = errno;
    }
    (void)WriteFully(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    run.error = errno;
  } else {
    int childError = 0;
    const Transfer heard = ReadFully(report[0], &childError, sizeof childError);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (heard.done == sizeof childError) {
      run.error = childError;
    } else {
      run.started = true;
      if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  if (stopCaught) ::sigaction(SIGTSTP, &oldStop, nullptr);
  console.ReclaimTerminal();
  return run;
}

int ExecProgram(Console& console, const std::vector<std::string>& argv) {
  const std::optional<std::string> file = ProgramFile(argv);
  if (!file) return ENOENT;
  std::vector<char*> args = ArgumentPointers(argv);
  // Kept so that a failed exec leaves this program as it was.
  std::vector<struct sigaction> saved(NSIG);
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, nullptr, &saved[sig]);
  sigset_t savedMask;
  ::sigprocmask(SIG_SETMASK, nullptr, &savedMask);

  console.ReleaseTerminal();
  DefaultSignals();
  ::execv(file->c_str(), args.data());
  const int err = errno;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &saved[sig], nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  console.ReclaimTerminal();
  return err;
}

}  // namespace lumora
