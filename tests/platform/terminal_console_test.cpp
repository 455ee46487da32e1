// The terminal console on a pseudo-terminal: what reaches the terminal,
// what the keys decode to, the terminal's modes, resizing, handing the
// terminal to a child, and the restore on signals.
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEnterAlternate = "\x1b[?1049h";
constexpr const char* kLeaveAlternate = "\x1b[?1049l";
constexpr const char* kAltSwitchOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr const char* kAltQuestion = "\x1b[?1036$p";
constexpr const char* kAltSwitchOff = "\x1b[?1036;1039r";

// A pseudo-terminal pair; the console runs on the slave side, the test
// plays the terminal on the master side.
class Pty {
 public:
  explicit Pty(unsigned short cols = 80, unsigned short rows = 25) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) std::abort();
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    Resize(cols, rows);
  }
  ~Pty() {
    close(slave_);
    close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int Master() const { return master_; }
  int Slave() const { return slave_; }
  void Resize(unsigned short cols, unsigned short rows) {
    winsize size{};
    size.ws_col = cols;
    size.ws_row = rows;
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios SlaveModes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }
  // Reads what is waiting on the master side without blocking.
  void DrainInto(std::string& out) const {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Keeps reading the terminal's output so that the console never blocks on
// a full pseudo-terminal buffer; Take() returns everything written so far.
class OutputCollector {
 public:
  explicit OutputCollector(const Pty& pty) : pty_(pty) {
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd fd{pty_.Master(), POLLIN, 0};
        poll(&fd, 1, 20);
        std::lock_guard lock(mutex_);
        pty_.DrainInto(data_);
      }
    });
  }
  ~OutputCollector() {
    stop_ = true;
    reader_.join();
  }
  OutputCollector(const OutputCollector&) = delete;
  OutputCollector& operator=(const OutputCollector&) = delete;

  std::string Take() {
    std::lock_guard lock(mutex_);
    pty_.DrainInto(data_);
    return std::exchange(data_, {});
  }

 private:
  const Pty& pty_;
  std::mutex mutex_;
  std::string data_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

TerminalOptions XtermOptions(std::string term = "xterm-256color") {
  TerminalOptions options;
  options.term = std::move(term);
  options.quiet = true;
  return options;
}

std::string Readable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      out += "\\e";
    } else if (byte < 32) {
      out += "^" + std::string(1, static_cast<char>(byte + 64));
    } else {
      out += c;
    }
  }
  return out;
}

class TerminalConsoleTest : public ::testing::Test {
 protected:
  SteadyTime Soon() { return std::chrono::steady_clock::now() + 5s; }

  Pty pty;
  OutputCollector output{pty};
};

sighandler_t Disposition(int sig) {
  struct sigaction action{};
  sigaction(sig, nullptr, &action);
  return action.sa_handler;
}

TEST_F(TerminalConsoleTest, DrawsOnTheAlternateScreenAndGivesTheTerminalBack) {
  const termios before = pty.SlaveModes();
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGSEGV};
  std::vector<sighandler_t> handlers;
  for (int sig : signals) handlers.push_back(Disposition(sig));
  {
    TerminalConsole console(pty.Slave(), XtermOptions());
    // Box drawing and the symbols below 0x20 arrive as their Unicode glyphs.
    console.Screen().Set(1, 1, Cell{0xC9, 0x1E});
    console.Screen().Set(1, 2, Cell{0x01, 0x07});
    console.Screen().Set(25, 80, Cell{0xBC, 0x07});
    console.Present();
    const std::string drawn = output.Take();
    EXPECT_NE(drawn.find(kEnterAlternate), std::string::npos) << Readable(drawn);
    EXPECT_NE(drawn.find("\u2554"), std::string::npos) << Readable(drawn);
    EXPECT_NE(drawn.find("\u263A"), std::string::npos) << Readable(drawn);
    EXPECT_NE(drawn.find("\u255D"), std::string::npos) << Readable(drawn);
    // Yellow (bright brown) on blue with sixteen colours.
    EXPECT_NE(drawn.find("\x1b[93m"), std::string::npos) << Readable(drawn);
    EXPECT_NE(drawn.find("\x1b[44m"), std::string::npos) << Readable(drawn);

    // Raw mode: no signals, no echo, no line editing, no CR translation.
    const termios modes = pty.SlaveModes();
    EXPECT_EQ(modes.c_lflag & (ISIG | ICANON | ECHO), 0u);
    EXPECT_EQ(modes.c_iflag & (ICRNL | IXON), 0u);
  }
  const std::string after = output.Take();
  EXPECT_NE(after.find(kLeaveAlternate), std::string::npos) << Readable(after);
  const termios restored = pty.SlaveModes();
  EXPECT_EQ(restored.c_lflag, before.c_lflag);
  EXPECT_EQ(restored.c_iflag, before.c_iflag);
  // The signal handlers of the console and of ncurses are gone again.
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    EXPECT_EQ(Disposition(signals[i]), handlers[i]) << "signal " << signals[i];
  }
}

