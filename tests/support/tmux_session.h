#pragma once
// Runs a built program in a detached tmux session of 80x25 on a private
// server, for end-to-end tests of the real terminal path: keys go in with
// send-keys, the screen comes back with capture-pane, and tests poll for the
// screen they expect with a deadline instead of sleeping.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::testing {

class TmuxSession {
 public:
  // True when a tmux binary is on PATH.
  static bool Available();

  // Starts `command` (run by tmux through /bin/sh; tests pass fixed, quoted
  // commands) in `workingDir` with the extra environment entries NAME=VALUE,
  // which may replace the defaults TERM=xterm-256color and LANG, LC_ALL
  // C.UTF-8.
  TmuxSession(const std::string& command, const std::string& workingDir,
              const std::vector<std::string>& environment = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("F1", "BTab", "C-NPage", "M-r", "Escape", "Enter").
  void SendKeys(const std::vector<std::string>& keys);
  // Literal text (UTF-8), typed as it stands.
  void SendText(const std::string& text);
  // Pastes the text as a terminal does (bracketed, where the program asked
  // for that).
  void Paste(const std::string& text);
  // Makes the window (and the program's terminal) cols x rows.
  void Resize(int cols, int rows);
  // Bytes written to the program's terminal as they are (no key names).
  void SendBytes(std::string_view bytes);

  // The visible screen, one string per row (UTF-8).
  std::vector<std::string> Capture();
  std::string CaptureText();
  // Polls the screen until the predicate holds or the timeout passes.
  bool WaitFor(const std::function<bool(const std::string& screen)>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // True once the program has ended (the pane is dead); waits up to timeout.
  bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The exit status of the command once it has ended, else -1.
  int ExitStatus();
  // Whether the pane is in the alternate screen.
  bool InAlternateScreen();

 private:
  std::string Tmux(const std::vector<std::string>& args, int* status = nullptr);
  std::string socket_;
  std::string target_;
  std::string statusFile_;
};

}  // namespace lumora::testing
