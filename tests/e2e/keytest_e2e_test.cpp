// keytest on a real terminal: tmux runs it in a detached 80x25 session,
// send-keys types, capture-pane reads the screen back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/process_run.h"
#include "tests/support/tmux_session.h"

namespace lumora {
namespace {

using testing::TmuxSession;

// A history line's entry in `line`: digits, '.', blanks, a signed number and
// two spaces; the first such run gives entry number and DOS code.
bool HistoryEntry(const std::string& line, int& entry, int& code) {
  auto digit = [&](std::size_t i) { return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); };
  for (std::size_t start = 0; start < line.size(); ++start) {
    if (!digit(start) || (start > 0 && digit(start - 1))) continue;
    std::size_t i = start;
    while (digit(i)) ++i;
    if (i >= line.size() || line[i] != '.') continue;
    const std::size_t numberEnd = i++;
    const std::size_t blanks = i;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i == blanks) continue;
    const std::size_t codeStart = i;
    if (i < line.size() && line[i] == '-') ++i;
    const std::size_t digits = i;
    while (digit(i)) ++i;
    if (i == digits || line.compare(i, 2, "  ") != 0) continue;
    entry = std::stoi(line.substr(start, numberEnd - start));
    code = std::stoi(line.substr(codeStart, i - codeStart));
    return true;
  }
  return false;
}

// The history lines of the key tester: entry number -> DOS code.
std::map<int, int> History(const std::vector<std::string>& screen) {
  std::map<int, int> entries;
  for (const std::string& line : screen) {
    int entry = 0;
    int code = 0;
    if (HistoryEntry(line, entry, code)) entries[entry] = code;
  }
  return entries;
}

bool Contains(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

bool Contains(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

std::string Dump(TmuxSession& session) { return session.CaptureText(); }

TEST(KeytestEndToEndTest, KeysArriveAsDosCodesAndTheTerminalIsGivenBack) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string keytest = std::string(LUMORA_BIN_DIR) + "/keytest";
  ASSERT_TRUE(std::filesystem::exists(keytest)) << keytest;

  // Lines on the normal screen before and after, to see that screen again
  // once keytest has ended.
  // send-keys types "é" as a character and Alt as an ESC prefix: said so
  // with LUMORA_ALT, since inside tmux the programs otherwise read "é" as
  // the high-bit form of Alt-i that stock xterm sends.
  TmuxSession session("printf 'lumora-before\\n'; LUMORA_ALT=esc '" + keytest +
                          "'; echo lumora-after $?; exec sleep 600",
                      std::filesystem::temp_directory_path().string(), {"TERM=tmux-256color"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return Contains(screen, "Lumora Key Tester") && Contains(screen, "Bytes (hex)");
  })) << Dump(session);
  EXPECT_TRUE(session.InAlternateScreen());
  EXPECT_TRUE(Contains(session.Capture(), "TERM tmux-256color")) << Dump(session);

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
    EXPECT_TRUE(session.WaitFor([&](const std::string&) {
      const auto history = History(session.Capture());
      const auto found = history.find(entry);
      return found != history.end() && found->second == c.code;
    })) << "key " << c.keys.back() << " should arrive as " << c.code << "\n"
        << Dump(session);
  }

  // The second Esc in a row leaves: the alternate screen is left and the
  // normal screen, with the line from before, shows again.
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("lumora-after 0")) << Dump(session);
  EXPECT_FALSE(session.InAlternateScreen());
  const auto screen = session.Capture();
  EXPECT_TRUE(Contains(screen, "lumora-before")) << Dump(session);
  EXPECT_FALSE(Contains(screen, "Lumora Key Tester")) << Dump(session);
}

TEST(KeytestEndToEndTest, HelpAndVersionDoNotTouchTheScreen) {
  const std::string keytest = std::string(LUMORA_BIN_DIR) + "/keytest";
  ASSERT_TRUE(std::filesystem::exists(keytest)) << keytest;
  testing::TempDir dir;
  for (const char* option : {"--help", "--version"}) {
    // A plain text on standard output, no terminal control at all.
    const testing::ProcessOutcome result =
        testing::RunProcess({keytest, option}, {"PATH=/usr/bin:/bin", "TERM=dumb"}, dir.Path(), dir.Path() / "err");
    EXPECT_EQ(result.code, 0) << option << ": " << result.err;
    EXPECT_NE(result.out.find("keytest"), std::string::npos) << option;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace lumora