TEST_F(TerminalConsoleTest, SendsOnlyWhatChanged) {
  TerminalConsole console(pty.Slave(), XtermOptions());
  CellScreen& screen = console.Screen();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) screen.Set(row, col, Cell{'x', 0x1F});
  }
  screen.SetCursor(CursorState{10, 20, true, 6, 7});
  console.Present();
  const std::string full = output.Take();
  EXPECT_GT(full.size(), 2000u);

  console.Present();
  EXPECT_EQ(output.Take(), "") << "an unchanged screen sends nothing";

  // A character typed into a field: one cell and the cursor.
  screen.Set(10, 20, Cell{'Q', 0x1F});
  screen.SetCursor(CursorState{10, 21, true, 6, 7});
  console.Present();
  const std::string typed = output.Take();
  EXPECT_NE(typed.find('Q'), std::string::npos) << Readable(typed);
  EXPECT_LT(typed.size(), 40u) << Readable(typed);
}

TEST_F(TerminalConsoleTest, CursorShapeFollowsTheScanLines) {
  {
    TerminalConsole console(pty.Slave(), XtermOptions());
    console.Screen().SetCursor(CursorState{5, 5, true, 6, 7});
    console.Present();
    EXPECT_NE(output.Take().find("\x1b[3 q"), std::string::npos) << "underline for overwrite";
    console.Screen().SetCursor(CursorState{5, 5, true, 0, 7});
    console.Present();
    EXPECT_NE(output.Take().find("\x1b[1 q"), std::string::npos) << "block for insert";
    console.Screen().SetCursor(CursorState{5, 5, false, 0, 7});
    console.Present();
    EXPECT_NE(output.Take().find("\x1b[?25l"), std::string::npos) << "hidden";
  }
  // The terminal's own shape on the way out (DECSCUSR 0), not terminfo's
  // Se, which is a steady block on xterm.
  const std::string after = output.Take();
  EXPECT_NE(after.find("\x1b[0 q"), std::string::npos) << Readable(after);
  EXPECT_EQ(after.find("\x1b[2 q"), std::string::npos) << Readable(after);
}

TEST_F(TerminalConsoleTest, EightColourTerminalShowsBrightAsBold) {
  TerminalConsole console(pty.Slave(), XtermOptions("xterm"));
  EXPECT_EQ(console.Colours(), ColourDepth::k8);
  EXPECT_FALSE(console.Monochrome());
  console.Screen().Set(3, 3, Cell{'A', 0x1E});
  console.Present();
  const std::string drawn = output.Take();
  EXPECT_NE(drawn.find("\x1b[33m"), std::string::npos) << Readable(drawn);
  EXPECT_NE(drawn.find("\x1b[44m"), std::string::npos) << Readable(drawn);
  EXPECT_NE(drawn.find("\x1b[1m"), std::string::npos) << "bold: " << Readable(drawn);
}

// True when `drawn` holds a select-graphic-rendition sequence (ESC [ n;n... m)
// with a colour parameter: 30-38, 40-48, 90-97 or 100-107.
bool HasColourSgr(const std::string& drawn) {
  for (std::size_t at = drawn.find("\x1b["); at != std::string::npos; at = drawn.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < drawn.size() && (std::isdigit(static_cast<unsigned char>(drawn[end])) || drawn[end] == ';')) ++end;
    if (end >= drawn.size() || drawn[end] != 'm') continue;
    const std::string params = drawn.substr(at + 2, end - at - 2);
    std::size_t start = 0;
    while (start <= params.size()) {
      std::size_t stop = params.find(';', start);
      if (stop == std::string::npos) stop = params.size();
      const std::string token = params.substr(start, stop - start);
      if (!token.empty() && token.size() <= 3) {
        const int n = std::stoi(token);
        if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
          return true;
        }
      }
      start = stop + 1;
    }
  }
  return false;
}

TEST_F(TerminalConsoleTest, MonochromeDrawsWithoutColour) {
  TerminalOptions options = XtermOptions();
  options.display = DisplayRequest::kMonochrome;
  TerminalConsole console(pty.Slave(), options);
  EXPECT_TRUE(console.Monochrome());
  EXPECT_EQ(console.Colours(), ColourDepth::kNone);
  console.Screen().Set(3, 3, Cell{'A', 0x70});
  console.Screen().Set(3, 4, Cell{'B', 0x1E});
  console.Present();
  const std::string drawn = output.Take();
  // No SGR with a colour parameter (30-37, 40-47, 90-97, 38;5;n ...).
  EXPECT_FALSE(HasColourSgr(drawn)) << Readable(drawn);
  EXPECT_NE(drawn.find("7m"), std::string::npos) << "reverse for a background: " << Readable(drawn);
}

TEST_F(TerminalConsoleTest, DecodesRawBytesIntoDosKeys) {
  // The shell's erase character reads as Backspace.
  termios modes = pty.SlaveModes();
  modes.c_cc[VERASE] = 0x1F;
  tcsetattr(pty.Slave(), TCSANOW, &modes);
  TerminalConsole console(pty.Slave(), XtermOptions());
  std::string observed;
  console.SetInputObserver([&](std::string_view bytes) { observed += bytes; });
  struct Case {
    const char* bytes;
    int code;
  };
  for (const Case& c : {
           Case{"\x1bOP", key::kF1},
           Case{"\x1b[6;5~", key::kCtrlPgDn},
           Case{"\x03", key::kCtrlC},  // raw mode: a key, not a signal
           Case{"\r", key::kEnter},
           Case{"\x1f", key::kBackspace},
           Case{"\x1b", key::kEscape},  // a lone Esc, once the escape delay is over
           Case{"\xc3\xa9", 130},       // UTF-8 é is CP437 130
       }) {
    pty.Type(c.bytes);
    EXPECT_EQ(console.ReadKey(Soon()), c.code) << Readable(c.bytes);
  }
  EXPECT_EQ(observed, "\x1bOP\x1b[6;5~\x03\r\x1f\x1b\xc3\xa9");
}

