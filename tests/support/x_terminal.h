#pragma once
// A real terminal emulator on a virtual X display, for end-to-end tests of
// the keyboard: Xvfb picks a free display number of its own (-displayfd),
// the terminal runs a command on it, and xdotool presses keys as a sysop
// would (through the X server, so the terminal encodes them itself).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumora::testing {

// The full path of an executable on PATH.
std::optional<std::string> FindOnPath(const std::string& name);

// A started program, ended (SIGTERM, then SIGKILL) and collected when it
// goes out of scope.
class Child {
 public:
  Child() = default;
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();
  pid_t Pid() const { return pid_; }
  // True once the program has ended; waits up to `timeout`.
  bool WaitForExit(std::chrono::milliseconds timeout);

 private:
  void Stop();
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Starts argv[0] (a full path) with exactly `environment`; standard input,
// output and error go to /dev/null. An invalid Child when it cannot start.
Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

class XDisplay {
 public:
  // True when Xvfb and xdotool are installed.
  static bool Available();
  // Starts an Xvfb of its own; Ok() says whether it came up.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  bool Ok() const { return !name_.empty(); }
  // ":N"
  const std::string& Name() const { return name_; }

  // The environment for programs on this display: PATH, HOME (a fresh
  // directory, so no sysop's configuration is read), a UTF-8 locale,
  // DISPLAY; no TERM, TMUX or STY from around the test.
  std::vector<std::string> Environment() const;
  const std::string& Home() const { return home_; }

  // Presses one key by its xdotool name ("alt+c", "shift+F1", "Prior").
  void Key(const std::string& keys) const;
  // Types text ("é") as the keyboard would.
  void Type(const std::string& text) const;
  // Clicks `button` (1 left, 4 and 5 the wheel) on the character cell at
  // row and column (from 1) of the 80x25 terminal window with this title,
  // from the window's size. False when there is no such window.
  bool ClickCell(const std::string& title, int row, int col, int button) const;
  // Waits until a window with this title is shown and puts the pointer in
  // it, which gives it the keyboard on a display without a window manager.
  bool FocusWindow(const std::string& title) const;

 private:
  int Xdotool(const std::vector<std::string>& args) const;
  Child server_;
  std::string name_;
  std::string home_;
};

}  // namespace lumora::testing
