// Every key the programs use, pressed in real terminal emulators: xterm as
// it comes, xterm with metaSendsEscape, rxvt-unicode, and tmux and screen
// inside xterm, each on a virtual X display of its own, running keytest with
// its key log; xdotool presses the keys through the X server. Skipped where
// Xvfb, xdotool or the terminal is not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_terminal.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::FindOnPath;
using testing::XDisplay;

struct KeyPress {
  std::string xdotool;  // xdotool key name; "type:" and the text to type it
  std::string name;     // keytest's name of the key it decodes to
};

// The keys of both programs (the field and list editors, the menus, the
// user editor) and the rest of the PC keyboard they may meet.
std::vector<KeyPress> KeysToPress() {
  std::vector<KeyPress> keys;
  for (int f = 1; f <= 10; ++f) {
    keys.push_back({"F" + std::to_string(f), "F" + std::to_string(f)});
    keys.push_back({"shift+F" + std::to_string(f), "Shift-F" + std::to_string(f)});
  }
  const KeyPress named[] = {
      {"Up", "Up"},
      {"Down", "Down"},
      {"Left", "Left"},
      {"Right", "Right"},
      {"Home", "Home"},
      {"End", "End"},
      {"Prior", "PgUp"},
      {"Next", "PgDn"},
      {"Insert", "Ins"},
      {"Delete", "Del"},
      {"Tab", "Tab"},
      {"shift+Tab", "Shift-Tab"},
      {"Return", "Enter"},
      {"Escape", "Esc"},
      {"BackSpace", "Backspace"},
      {"ctrl+Left", "Ctrl-Left"},
      {"ctrl+Right", "Ctrl-Right"},
      {"ctrl+Home", "Ctrl-Home"},
      {"ctrl+End", "Ctrl-End"},
      {"ctrl+Prior", "Ctrl-PgUp"},
      {"ctrl+Next", "Ctrl-PgDn"},
      {"type:a", "'a'"},
      {"type:\xc3\xa9", "'\xc3\xa9' (130)"},  // é, CP437 130
  };
  keys.insert(keys.end(), std::begin(named), std::end(named));
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    keys.push_back({std::string("alt+") + letter,
                    std::string("Alt-") + static_cast<char>(letter - 'a' + 'A')});
  }
  return keys;
}

// The decoded names in keytest's log, one per key pressed so far.
std::vector<std::string> LoggedNames(const std::string& log) {
  std::vector<std::string> names;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("keytest ", 0) == 0) continue;
    std::stringstream fields(line);
    std::string number, code, name;
    if (std::getline(fields, number, '\t') && std::getline(fields, code, '\t') &&
        std::getline(fields, name, '\t')) {
      names.push_back(name);
    }
  }
  return names;
}

bool LogStarted(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  return static_cast<bool>(std::getline(in, line)) && line.rfind("keytest TERM ", 0) == 0;
}

bool Poll(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// How one terminal is set up; `command` is what it runs, keytest's command
// line given.
struct TerminalCase {
  std::string label;
  std::vector<std::string> needs;  // programs that must be installed
  std::function<std::vector<std::string>(const std::string& title, const std::string& inner,
                                         const XDisplay& display)>
      argv;
  // What a key decodes to where it differs from the key itself.
  std::function<std::string(const KeyPress&)> expected = [](const KeyPress& k) { return k.name; };
  // Run after the test to end what the terminal left behind (a tmux server).
  std::function<void(const XDisplay&)> cleanup = [](const XDisplay&) {};
};

std::string Program(const std::string& name) { return FindOnPath(name).value_or(name); }

std::vector<std::string> Xterm(const std::string& title, std::vector<std::string> options,
                               const std::string& command) {
  std::vector<std::string> argv = {Program("xterm"), "-geometry", "80x25+0+0", "-title", title};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"-e", "/bin/sh", "-c", command});
  return argv;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// tmux servers of every run share one socket directory: each has its own.
std::string TmuxSocket() { return "lumora-keys-" + std::to_string(getpid()); }

// tmux and screen cannot tell Alt-i sent by xterm as "é" from a typed "é":
// they read as Alt-I, the key the programs need.
std::string BehindAMultiplexer(const KeyPress& key) {
  return key.xdotool == "type:\xc3\xa9" ? std::string("Alt-I") : key.name;
}