TEST_F(TerminalConsoleTest, ReadKeyReturnsNothingAtTheDeadline) {
  TerminalConsole console(pty.Slave(), XtermOptions());
  const SteadyTime start = std::chrono::steady_clock::now();
  EXPECT_EQ(console.ReadKey(start - 1s), 0);
  EXPECT_EQ(console.ReadKey(start + 20ms), 0);
  EXPECT_GE(std::chrono::steady_clock::now(), start + 20ms);
  // A key that is already there is taken even with a past deadline.
  pty.Type("a");
  pollfd fd{pty.Slave(), POLLIN, 0};
  ASSERT_EQ(poll(&fd, 1, 5000), 1);
  EXPECT_EQ(console.ReadKey(start), 'a');
}

TEST(TerminalConsoleKeysTest, MergesTheTerminfoKeyStrings) {
  const char* tic = "/usr/bin/tic";
  if (access(tic, X_OK) != 0) GTEST_SKIP() << "tic is not installed";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("lumora-terminfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto source = dir / "lumora-test.src";
  std::ofstream(source) << "lumora-test|terminal with its own key strings,\n"
                           "\tkf1=\\E[901~, kNXT5=\\E[902~, use=xterm-256color,\n";
  const std::string command =
      std::string(tic) + " -x -o '" + dir.string() + "' '" + source.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  setenv("TERMINFO", dir.c_str(), 1);
  {
    Pty pty;
    OutputCollector output(pty);
    TerminalConsole console(pty.Slave(), XtermOptions("lumora-test"));
    pty.Type("\x1b[901~");
    EXPECT_EQ(console.ReadKey(std::chrono::steady_clock::now() + 5s), key::kF1);
    pty.Type("\x1b[902~");
    EXPECT_EQ(console.ReadKey(std::chrono::steady_clock::now() + 5s), key::kCtrlPgDn);
  }
  unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

// Alt with a letter: xterm is switched to the ESC prefix (and asked whether
// it took) while the console holds the terminal, and given its own setting
// back whenever the console lets go.
TEST_F(TerminalConsoleTest, SwitchesAltToAnEscPrefixWhileItHoldsTheTerminal) {
  {
    TerminalConsole console(pty.Slave(), XtermOptions());
    console.Present();
    const std::string start = output.Take();
    EXPECT_NE(start.find(kAltSwitchOn), std::string::npos) << Readable(start);
    EXPECT_NE(start.find(kAltQuestion), std::string::npos) << Readable(start);
    EXPECT_EQ(console.AltKeyForm(), AltForm::kEscPrefix);
    // Switched: a high-bit letter is a typed letter.
    pty.Type("\xc3\xa9\x1b" "c");
    EXPECT_EQ(console.ReadKey(Soon()), 130);
    EXPECT_EQ(console.ReadKey(Soon()), key::kAltC);

    console.ReleaseTerminal();
    const std::string released = output.Take();
    EXPECT_NE(released.find(kAltSwitchOff), std::string::npos) << Readable(released);
    console.ReclaimTerminal();
    const std::string back = output.Take();
    EXPECT_NE(back.find(kAltSwitchOn), std::string::npos) << Readable(back);
    EXPECT_EQ(back.find(kAltQuestion), std::string::npos) << "asked once: " << Readable(back);
  }
  const std::string end = output.Take();
  EXPECT_NE(end.find(kAltSwitchOff), std::string::npos) << Readable(end);
}

// The answer to the question about the Alt switch, when it comes just as
// the program ends, is read by the program and not left for the shell.
TEST_F(TerminalConsoleTest, LateAnswerIsNotLeftForTheShell) {
  {
    TerminalConsole console(pty.Slave(), XtermOptions());
    console.Present();
    std::thread answer([&] {
      std::this_thread::sleep_for(20ms);
      pty.Type("\x1b[?1036;1$y");
    });
    answer.join();
  }
  // Non-canonical, so that input without a newline counts as waiting.
  termios modes = pty.SlaveModes();
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  tcsetattr(pty.Slave(), TCSANOW, &modes);
  pollfd fd{pty.Slave(), POLLIN, 0};
  EXPECT_EQ(poll(&fd, 1, 50), 0) << "the answer was left on the terminal";
}

TEST_F(TerminalConsoleTest, TerminalThatKeptTheHighBitFormHasItsAltKeysReadSo) {
  TerminalConsole console(pty.Slave(), XtermOptions());
  // The answer: mode 1036 is reset. It is no key.
  pty.Type("\x1b[?1036;2$y\xc3\xa9\xc3\xa3");
  EXPECT_EQ(console.ReadKey(Soon()), key::kAltI);
  EXPECT_EQ(console.ReadKey(Soon()), key::kAltC);
  EXPECT_EQ(console.AltKeyForm(), AltForm::kHighBitUtf8);
}

TEST(TerminalConsoleAltTest, InsideTmuxTheHighBitFormIsAltAndNothingIsSwitched) {
  struct Case {
    std::string term;
    bool multiplexer;
    std::optional<std::string> sysop;
    int accented;  // what "\xc3\xa9" reads as
  };
  for (const Case& c : {Case{"tmux-256color", false, std::nullopt, key::kAltI},
                        Case{"xterm-256color", true, std::nullopt, key::kAltI},
                        Case{"tmux-256color", false, "esc", 130},
                        Case{"xterm-256color", false, "8bit", key::kAltI}}) {
    Pty pty;
    OutputCollector output(pty);
    TerminalOptions options = XtermOptions(c.term);
    options.insideMultiplexer = c.multiplexer;
    options.altForm = c.sysop;
    std::string written;
    {
      TerminalConsole console(pty.Slave(), options);
      console.Present();
      // The sysop's choice stands against the terminal's answer too.
      pty.Type("\x1b[?1036;1$y\xc3\xa9");
      EXPECT_EQ(console.ReadKey(std::chrono::steady_clock::now() + 5s), c.accented) << c.term;
      written = output.Take();
    }
    written += output.Take();
    const bool switches = !c.multiplexer && c.term.rfind("tmux", 0) != 0;
    EXPECT_EQ(written.find("1036") != std::string::npos, switches) << c.term << Readable(written);
  }
}

// rxvt-unicode numbers Shift-F1..F10 as kf11-kf20 (ESC[23~ .. ESC[34~),
// which the built-in table reads as xterm's F11/F12 and the Linux console's
// Shift-F1..F8: the terminal's own strings win.
TEST(TerminalConsoleKeysTest, FunctionKeysAsTheTerminalNumbersThem) {
  struct Case {
    const char* term;
    const char* bytes;
    int code;
  };
  for (const Case& c : {
           Case{"rxvt-unicode", "\x1b[23~", key::kShiftF1},
           Case{"rxvt-unicode", "\x1b[24~", key::kShiftF1 - 1},
           Case{"rxvt-unicode", "\x1b[25~", key::kShiftF1 - 2},
           Case{"rxvt-unicode", "\x1b[34~", key::kShiftF1 - 9},
           Case{"rxvt-unicode", "\x1b[23$", key::kShiftF11},
           Case{"rxvt-unicode", "\x1b[11~", key::kF1},
           Case{"rxvt-unicode", "\x1b[7^", key::kCtrlHome},
           Case{"xterm-256color", "\x1b[23~", key::kF11},
           Case{"xterm-256color", "\x1b[1;2P", key::kShiftF1},
           Case{"linux", "\x1b[[A", key::kF1},
           Case{"linux", "\x1b[23~", key::kF11},
           Case{"linux", "\x1b[25~", key::kShiftF1},
           Case{"linux", "\x1b[34~", key::kShiftF1 - 7},
           Case{"linux", "\x1b[1~", key::kHome},
           Case{"linux", "\x1b\t", key::kShiftTab},  // the console's kcbt
       }) {
    Pty pty;
    OutputCollector output(pty);
    try {
      TerminalConsole console(pty.Slave(), XtermOptions(c.term));
      pty.Type(c.bytes);
      EXPECT_EQ(console.ReadKey(std::chrono::steady_clock::now() + 5s), c.code)
          << c.term << " " << Readable(c.bytes);
    } catch (const TerminalError&) {
      GTEST_SKIP() << "no terminfo entry for " << c.term;
    }
  }
}

TEST_F(TerminalConsoleTest, SmallTerminalShowsANoticeUntilResized) {
  TerminalConsole console(pty.Slave(), XtermOptions());
  console.Screen().Set(1, 1, Cell{'L', 0x07});
  console.Screen().Set(1, 2, Cell{'M', 0x07});
  console.Present();
  output.Take();

  pty.Resize(60, 20);
  raise(SIGWINCH);
  console.Present();
  EXPECT_EQ(console.TerminalColumns(), 60);
  EXPECT_EQ(console.TerminalRows(), 20);
  const std::string notice = output.Take();
  EXPECT_NE(notice.find("Lumora needs a terminal of 80x24 or more (now 60x20)."), std::string::npos)
      << Readable(notice);
  EXPECT_NE(notice.find("press Ctrl-C to leave"), std::string::npos) << Readable(notice);

  // Keys typed while the screen cannot be seen do nothing.
  pty.Type("xy");
  EXPECT_EQ(console.ReadKey(std::chrono::steady_clock::now() + 300ms), 0);

  // Changes while too small are drawn once the terminal is big enough.
  console.Screen().Set(1, 3, Cell{'N', 0x07});
  console.Present();
  pty.Resize(100, 30);
  raise(SIGWINCH);
  console.Present();
  const std::string repaint = output.Take();
  EXPECT_NE(repaint.find("LMN"), std::string::npos) << Readable(repaint);
  pty.Type("z");
  EXPECT_EQ(console.ReadKey(std::chrono::steady_clock::now() + 5s), 'z');
}

TEST_F(TerminalConsoleTest, ReleasesTheTerminalForAChildAndRepaintsAfter) {
  const termios shell = pty.SlaveModes();
  TerminalConsole console(pty.Slave(), XtermOptions());
  console.Screen().Set(12, 40, Cell{'Z', 0x07});
  console.Present();
  output.Take();

  console.ReleaseTerminal();
  EXPECT_NE(output.Take().find(kLeaveAlternate), std::string::npos);
  EXPECT_EQ(pty.SlaveModes().c_lflag, shell.c_lflag);
  struct sigaction interrupt{};
  sigaction(SIGINT, nullptr, &interrupt);
  EXPECT_EQ(interrupt.sa_handler, SIG_IGN) << "Ctrl-C in the child leaves this program running";

  console.ReclaimTerminal();
  const std::string back = output.Take();
  EXPECT_NE(back.find(kEnterAlternate), std::string::npos) << Readable(back);
  EXPECT_NE(back.find('Z'), std::string::npos) << Readable(back);
  EXPECT_EQ(pty.SlaveModes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  sigaction(SIGINT, nullptr, &interrupt);
  EXPECT_NE(interrupt.sa_handler, SIG_IGN);
}

TEST_F(TerminalConsoleTest, PrepareForExecLeavesTheDispositionsOfBefore) {
  const sighandler_t interrupt = Disposition(SIGINT);
  const sighandler_t resize = Disposition(SIGWINCH);
  TerminalConsole console(pty.Slave(), XtermOptions());
  console.Present();
  output.Take();
  console.PrepareForExec();
  EXPECT_NE(output.Take().find(kLeaveAlternate), std::string::npos);
  // An exec keeps what is ignored: the new program must not inherit an
  // ignored SIGINT.
  EXPECT_EQ(Disposition(SIGINT), interrupt);
  EXPECT_EQ(Disposition(SIGWINCH), resize);
  // The exec failed: the console takes over again.
  console.ReclaimTerminal();
  EXPECT_NE(output.Take().find(kEnterAlternate), std::string::npos);
  EXPECT_NE(Disposition(SIGINT), interrupt);
  EXPECT_NE(Disposition(SIGWINCH), resize);
}

TEST_F(TerminalConsoleTest, RefusesASecondConsoleAndWhatIsNoTerminal) {
  TerminalConsole console(pty.Slave(), XtermOptions());
  Pty other;
  EXPECT_THROW(TerminalConsole(other.Slave(), XtermOptions()), TerminalError);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_THROW(TerminalConsole(pipeFds[0], XtermOptions()), TerminalError);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// The descriptors this process holds open, by number (the one that lists
// them is left out).
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  const std::filesystem::path listing = std::filesystem::canonical("/proc/self") / "fd";
  for (const auto& entry : std::filesystem::directory_iterator(listing)) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target == listing) continue;
    fds.push_back(std::stoi(entry.path().filename().string()));
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

TEST(TerminalConsoleTypeTest, UnknownTerminalTypeIsAnError) {
  if (!std::filesystem::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd to count descriptors";
  Pty pty;
  const std::vector<int> before = OpenDescriptors();
  EXPECT_THROW(TerminalConsole(pty.Slave(), XtermOptions("no-such-terminal-lumora")),
               TerminalError);
  // A failed attempt leaves nothing open and no console claimed.
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_NO_THROW(TerminalConsole(pty.Slave(), XtermOptions()));
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(Cp437GlyphTest, EveryGlyphTakesOneColumn) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int code = 1; code < 256; ++code) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<unsigned char>(code)));
    EXPECT_EQ(wcwidth(glyph), 1) << "code " << code;
  }
}

