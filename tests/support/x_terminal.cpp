/*
 * Runs a virtual X server and the programs shown on it, and drives them with xdotool. SpawnWith
 * puts each process in a group of its own, and a Child owns that group and ends it when stopped,
 * destroyed or assigned over. XDisplay starts Xvfb, learns the display number over a pipe and
 * derives its name and a private home directory from it. Environment hands both to clients, so it
 * is of use only after the constructor has got a number.
 */
#include "tests/support/x_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

// The descriptor Xvfb writes its display number to.
constexpr int kDisplayFd = 9;

// The result points into the strings given, so these must outlive it and stay unchanged. The
// closing null is what exec expects at the end of an argument or environment list.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Spawns with /dev/null on 0-2 and, when reportFd >= 0, that descriptor as
// kDisplayFd.
pid_t SpawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                int reportFd) {
  // Killed with the test process, should that be killed past its timeout
  // (util-linux's setpriv, where it is installed).
  static const std::optional<std::string> setpriv = FindOnPath("setpriv");
  std::vector<std::string> command = argv;
  // setpriv execs the command in its own place, so the pid returned is still the command's. The
  // "--" keeps the command's options from being read as setpriv's.
  if (setpriv) command.insert(command.begin(), {*setpriv, "--pdeathsig", "KILL", "--"});
  std::vector<char*> args = Pointers(command);
  std::vector<char*> env = Pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The duplicate loses the close-on-exec flag, so the program inherits kDisplayFd but not the
  // original pipe ends.
  if (reportFd >= 0) posix_spawn_file_actions_adddup2(&actions, reportFd, kDisplayFd);
  // Its own process group, so that nothing it starts outlives the test.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's pid; Stop relies on this when it signals
  // -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Returns the exit code, or -1 when the program could not be started or was ended by a signal. A
// wait interrupted by a signal is taken up again.
int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  const pid_t pid = SpawnWith(argv, environment, -1);
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Returns the first match in PATH order. An empty entry stands for the current directory: "/a::/b"
// tries /a, then ".", then /b.
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The source is left with pid -1, so its destructor signals nothing and one Child at a time owns
// the group.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ended_(other.ended_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The group held so far is ended before the new one is taken over; assigning an empty Child is
    // thus a way to stop a process.
    Stop();
    pid_ = std::exchange(other.pid_, -1);
    ended_ = other.ended_;
  }
  return *this;
}

Child::~Child() { Stop(); }

// Polls every 10 ms, and at least once even with a zero timeout. With no process it returns true
// at once. ended_ records that the pid has been reaped, so it is not waited for again; a waitpid
// error other than an interruption counts as ended too.
bool Child::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ < 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) {
      ended_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Asks with SIGTERM, allows 3 seconds, then uses SIGKILL and waits up to 3 more to reap the
// leader. Setting pid_ to -1 at the end makes a second call do nothing.
void Child::Stop() {
  if (pid_ < 0) return;
  if (!ended_) {
    kill(-pid_, SIGTERM);  // the group: a terminal's shell and what it runs
    if (!WaitForExit(3s)) {
      kill(-pid_, SIGKILL);
      WaitForExit(3s);
    }
  }
  // Whatever of its group is still there (a tmux server) goes with it.
  kill(-pid_, SIGKILL);
  pid_ = -1;
}

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  return Child(SpawnWith(argv, environment, -1));
}

bool XDisplay::Available() { return FindOnPath("Xvfb") && FindOnPath("xdotool"); }

