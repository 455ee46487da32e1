#include "tests/support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumora::testing {
namespace {

std::atomic<int> sessionCounter{0};

// Runs a program with an argument vector and returns its standard output.
std::string RunCapture(const std::vector<std::string>& argv, int* status) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (status) *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return out;
}

}  // namespace

bool TmuxSession::Available() {
  int status = 0;
  RunCapture({"sh", "-c", "command -v tmux >/dev/null"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::string& command, const std::string& workingDir,
                         const std::vector<std::string>& environment) {
  socket_ = "lumora-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
  target_ = "e2e";
  // The caller's entries come after the defaults, so they win; exported,
  // they reach every program of a command that runs several.
  std::string env = "export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
  for (const std::string& e : environment) env += " '" + e + "'";
  // tmux does not always record the exit status of a program that ends at
  // once (it may see the terminal close first and never collect the
  // status), so the shell writes it down.
  statusFile_ = "/tmp/" + socket_ + ".status";
  std::remove(statusFile_.c_str());
  // The server is a daemon: should the test process be killed (a test
  // past its timeout), a watcher ends the server and the program with it.
  const std::string watcher = "(while kill -0 " + std::to_string(getpid()) +
                              " 2>/dev/null; do sleep 1; done; tmux -L " + socket_ +
                              " kill-server) </dev/null >/dev/null 2>&1 & ";
  // One invocation, so the pane is kept even when the program ends at once.
  Tmux({"start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
        "new-session", "-d", "-s", target_, "-x", "80", "-y", "25", "-c", workingDir,
        watcher + env + "; " + command + "; echo $? >'" + statusFile_ + "'"});
}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  std::remove(statusFile_.c_str());
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args, int* status) {
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCapture(argv, status);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendText(const std::string& text) { Tmux({"send-keys", "-t", target_, "-l", text}); }

void TmuxSession::Paste(const std::string& text) {
  Tmux({"set-buffer", "-b", "e2e", text, ";", "paste-buffer", "-p", "-b", "e2e", "-t", target_});
}

void TmuxSession::Resize(int cols, int rows) {
  Tmux({"resize-window", "-t", target_, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  for (char c : bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    args.push_back({kHex[byte >> 4], kHex[byte & 15]});
  }
  Tmux(args);
}

std::vector<std::string> TmuxSession::Capture() {
  std::vector<std::string> rows;
  std::istringstream in(CaptureText());
  std::string line;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

std::string TmuxSession::CaptureText() { return Tmux({"capture-pane", "-p", "-t", target_}); }

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& predicate,
                          std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (predicate(CaptureText())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                 timeout);
}

bool TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::string dead = Tmux({"display-message", "-p", "-t", target_, "#{pane_dead}"});
    if (dead.rfind("1", 0) == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int TmuxSession::ExitStatus() {
  const std::string dead = Tmux({"display-message", "-p", "-t", target_, "#{pane_dead}"});
  if (dead.rfind("1", 0) != 0) return -1;
  std::ifstream in(statusFile_);
  int status = -1;
  if (!(in >> status)) return -1;
  return status;
}

bool TmuxSession::InAlternateScreen() {
  return Tmux({"display-message", "-p", "-t", target_, "#{alternate_on}"}).rfind("1", 0) == 0;
}

}  // namespace lumora::testing