// A child process that takes the terminal, shows `mark` at the top-left and
// then does `then` (it never returns from the child). The parent gets the
// child's pid once it holds the terminal, with what it wrote so far in
// `out`; -1 when it never got that far.
pid_t ForkHoldingTheTerminal(const Pty& pty, char mark,
                             const std::function<void(TerminalConsole&)>& then,
                             std::string& out) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(ready[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    TerminalConsole console(pty.Slave(), XtermOptions());
    console.Screen().Set(1, 1, Cell{static_cast<std::uint8_t>(mark), 0x07});
    console.Present();
    [[maybe_unused]] const ssize_t n = write(ready[1], "r", 1);
    then(console);
    std::_Exit(0);
  }
  close(ready[1]);
  // Read the child's output while waiting, so it never blocks on it.
  bool isReady = false;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!isReady && std::chrono::steady_clock::now() < deadline) {
    pollfd fds[2] = {{pty.Master(), POLLIN, 0}, {ready[0], POLLIN, 0}};
    poll(fds, 2, 100);
    pty.DrainInto(out);
    isReady = (fds[1].revents & (POLLIN | POLLHUP)) != 0;
  }
  close(ready[0]);
  return isReady ? child : -1;
}

// Waits up to 20 s for `child` to end, reading what it writes meanwhile; a
// child still running then is killed, so a lost key fails the test instead
// of hanging it.
bool WaitForExit(const Pty& pty, pid_t child, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::string ignored;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    pollfd fd{pty.Master(), POLLIN, 0};
    poll(&fd, 1, 10);
    pty.DrainInto(ignored);
    ignored.clear();
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// A job as a shell with job control makes one: a session leader whose
// controlling terminal is the pty, and below it the program in the
// terminal's foreground process group, so that a stop sent to the program
// stops it. (In the test's own process group it might not: started by cron,
// setsid or a tmux command, that group is orphaned and the kernel drops a
// stop sent to it.) Both die with the test process.
struct Job {
  pid_t leader = -1;   // the test's child; ends with the program's exit status
  pid_t program = -1;  // -1 when there is no job (the leader could not be made)
};

Job StartJobHoldingTheTerminal(const Pty& pty, char mark,
                               const std::function<void(TerminalConsole&)>& then,
                               std::string& out) {
  Job job;
  int ready[2];
  if (pipe(ready) != 0) return job;
  job.leader = fork();
  if (job.leader < 0) return job;
  if (job.leader == 0) {
    close(ready[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setsid() < 0 || ioctl(pty.Slave(), TIOCSCTTY, 0) != 0) std::_Exit(125);
    // Handing the terminal to the program's group is done on both sides
    // (as shells do), by whichever comes first; from the background that
    // would raise SIGTTOU.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    const pid_t program = fork();
    if (program == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setpgid(0, 0);
      tcsetpgrp(pty.Slave(), getpid());
      sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
      TerminalConsole console(pty.Slave(), XtermOptions());
      console.Screen().Set(1, 1, Cell{static_cast<std::uint8_t>(mark), 0x07});
      console.Present();
      const pid_t self = getpid();
      [[maybe_unused]] const ssize_t n = write(ready[1], &self, sizeof self);
      then(console);
      std::_Exit(0);
    }
    if (program < 0) std::_Exit(125);
    close(ready[1]);
    setpgid(program, program);
    tcsetpgrp(pty.Slave(), program);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  close(ready[1]);
  // Read the program's output while waiting, so it never blocks on it.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::string pid;
  while (pid.size() < sizeof(pid_t) && std::chrono::steady_clock::now() < deadline) {
    pollfd fds[2] = {{pty.Master(), POLLIN, 0}, {ready[0], POLLIN, 0}};
    poll(fds, 2, 100);
    pty.DrainInto(out);
    if (fds[1].revents & POLLIN) {
      char buffer[sizeof(pid_t)];
      const ssize_t n = read(ready[0], buffer, sizeof buffer - pid.size());
      if (n <= 0) break;
      pid.append(buffer, static_cast<std::size_t>(n));
    } else if (fds[1].revents & POLLHUP) {
      break;
    }
  }
  close(ready[0]);
  if (pid.size() == sizeof(pid_t)) std::memcpy(&job.program, pid.data(), sizeof(pid_t));
  return job;
}

// The process state letter of /proc/PID/stat ('T' when stopped).
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// Waits up to 20 s for `program` to stop, reading its output meanwhile (it
// gives the terminal back before it stops, and must not block on writing).
bool WaitUntilStopped(const Pty& pty, pid_t program, std::string& out) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    pty.DrainInto(out);
    if (ProcessState(program) == 'T') {
      pty.DrainInto(out);
      return true;
    }
    pollfd fd{pty.Master(), POLLIN, 0};
    poll(&fd, 1, 1);
  }
  return false;
}

// A stop from outside (SIGTSTP) gives the terminal back while the program
// is stopped, and the program takes it again, repainted, when continued.
TEST(TerminalStopTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Pty pty;
  const termios shell = pty.SlaveModes();
  std::string out;
  const Job job = StartJobHoldingTheTerminal(
      pty, 'S',
      [](TerminalConsole& console) {
        int code = 0;
        while (code == 0) code = console.ReadKey(std::chrono::steady_clock::now() + 20s);
        std::_Exit(code == 'q' ? 0 : 1);
      },
      out);
  if (job.leader > 0 && job.program < 0) {
    int status = 0;
    waitpid(job.leader, &status, 0);
    GTEST_SKIP() << "no session of its own with the pty as its terminal";
  }
  ASSERT_GT(job.program, 0);
  // Reads the child's output until `done` holds or 20 s pass.
  auto collect = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{pty.Master(), POLLIN, 0};
      poll(&fd, 1, 20);
      pty.DrainInto(out);
    }
    return done();
  };

  kill(job.program, SIGTSTP);
  int status = 0;
  ASSERT_TRUE(WaitUntilStopped(pty, job.program, out)) << "the stop did not stop it";
  EXPECT_GT(out.rfind(kLeaveAlternate), out.rfind(kEnterAlternate)) << Readable(out);
  EXPECT_GT(out.rfind(kAltSwitchOff), out.rfind(kAltSwitchOn)) << Readable(out);
  EXPECT_EQ(pty.SlaveModes().c_lflag, shell.c_lflag) << "the shell's modes while stopped";

  out.clear();
  kill(job.program, SIGCONT);
  EXPECT_TRUE(collect([&] {
    return out.find(kEnterAlternate) != std::string::npos &&
           out.find(kAltSwitchOn) != std::string::npos && out.find('S') != std::string::npos;
  })) << Readable(out);
  EXPECT_EQ(pty.SlaveModes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  pty.Type("q");
  ASSERT_TRUE(WaitForExit(pty, job.leader, status)) << "the child never read the q: " << Readable(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "keys still read after the stop";
}

// Stops that land anywhere in a busy main loop (in the middle of a screen
// update too) each give the terminal back, and after the last continue the
// program has taken it again and reads keys.
TEST(TerminalStopTest, StopsAtAnyMomentOfTheMainLoopAreEachTakenBack) {
  Pty pty;
  std::string out;
  const Job job = StartJobHoldingTheTerminal(
      pty, 'S',
      [](TerminalConsole& console) {
        for (std::uint8_t n = 0;; ++n) {
          console.Screen().Set(2, 1 + n % 80, Cell{static_cast<std::uint8_t>('a' + n % 26), 0x07});
          console.Present();
          const int code = console.ReadKey(std::chrono::steady_clock::now() + 1ms);
          if (code == 'q') std::_Exit(0);
        }
      },
      out);
  if (job.leader > 0 && job.program < 0) {
    int status = 0;
    waitpid(job.leader, &status, 0);
    GTEST_SKIP() << "no session of its own with the pty as its terminal";
  }
  ASSERT_GT(job.program, 0);
  int status = 0;
  for (int stop = 0; stop < 200; ++stop) {
    kill(job.program, SIGTSTP);
    ASSERT_TRUE(WaitUntilStopped(pty, job.program, out)) << "stop " << stop;
    out.clear();
    kill(job.program, SIGCONT);
    // Let it run a little (up to 2 ms), so the next stop lands elsewhere.
    pollfd fd{pty.Master(), POLLIN, 0};
    poll(&fd, 1, stop % 3);
    pty.DrainInto(out);
  }
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while ((pty.SlaveModes().c_lflag & ICANON) != 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{pty.Master(), POLLIN, 0};
    poll(&fd, 1, 20);
    pty.DrainInto(out);
  }
  EXPECT_EQ(pty.SlaveModes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "the terminal was not taken back";
  pty.Type("q");
  ASSERT_TRUE(WaitForExit(pty, job.leader, status)) << "the child never read the q";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Each way out of a program that holds the terminal gives it back: the
// child takes the terminal, then ends as the case says.
enum class Ending { kSigterm, kSighup, kSigint, kSegfault, kUncaughtException, kExit };

struct EndingCase {
  Ending ending;
  int signal;  // how the child ends; 0 for a normal exit
};

class TerminalRestoreTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(TerminalRestoreTest, RestoresTheTerminal) {
  const EndingCase& c = GetParam();
  Pty pty;
  const termios shell = pty.SlaveModes();
  std::string out;
  const pid_t child = ForkHoldingTheTerminal(
      pty, 'R',
      [&c](TerminalConsole&) {
        switch (c.ending) {
          case Ending::kSegfault:
            raise(SIGSEGV);
            break;
          case Ending::kUncaughtException:
            std::terminate();  // what an exception that nobody catches ends in
          case Ending::kExit:
            std::exit(0);  // destructors of locals do not run
          default:
            break;
        }
        for (;;) pause();
      },
      out);
  ASSERT_GT(child, 0);
  if (c.ending == Ending::kSigterm) kill(child, SIGTERM);
  if (c.ending == Ending::kSighup) kill(child, SIGHUP);
  if (c.ending == Ending::kSigint) kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  pty.DrainInto(out);
  if (c.signal == 0) {
    EXPECT_TRUE(WIFEXITED(status));
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
  }
  EXPECT_NE(out.rfind(kLeaveAlternate), std::string::npos) << Readable(out);
  EXPECT_GT(out.rfind(kLeaveAlternate), out.rfind(kEnterAlternate));
  // xterm's own Alt setting is back too.
  ASSERT_NE(out.rfind(kAltSwitchOff), std::string::npos) << Readable(out);
  EXPECT_GT(out.rfind(kAltSwitchOff), out.rfind(kAltSwitchOn));
  const termios restored = pty.SlaveModes();
  EXPECT_EQ(restored.c_lflag, shell.c_lflag);
  EXPECT_EQ(restored.c_iflag, shell.c_iflag);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalRestoreTest,
    ::testing::Values(EndingCase{Ending::kSigterm, SIGTERM}, EndingCase{Ending::kSighup, SIGHUP},
                      EndingCase{Ending::kSigint, SIGINT}, EndingCase{Ending::kSegfault, SIGSEGV},
                      EndingCase{Ending::kUncaughtException, SIGABRT},
                      EndingCase{Ending::kExit, 0}),
    [](const ::testing::TestParamInfo<EndingCase>& param) {
      switch (param.param.ending) {
        case Ending::kSigterm:
          return "Sigterm";
        case Ending::kSighup:
          return "Sighup";
        case Ending::kSigint:
          return "Sigint";
        case Ending::kSegfault:
          return "Segfault";
        case Ending::kUncaughtException:
          return "UncaughtException";
        case Ending::kExit:
          return "Exit";
      }
      return "Other";
    });

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(TerminalConsoleTest, AResizeToTheSameSizeSendsNothing) {
  TerminalConsole console(pty.Slave(), XtermOptions());
  console.Screen().Set(3, 3, Cell{'a', 0x1F});
  console.Present();
  output.Take();
  raise(SIGWINCH);
  console.Present();
  EXPECT_EQ(Readable(output.Take()), "");
}

// At 80x24 every row with something on it is shown; a larger terminal has
// the screen in its middle.
TEST_F(TerminalConsoleTest, TwentyFourRowsAndLargerTerminals) {
  pty.Resize(80, 24);
  TerminalConsole console(pty.Slave(), XtermOptions());
  CellScreen& screen = console.Screen();
  for (int row = 1; row <= 25; ++row) {
    if (row == 13) continue;
    screen.Set(row, 40, Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07});
  }
  screen.SetCursor(CursorState{25, 41, true, 6, 7});
  console.Present();
  const std::string drawn = output.Take();
  for (int row = 1; row <= 25; ++row) {
    if (row == 13) continue;
    EXPECT_NE(drawn.find(static_cast<char>('A' + row - 1)), std::string::npos) << "row " << row;
  }
  // Row 25 is the terminal's last row (row 13 is left out).
  EXPECT_NE(drawn.find("\x1b[24;40HY"), std::string::npos) << Readable(drawn);

  pty.Resize(120, 35);
  raise(SIGWINCH);
  console.Present();
  const std::string centred = output.Take();
  // Row 1, column 40 of the screen is terminal row 6, column 60.
  const std::size_t first = centred.find("\x1b[6;60H");
  ASSERT_NE(first, std::string::npos) << Readable(centred);
  EXPECT_LT(centred.find('A', first), centred.find("\x1b[7d", first)) << Readable(centred);
}

// While the terminal is too small, Ctrl-C ends the program as an interrupt
// does (writing nothing), with the terminal given back.
TEST(TerminalTooSmallTest, CtrlCEndsTheProgram) {
  Pty pty;
  const termios shell = pty.SlaveModes();
  std::string out;
  const pid_t child = ForkHoldingTheTerminal(
      pty, 'S',
      [](TerminalConsole& console) {
        for (;;) console.ReadKey(std::chrono::steady_clock::now() + 20s);
      },
      out);
  ASSERT_GT(child, 0);
  pty.Resize(60, 20);
  kill(child, SIGWINCH);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (out.find("Ctrl-C to leave") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{pty.Master(), POLLIN, 0};
    poll(&fd, 1, 20);
    pty.DrainInto(out);
  }
  ASSERT_NE(out.find("Ctrl-C to leave"), std::string::npos) << Readable(out);
  pty.Type("x\x03");
  int status = 0;
  ASSERT_TRUE(WaitForExit(pty, child, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(pty.SlaveModes().c_lflag, shell.c_lflag);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Bracketed paste and the Alt switch are xterm's controls: set (and put
// back) where the terminal takes them, never sent to one that does not.
TEST_F(TerminalConsoleTest, XtermControlsOnlyWhereTheTerminalTakesThem) {
  {
    TerminalConsole console(pty.Slave(), XtermOptions());
    console.Present();
    const std::string opened = output.Take();
    EXPECT_NE(opened.find("\x1b[?2004h"), std::string::npos) << Readable(opened);
    EXPECT_NE(opened.find(kAltSwitchOn), std::string::npos) << Readable(opened);
  }
  EXPECT_NE(output.Take().find("\x1b[?2004l"), std::string::npos);
  try {
    {
      TerminalConsole console(pty.Slave(), XtermOptions("vt100"));
      console.Present();
    }
    const std::string all = output.Take();
    EXPECT_EQ(all.find("\x1b[?2004"), std::string::npos) << Readable(all);
    EXPECT_EQ(all.find("\x1b[?1036"), std::string::npos) << Readable(all);
  } catch (const TerminalError&) {
    GTEST_SKIP() << "no terminfo entry for vt100";
  }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// A terminal that cannot place its cursor is refused with a message that
// says so; nothing is sent to it.
TEST_F(TerminalConsoleTest, ATerminalWithoutCursorAddressingIsRefused) {
  for (const char* term : {"dumb", "lpr"}) {
    try {
      TerminalConsole console(pty.Slave(), XtermOptions(term));
      ADD_FAILURE() << term << " was taken";
    } catch (const TerminalError& error) {
      const std::string message = error.what();
      if (message.find("unknown terminal type") != std::string::npos) continue;
      EXPECT_NE(message.find("cannot place its cursor"), std::string::npos) << message;
    }
  }
  EXPECT_EQ(Readable(output.Take()), "");
}

// LUMORA_CHARSET=acs: the box lines through the terminal's line drawing,
// everything else as ASCII; no byte above 0x7F reaches the terminal.
TEST_F(TerminalConsoleTest, LineDrawingCharsetSendsOnlyAscii) {
  TerminalOptions options = XtermOptions();
  options.charset = "acs";
  TerminalConsole console(pty.Slave(), options);
  const std::uint8_t row[] = {0xC9, 0xCD, 0xBB, 0x82, 0x01};
  for (int i = 0; i < 5; ++i) console.Screen().Set(1, 1 + i, Cell{row[i], 0x07});
  console.Present();
  const std::string drawn = output.Take();
  EXPECT_NE(drawn.find("\x1b(0lqk\x1b(Be"), std::string::npos) << Readable(drawn);
  for (char c : drawn) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << Readable(drawn);
}

}  // namespace
}  // namespace lumora
