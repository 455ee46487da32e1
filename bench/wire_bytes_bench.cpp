// Bytes on the wire: what lmcfg sends to its terminal for each action of a
// sysop, on a pseudo-terminal, as xterm-256color and as tmux-256color,
// beside the least the action needs and beside nano and whiptail doing the
// comparable thing in the same run; and what lmrasm sends for the user list
// of a board of 10,000 users, beside the lines it prints. Each action is measured several times
// (min / median / max). The counts hardly depend on the machine; the
// timing that separates one action's bytes from the next does, so on a
// busy machine a clock tick may land in an action's window now and then
// (the median is the figure to read).
//
//   build/bin/wire_bytes_bench [RUNS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/user_records.h"
#include "tools/board_generator.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A program on a pseudo-terminal of its own.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& dir, int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Running() const { return pid_ > 0 && master_ >= 0; }
  void Send(std::string_view bytes) const {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
  }
  // Reads until nothing came for `quiet` (or `longest` passed); the bytes.
  std::size_t Collect(std::chrono::milliseconds quiet, std::chrono::milliseconds longest = 5s) const {
    std::size_t total = 0;
    const auto end = Clock::now() + longest;
    auto last = Clock::now();
    while (Clock::now() < end && Clock::now() - last < quiet) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 5) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      last = Clock::now();
    }
    return total;
  }
  // Reads for exactly `span`.
  std::size_t CollectFor(std::chrono::milliseconds span) const {
    std::size_t total = 0;
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
      pollfd fd{master_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (poll(&fd, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }
  // Waits until something comes (the clock's tick), reading it.
  void AwaitOutput(std::chrono::milliseconds longest) const {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(longest.count())) > 0) Collect(20ms);
  }
  void SameSizeResize() const {
    winsize size{};
    ioctl(master_, TIOCGWINSZ, &size);
    ioctl(master_, TIOCSWINSZ, &size);
    kill(pid_, SIGWINCH);  // the kernel sends none for an unchanged size
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

struct Figures {
  std::vector<double> runs;
  double Min() const { return *std::min_element(runs.begin(), runs.end()); }
  double Max() const { return *std::max_element(runs.begin(), runs.end()); }
  double Median() const {
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Twenty characters typed one by one: the median of their bytes.
double TypedMedian(const PtyProgram& p) {
  std::vector<double> typed;
  for (int i = 0; i < 20; ++i) {
    p.Send("x");
    typed.push_back(static_cast<double>(p.Collect(40ms)));
  }
  return MedianOf(typed);
}

// One run of lmcfg: bytes for each action.
std::map<std::string, double> LmcfgRun(const std::string& program, const std::string& board,
                                       const std::string& term) {
  std::map<std::string, double> bytes;
  PtyProgram p({program}, {"TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                           "LUMORA_DRIVES=C=" + board, "LUMORA_QUIET=1"},
               board + "/BBS", 80, 25);
  bytes["start"] = static_cast<double>(p.Collect(400ms));
  p.Send("b");
  bytes["enter screen [B]"] = static_cast<double>(p.Collect(300ms));
  p.Send("\x1b" "c");  // Alt-C: the field emptied
  p.Collect(300ms);
  bytes["typed character"] = TypedMedian(p);
  bytes["idle second"] = static_cast<double>(p.CollectFor(4000ms)) / 4.0;
  p.Send("\x1bOP");  // F1
  p.Collect(300ms);
  p.Send("\x1b");
  bytes["leave help"] = static_cast<double>(p.Collect(600ms));
  // Right after a tick of the clock, so that the next one is far.
  p.AwaitOutput(1500ms);
  p.SameSizeResize();
  bytes["same-size resize"] = static_cast<double>(p.Collect(300ms));
  return bytes;
}

// lmrasm's user list of a whole board: item 1, Esc to the name prompt, L,
// then Y at every "More Y,n?" until the list ends. The bytes of the list.
double UserListRun(const std::string& program, const std::string& board, const std::string& term,
                   int pages) {
  PtyProgram p({program}, {"TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                           "LUMORA_DRIVES=C=" + board, "LUMORA_QUIET=1"},
               board + "/BBS", 80, 25);
  p.Collect(400ms);
  p.Send("1");
  p.Collect(400ms);
  p.Send("\x1b");
  p.Collect(300ms);
  p.Send("L\r");
  std::size_t total = p.Collect(100ms);
  for (int page = 0; page < pages; ++page) {
    p.Send("y");
    total += p.Collect(30ms);
  }
  return static_cast<double>(total);
}

// The least the list needs: each listed user's line as printed (the name in
// its 25 columns, two blanks, the city, CR LF); the prompts are left out.
double UserListLeast(const std::filesystem::path& usersFile, std::int32_t* listed) {
  std::FILE* file = std::fopen(usersFile.c_str(), "rb");
  double bytes = 0;
  *listed = 0;
  if (file == nullptr) return 0;
  std::array<std::uint8_t, lumora::kUserRecordLength> raw{};
  while (std::fread(raw.data(), 1, raw.size(), file) == raw.size()) {
    const lumora::UserRecord user(raw);
    if (user.IsDeleted()) continue;
    ++*listed;
    bytes += 25 + 2 + static_cast<double>(user.Get(lumora::user_field::kCityState).size()) + 2;
  }
  std::fclose(file);
  return bytes;
}

// A peer on the same terminal (nano editing a file, whiptail's input box):
// start, typed characters, an idle second, a resize to the same size.
std::map<std::string, double> PeerRun(const std::vector<std::string>& argv, const std::string& dir,
                                      const std::string& term) {
  std::map<std::string, double> bytes;
  PtyProgram p(argv, {"TERM=" + term, "LANG=C.UTF-8"}, dir, 80, 25);
  bytes["start"] = static_cast<double>(p.Collect(400ms));
  bytes["typed character"] = TypedMedian(p);
  bytes["idle second"] = static_cast<double>(p.CollectFor(2000ms)) / 2.0;
  p.SameSizeResize();
  bytes["same-size resize"] = static_cast<double>(p.Collect(300ms));
  return bytes;
}

bool OnPath(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string lmcfg = (self.parent_path() / "lmcfg").string();
  if (!std::filesystem::exists(lmcfg)) {
    std::fprintf(stderr, "lmcfg is not built beside this program\n");
    return 1;
  }
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("lumora-wire-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  lumora::BoardShape shape;
  shape.users = 50;
  shape.conferences = 3;
  lumora::MakeBoard(scratch, shape);

  // The least each action needs: the glyphs that change (in UTF-8), with
  // no cursor move and no colour. For the full screens, the bytes of their
  // visible characters as counted from a capture of the demo board's
  // screens: the menu 1341, screen [B] 987 (also what leaving its help
  // brings back); one digit of the clock per second.
  const std::map<std::string, double> least = {
      {"typed character", 1}, {"idle second", 1}, {"same-size resize", 0},
      {"enter screen [B]", 987}, {"leave help", 987}, {"start", 1341}};
  const char* actions[] = {"start", "enter screen [B]", "typed character", "idle second",
                           "leave help", "same-size resize"};
  std::map<std::string, std::map<std::string, Figures>> table;  // term -> action
  std::map<std::string, std::map<std::string, Figures>> peers;  // "nano xterm" -> action
  const bool nano = OnPath("nano");
  const bool whiptail = OnPath("whiptail");
  for (int run = 0; run < runs; ++run) {
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
      for (const auto& [action, value] : LmcfgRun(lmcfg, scratch.string(), term)) {
        table[term][action].runs.push_back(value);
      }
      const std::vector<std::pair<std::string, std::vector<std::string>>> peerRuns = {
          {"nano", {"nano", "--ignorercfiles", "wire.txt"}},
          {"whiptail", {"whiptail", "--inputbox", "Name of your BBS", "10", "60"}},
      };
      for (const auto& [name, peerArgv] : peerRuns) {
        if (!(name == "nano" ? nano : whiptail)) continue;
        for (const auto& [action, value] : PeerRun(peerArgv, scratch.string(), term)) {
          peers[name + " " + term][action].runs.push_back(value);
        }
      }
    }
  }

  // The user list of a board of 10,000 users in lmrasm.
  const std::string lmrasm = (self.parent_path() / "lmrasm").string();
  const std::filesystem::path big = scratch / "big";
  lumora::BoardShape bigShape;
  bigShape.users = 10000;
  bigShape.conferences = 3;
  const lumora::MadeBoard bigBoard = lumora::MakeBoard(big, bigShape);
  std::int32_t listed = 0;
  const double listLeast = UserListLeast(bigBoard.homeDir / "users", &listed);
  std::map<std::string, Figures> listBytes;
  if (std::filesystem::exists(lmrasm) && bigBoard.ok) {
    for (int run = 0; run < runs; ++run) {
      for (const char* term : {"xterm-256color", "tmux-256color"}) {
        listBytes[term].runs.push_back(UserListRun(lmrasm, big.string(), term, listed / 20 + 2));
      }
    }
  }
  std::filesystem::remove_all(scratch);

  std::printf("Bytes lmcfg sends per action (%d runs: min / median / max); the machine is shared,\n"
              "so a clock tick may fall into an action's window: read the median.\n\n",
              runs);
  std::printf("%-18s %-16s %24s %8s %10s %10s %10s\n", "action", "terminal", "lmcfg min/med/max",
              "least", "x least", "nano", "whiptail");
  for (const char* action : actions) {
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
      const Figures& f = table[term][action];
      char figures[64];
      std::snprintf(figures, sizeof figures, "%.0f / %.1f / %.0f", f.Min(), f.Median(), f.Max());
      const double leastBytes = least.at(action);
      char ratio[16] = "-";
      if (leastBytes > 0) std::snprintf(ratio, sizeof ratio, "%.1f", f.Median() / leastBytes);
      auto peer = [&](const char* name) {
        const auto it = peers.find(std::string(name) + " " + term);
        if (it == peers.end() || it->second.count(action) == 0) return std::string("-");
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", it->second.at(action).Median());
        return std::string(text);
      };
      std::printf("%-18s %-16s %24s %8.0f %10s %10s %10s\n", action, term, figures, leastBytes, ratio,
                  peer("nano").c_str(), peer("whiptail").c_str());
    }
  }
  std::printf("\ntmux-256color / xterm-256color (medians):");
  for (const char* action : actions) {
    const double x = table["xterm-256color"][action].Median();
    const double t = table["tmux-256color"][action].Median();
    if (x > 0) std::printf(" %s %.2f;", action, t / x);
  }
  if (!listBytes.empty()) {
    std::printf("\nlmrasm's user list of 10,000 users (%d listed), bytes (%d runs: min / median / max):\n",
                static_cast<int>(listed), runs);
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
      const Figures& f = listBytes[term];
      std::printf("  %-16s %.0f / %.0f / %.0f   least %.0f   x least %.2f\n", term, f.Min(), f.Median(),
                  f.Max(), listLeast, f.Median() / listLeast);
    }
  }
  std::printf("\nTargets: typed character <= 8, idle second <= 25, same-size resize 0, tmux <= 1.5 x xterm.\n");
  return 0;
}