std::vector<TerminalCase> Terminals() {
  std::vector<TerminalCase> cases;
  cases.push_back({"xterm", {"xterm"},
                   [](const std::string& title, const std::string& inner, const XDisplay&) {
                     return Xterm(title, {}, inner);
                   }});
  cases.push_back({"xterm-metaSendsEscape", {"xterm"},
                   [](const std::string& title, const std::string& inner, const XDisplay&) {
                     return Xterm(title, {"-xrm", "XTerm*metaSendsEscape: true"}, inner);
                   }});
  cases.push_back(
      {"rxvt-unicode", {"urxvt"},
       [](const std::string& title, const std::string& inner, const XDisplay&) {
         // As the README advises: without the searchable scrollback, which
         // takes Alt-S.
         return std::vector<std::string>{Program("urxvt"), "-geometry", "80x25+0+0", "-title",
                                         title, "-xrm",
                                         "URxvt.perl-ext-common: default,-searchable-scrollback",
                                         "-e", "/bin/sh", "-c", inner};
       }});
  cases.push_back(
      {"tmux-in-xterm", {"xterm", "tmux"},
       [](const std::string& title, const std::string& inner, const XDisplay& display) {
         const std::string conf = display.Home() + "/tmux.conf";
         std::ofstream(conf) << "set -g status off\nset -sg escape-time 10\n";
         return Xterm(title, {},
                      Quoted(Program("tmux")) + " -L " + TmuxSocket() + " -f " + Quoted(conf) +
                          " new-session " + Quoted(inner));
       },
       BehindAMultiplexer,
       [](const XDisplay& display) {
         Child end = testing::Spawn({Program("tmux"), "-L", TmuxSocket(), "kill-server"},
                                    display.Environment());
         end.WaitForExit(5s);
       }});
  cases.push_back(
      {"screen-in-xterm", {"xterm", "screen"},
       [](const std::string& title, const std::string& inner, const XDisplay& display) {
         const std::string conf = display.Home() + "/screenrc";
         std::ofstream(conf) << "startup_message off\n";
         std::filesystem::create_directories(display.Home() + "/screens");
         std::filesystem::permissions(display.Home() + "/screens",
                                      std::filesystem::perms::owner_all);
         return Xterm(title, {},
                      "SCREENDIR=" + Quoted(display.Home() + "/screens") + " " +
                          Quoted(Program("screen")) + " -S lumora-keys -c " + Quoted(conf) +
                          " /bin/sh -c " + Quoted(inner));
       },
       BehindAMultiplexer,
       [](const XDisplay& display) {
         std::vector<std::string> env = display.Environment();
         env.push_back("SCREENDIR=" + display.Home() + "/screens");
         Child end = testing::Spawn({Program("screen"), "-S", "lumora-keys", "-X", "quit"}, env);
         end.WaitForExit(5s);
       }});
  return cases;
}

class TerminalKeysTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TerminalKeysTest, EveryKeyDecodes) {
  const TerminalCase c = Terminals()[GetParam()];
  if (!XDisplay::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed (./dev installs them)";
  for (const std::string& program : c.needs) {
    if (!FindOnPath(program)) GTEST_SKIP() << program << " is not installed";
  }
  const std::string keytest = std::string(LUMORA_BIN_DIR) + "/keytest";
  ASSERT_TRUE(std::filesystem::exists(keytest)) << keytest;

  XDisplay display;
  ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
  const std::string log = display.Home() + "/keys.log";
  const std::string title = "lumora-keys-" + c.label;
  const std::string inner = Quoted(keytest) + " --log " + Quoted(log);
  Child terminal = testing::Spawn(c.argv(title, inner, display), display.Environment());
  ASSERT_GT(terminal.Pid(), 0);
  struct Cleanup {
    const TerminalCase& c;
    const XDisplay& display;
    ~Cleanup() { c.cleanup(display); }
  } cleanup{c, display};

  ASSERT_TRUE(display.FocusWindow(title)) << "no window " << title;
  ASSERT_TRUE(Poll([&] { return LogStarted(log); }, 20s)) << "keytest did not start";

  std::size_t consumed = 0;  // log lines of the keys pressed so far
  std::string row = c.label + ":";
  std::size_t wrong = 0;
  for (const KeyPress& key : KeysToPress()) {
    // Each key is waited for before the next is pressed, so that an Esc
    // and the key after it never arrive as one sequence.
    if (key.xdotool.rfind("type:", 0) == 0) {
      // xdotool types a character the keymap lacks by lending it a spare
      // key for a moment; a busy terminal may look the key up after it is
      // given back and see nothing. Nothing arrived, so it is typed again.
      for (int attempt = 0; attempt < 3; ++attempt) {
        display.Type(key.xdotool.substr(5));
        if (Poll([&] { return LoggedNames(log).size() > consumed; }, 3s)) break;
      }
    } else {
      display.Key(key.xdotool);
      // A key arrives within milliseconds; the long limit is for a machine
      // so busy that a late key would otherwise be taken for the next one.
      Poll([&] { return LoggedNames(log).size() > consumed; }, 10s);
    }
    const std::vector<std::string> names = LoggedNames(log);
    std::string decoded = names.size() > consumed ? names[consumed] : std::string("(nothing)");
    for (std::size_t extra = consumed + 1; extra < names.size(); ++extra) {
      decoded += "+" + names[extra];
    }
    consumed = std::max(consumed, names.size());
    const std::string expected = c.expected(key);
    row += " " + key.name + "=" + (decoded == key.name ? "ok" : decoded);
    if (decoded != expected) {
      ++wrong;
      ADD_FAILURE() << c.label << ": " << key.xdotool << " decoded as " << decoded
                    << ", expected " << expected;
    }
  }
  // The key x terminal matrix, one row per terminal.
  std::cout << "key matrix " << row << "\n";
  EXPECT_EQ(wrong, 0u);

  // Esc twice leaves keytest, and with it the terminal.
  display.Key("Escape");
  Poll([&] { return LoggedNames(log).size() > consumed; }, 3s);
  display.Key("Escape");
  EXPECT_TRUE(terminal.WaitForExit(10s)) << "keytest did not end on Esc Esc";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest,
                         ::testing::Range<std::size_t>(0, Terminals().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                           std::string name = Terminals()[param.param].label;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

using testing::Child;
using testing::XDisplay;

// The mouse in xterm: a click and the wheel reach the program as events at
// the cell under the pointer (keytest logs them); with LUMORA_MOUSE=0 the
// terminal is not asked for them and a click is nothing.
TEST(TerminalMouseTest, ClicksAndTheWheelArriveAtTheirCellInXterm) {
  if (!XDisplay::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed (./dev installs them)";
  if (!FindOnPath("xterm")) GTEST_SKIP() << "xterm is not installed";
  const std::string keytest = std::string(LUMORA_BIN_DIR) + "/keytest";
  ASSERT_TRUE(std::filesystem::exists(keytest)) << keytest;
  for (const bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "mouse on" : "LUMORA_MOUSE=0");
    XDisplay display;
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    const std::string log = display.Home() + "/keys.log";
    const std::string title = std::string("lumora-mouse-") + (mouse ? "on" : "off");
    const std::string inner = std::string(mouse ? "" : "LUMORA_MOUSE=0 ") + Quoted(keytest) +
                              " --log " + Quoted(log);
    Child terminal = testing::Spawn(Xterm(title, {}, inner), display.Environment());
    ASSERT_GT(terminal.Pid(), 0);
    ASSERT_TRUE(display.FocusWindow(title)) << "no window " << title;
    ASSERT_TRUE(Poll([&] { return LogStarted(log); }, 20s)) << "keytest did not start";
    std::this_thread::sleep_for(200ms);

    ASSERT_TRUE(display.ClickCell(title, 5, 10, 1));
    if (mouse) {
      ASSERT_TRUE(Poll([&] { return LoggedNames(log).size() >= 1; }, 10s)) << "no click arrived";
      EXPECT_EQ(LoggedNames(log)[0], "Click 5,10");
      ASSERT_TRUE(display.ClickCell(title, 12, 40, 4));
      ASSERT_TRUE(display.ClickCell(title, 20, 79, 5));
      ASSERT_TRUE(Poll([&] { return LoggedNames(log).size() >= 3; }, 10s)) << "no wheel arrived";
      EXPECT_EQ(LoggedNames(log)[1], "WheelUp 12,40");
      EXPECT_EQ(LoggedNames(log)[2], "WheelDown 20,79");
    } else {
      // The key after the click is the first thing logged.
      display.Key("a");
      ASSERT_TRUE(Poll([&] { return LoggedNames(log).size() >= 1; }, 10s));
      EXPECT_EQ(LoggedNames(log)[0], "'a'");
    }
    display.Key("Escape");
    std::this_thread::sleep_for(100ms);
    display.Key("Escape");
    EXPECT_TRUE(terminal.WaitForExit(10s)) << "keytest did not end on Esc Esc";
  }
}

}  // namespace
}  // namespace lumora