XDisplay::XDisplay() {
  const auto xvfb = FindOnPath("Xvfb");
  if (!xvfb) return;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return;
  const std::vector<std::string> argv = {
      *xvfb, "-displayfd", std::to_string(kDisplayFd), "-screen", "0", "1024x768x24",
      "-nolisten", "tcp", "-noreset"};
  server_ = Child(SpawnWith(argv, {"PATH=/usr/bin:/bin"}, report[1]));
  // With this copy closed, a server that dies early gives end of file on the pipe, and the loop
  // ends without using up its 20 seconds.
  close(report[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (server_.Pid() > 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{report[0], POLLIN, 0};
    // Waits in slices of 100 ms so that the deadline is looked at again while nothing arrives.
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(report[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
    // The number may come in pieces; the newline marks it as complete.
    if (number.find('\n') != std::string::npos) break;
  }
  close(report[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) return;
  // For number 7 the display is ":7" and the directory "lumora-x-<pid>-7". The pid and the number
  // together keep displays of parallel test processes apart.
  home_ = (std::filesystem::temp_directory_path() /
           ("lumora-x-" + std::to_string(getpid()) + "-" + number))
              .string();
  std::filesystem::create_directories(home_);
  name_ = ":" + number;
}

XDisplay::~XDisplay() {
  // Stops the server before its clients' home directory is removed. The error code overload keeps
  // a failed removal from throwing out of the destructor.
  server_ = Child();
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

// The complete environment for a client, not additions to the test's own. The private HOME and
// XENVIRONMENT keep the user's own X resource files from changing how a terminal looks.
std::vector<std::string> XDisplay::Environment() const {
  const char* path = std::getenv("PATH");
  return {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
          "HOME=" + home_,
          "LANG=C.UTF-8",
          "LC_ALL=C.UTF-8",
          "DISPLAY=" + name_,
          "XENVIRONMENT=/dev/null"};
}

int XDisplay::Xdotool(const std::vector<std::string>& args) const {
  const auto xdotool = FindOnPath("xdotool");
  if (!xdotool) return -1;
  std::vector<std::string> argv = {*xdotool};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, Environment());
}

void XDisplay::Key(const std::string& keys) const { Xdotool({"key", keys}); }

void XDisplay::Type(const std::string& text) const { Xdotool({"type", text}); }

// Row and column count from 1, and the window is taken to show 80 by 25 cells. A window 484 by 329
// pixels gives cells of 6 by 13, so row 1, column 10 is clicked at x = 2 + 9 * 6 + 3 = 59, y = 2 +
// 0 + 6 = 8. Returns false if the window is not found or xdotool fails.
bool XDisplay::ClickCell(const std::string& title, int row, int col, int button) const {
  const auto xdotool = FindOnPath("xdotool");
  if (!xdotool) return false;
  // The title is the test's own, without quotes.
  const std::string command = "DISPLAY=" + name_ + " " + *xdotool + " search --onlyvisible --name '" +
                              title + "' getwindowgeometry --shell %@ 2>/dev/null";
  // Read through popen because the geometry is needed as text, and RunToEnd discards output.
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return false;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  pclose(out);
  // Takes the number after the first "KEY=" in the output, or -1 when the key is absent, which the
  // check below rejects.
  auto value = [&](const std::string& key) {
    const std::size_t at = text.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
  };
  const int window = value("WINDOW");
  const int width = value("WIDTH");
  const int height = value("HEIGHT");
  if (window <= 0 || width <= 0 || height <= 0) return false;
  // xterm's inner border is 2 pixels on each side.
  constexpr int kBorder = 2;
  const int cellWidth = (width - 2 * kBorder) / 80;
  const int cellHeight = (height - 2 * kBorder) / 25;
  const int x = kBorder + (col - 1) * cellWidth + cellWidth / 2;
  const int y = kBorder + (row - 1) * cellHeight + cellHeight / 2;
  return Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                  "click", std::to_string(button)}) == 0;
}

// Repeats the search for up to 20 seconds, since a terminal just started may not have mapped its
// window yet.
bool XDisplay::FocusWindow(const std::string& title) const {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Xdotool({"search", "--onlyvisible", "--name", title}) == 0) {
      // Terminals are placed at the top-left; focus follows the pointer.
      return Xdotool({"mousemove", "40", "40"}) == 0;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace lumora::testing
