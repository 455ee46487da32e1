// keytest on a real terminal: tmux runs it in a detached 80x25 session,
// send-keys types, capture-pane reads the screen back.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_terminal.h"

extern char** environ;

namespace lumora {
namespace {

using namespace std::chrono_literals;

using testing::FindOnPath;

struct RunResult {
  int status = -1;
  std::string out;
};

// Runs a program with an argument vector (no shell) and collects its output.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipeFds[2];
  RunResult result;
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
      result.out.append(buffer, static_cast<std::size_t>(n));
    }
    waitpid(pid, &result.status, 0);
  }
  close(pipeFds[0]);
  return result;
}

// A tmux server of its own (private socket, no configuration file) with one
// detached 80x25 session.
class TmuxSession {
 public:
  explicit TmuxSession(std::string tmux)
      : tmux_(std::move(tmux)),
        socket_("lumora-e2e-" + std::to_string(getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
    // The tmux client needs a UTF-8 locale to send "é" as one character;
    // a tmux around the test run must not see this one as nested.
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0 ||
          entry.rfind("LANG=", 0) == 0) {
        continue;
      }
      env_.push_back(entry);
    }
    env_.push_back("LANG=C.UTF-8");
    env_.push_back("LC_ALL=C.UTF-8");
  }
  ~TmuxSession() {
    const std::string socketPath = Tmux({"display-message", "-p", "#{socket_path}"}).out;
    Tmux({"kill-server"});
    // tmux leaves the socket file behind.
    std::error_code ignored;
    if (!socketPath.empty()) {
      std::filesystem::remove(socketPath.substr(0, socketPath.find('\n')), ignored);
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  RunResult Tmux(std::vector<std::string> args) const {
    std::vector<std::string> argv = {tmux_, "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, env_);
  }

  bool Start(const std::string& command) const {
    // The pane's TERM comes from default-terminal; LANG from the session.
    const RunResult started =
        Tmux({"start-server", ";", "set-option", "-g", "default-terminal", "tmux-256color", ";",
              "new-session", "-d", "-s", "e2e", "-x", "80", "-y", "25", "-e", "LANG=C.UTF-8",
              command});
    return started.status == 0;
  }

  void SendKeys(std::vector<std::string> keys) const {
    std::vector<std::string> args = {"send-keys", "-t", "e2e"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }

  std::vector<std::string> Capture() const {
    const RunResult captured = Tmux({"capture-pane", "-p", "-t", "e2e"});
    std::vector<std::string> lines;
    std::stringstream text(captured.out);
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
  }

  std::string Format(const std::string& format) const {
    std::string out = Tmux({"display-message", "-p", "-t", "e2e", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Polls until the condition holds on the captured screen or the time is up.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& condition,
               std::chrono::seconds limit = 10s) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (condition(Capture())) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  std::string Dump() const {
    std::string out;
    for (const std::string& line : Capture()) out += line + "\n";
    return out;
  }

 private:
  std::string tmux_;
  std::string socket_;
  std::vector<std::string> env_;
};

// The history lines of the key tester: entry number -> DOS code.
std::map<int, int> History(const std::vector<std::string>& screen) {
  static const std::regex kLine(R"((\d+)\.\s+(-?\d+)  )");
  std::map<int, int> entries;
  for (const std::string& line : screen) {
    std::smatch match;
    if (std::regex_search(line, match, kLine)) {
      entries[std::stoi(match[1])] = std::stoi(match[2]);
    }
  }
  return entries;
}

bool Contains(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(KeytestEndToEndTest, KeysArriveAsDosCodesAndTheTerminalIsGivenBack) {
  const auto tmux = FindOnPath("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed";
  const std::string keytest = std::string(LUMORA_BIN_DIR) + "/keytest";
  ASSERT_TRUE(std::filesystem::exists(keytest)) << keytest;

  TmuxSession session(*tmux);
  // Lines on the normal screen before and after, to see that screen again
  // once keytest has ended.
  // send-keys types "é" as a character and Alt as an ESC prefix: said so
  // with LUMORA_ALT, since inside tmux the programs otherwise read "é" as
  // the high-bit form of Alt-i that stock xterm sends.
  ASSERT_TRUE(session.Start("printf 'lumora-before\\n'; LUMORA_ALT=esc '" + keytest +
                            "'; echo lumora-after $?; exec sleep 600"));
  ASSERT_TRUE(session.WaitFor([](const auto& screen) {
    return Contains(screen, "Lumora Key Tester") && Contains(screen, "Bytes (hex)");
  })) << session.Dump();
  EXPECT_EQ(session.Format("#{alternate_on}"), "1");
  EXPECT_TRUE(Contains(session.Capture(), "TERM tmux-256color")) << session.Dump();

  struct Case {
    std::vector<std::string> keys;  // send-keys arguments
    int code;
  };
  const std::vector<Case> cases = {
      {{"F1"}, -59},    {{"BTab"}, -15},   {{"C-NPage"}, -118}, {{"M-r"}, -19},
      {{"Escape"}, 27}, {{"-l", "é"}, 130}, {{"Escape"}, 27},
  };
  int entry = 0;
  for (const Case& c : cases) {
    ++entry;
    session.SendKeys(c.keys);
    // Each key is waited for before the next is sent, so that two Escs
    // never arrive as one sequence.
    EXPECT_TRUE(session.WaitFor([&](const auto& screen) {
      const auto history = History(screen);
      const auto found = history.find(entry);
      return found != history.end() && found->second == c.code;
    })) << "key " << c.keys.back() << " should arrive as " << c.code << "\n"
        << session.Dump();
  }

  // The second Esc in a row leaves: the alternate screen is left and the
  // normal screen, with the line from before, shows again.
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitFor([](const auto& screen) {
    return Contains(screen, "lumora-after 0");
  })) << session.Dump();
  EXPECT_EQ(session.Format("#{alternate_on}"), "0");
  const auto screen = session.Capture();
  EXPECT_TRUE(Contains(screen, "lumora-before")) << session.Dump();
  EXPECT_FALSE(Contains(screen, "Lumora Key Tester")) << session.Dump();
}

TEST(KeytestEndToEndTest, HelpAndVersionDoNotTouchTheScreen) {
  const std::string keytest = std::string(LUMORA_BIN_DIR) + "/keytest";
  ASSERT_TRUE(std::filesystem::exists(keytest)) << keytest;
  for (const char* option : {"--help", "--version"}) {
    // A plain text on standard output, no terminal control at all.
    const RunResult result = RunProgram({keytest, option}, {"PATH=/usr/bin:/bin", "TERM=dumb"});
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << option;
    EXPECT_NE(result.out.find("keytest"), std::string::npos) << option;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace lumora
