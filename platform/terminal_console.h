#pragma once
// The console on a real terminal, described by its terminfo entry
// (ncursesw's terminfo library; the drawing is the ScreenWriter's).
//
// The 80x25 cell screen is drawn on the terminal's alternate screen, in
// the middle of a larger terminal, with one empty row left out on a
// terminal of 24 rows (see PlaceScreen); a smaller terminal shows a notice
// that says how to leave until it is resized. Keys are read as raw bytes
// (the terminal in raw mode, so Ctrl-C is key 3) and decoded by the
// KeyDecoder, whose built-in table is merged with the terminal's terminfo
// key strings; pastes and the mouse come as key::Pasted characters and
// key::Mouse events at screen positions. The terminal is given back on
// every way out: the destructor, exit(), SIGINT, SIGTERM, SIGHUP, a fatal
// signal and std::terminate; a stop (SIGTSTP) gives it back too and takes
// it again when the process is continued (platform/terminal_signals).
// Where the terminal takes xterm's controls, Alt is made to send an ESC
// prefix, bracketed paste and mouse reports are switched on while the
// console holds the terminal, and the terminal's own settings are put back
// with the rest.
//
// Only one TerminalConsole can be open at a time in a process: the signal
// handlers that restore the terminal serve the one that is open.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/terminal_policy.h"

namespace lumora {

// The terminal cannot be opened: no terminal, an unknown terminal type, or
// another TerminalConsole is open.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TerminalOptions {
  std::string term;  // the terminal type; empty: $TERM
  DisplayRequest display = DisplayRequest::kAuto;
  bool quiet = false;  // no bell for tones
  std::optional<std::string> vteVersion;
  bool insideMultiplexer = false;      // TMUX or STY is set
  std::optional<std::string> altForm;  // LUMORA_ALT: "esc" or "8bit"
  std::optional<std::string> charset;  // LUMORA_CHARSET: "utf8", "acs" or "ascii"
  bool mouse = true;                   // LUMORA_MOUSE=0: no mouse reports
  // How long an ESC waits for the rest of a key's sequence.
  std::chrono::milliseconds escapeDelay = kRemoteEscapeDelay;

  // TERM, LUMORA_DISPLAY, NO_COLOR, LUMORA_QUIET, VTE_VERSION, TMUX, STY,
  // LUMORA_ALT and ESCDELAY.
  static TerminalOptions FromEnvironment();
};

class TerminalConsole final : public Console {
 public:
  // Takes over the controlling terminal: standard input and output when
  // both are it, /dev/tty otherwise. Throws TerminalError.
  explicit TerminalConsole(TerminalOptions options = TerminalOptions::FromEnvironment());
  // Takes over the terminal open on ttyFd (duplicated; the caller keeps it).
  TerminalConsole(int ttyFd, TerminalOptions options);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  CellScreen& Screen() override { return screen_; }
  Clock& GetClock() override { return clock_; }
  // Draws what changed since the last time (nothing when the cell screen
  // is unchanged); after a resize or a child program, everything.
  void Present() override;
  int ReadKey(SteadyTime deadline) override;
  // Caps Lock and Num Lock of the Linux console; off elsewhere.
  LockStates Locks() override;
  bool Monochrome() override;
  void Tone(int number) override;
  // Leaves the alternate screen and restores the terminal's modes for a
  // child program; SIGINT and SIGQUIT are ignored until ReclaimTerminal,
  // so that Ctrl-C in the child does not end this program.
  void ReleaseTerminal() override;
  // Takes the terminal back and repaints the whole screen.
  void ReclaimTerminal() override;
  // Before replacing this program with another (exec): gives the terminal
  // back and puts every signal disposition back as it was before the
  // console opened, so the new program starts as this one did. Should the
  // exec fail, ReclaimTerminal takes over again.
  void PrepareForExec();

  // Sees every byte read from the terminal before it is decoded.
  using InputObserver = std::function<void(std::string_view bytes)>;
  void SetInputObserver(InputObserver observer);

  // The terminal as it is now.
  int TerminalColumns() const;
  int TerminalRows() const;
  const std::string& TerminalType() const;
  ColourDepth Colours() const;
  // How Alt with a letter is read (after the terminal's answer, if any).
  AltForm AltKeyForm() const;

 private:
  struct Impl;
  CellScreen screen_;
  SystemClock clock_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora
