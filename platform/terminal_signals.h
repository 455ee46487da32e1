#pragma once
// The terminal console's signals. A signal handler can reach nothing but
// process-wide data, so what it needs to give the terminal back (the
// terminal, the shell's modes, the bytes that undo the console's) is kept
// here, armed while a console holds the terminal. Here too: the handlers of
// the ending, fatal, stop and resize signals and of std::terminate and
// exit(); the dispositions from before, given back at the end; and SIGINT
// and SIGQUIT ignored while a child program has the terminal.
//
// An ending or fatal signal gives the terminal back and then does what it
// would have done. A stop (SIGTSTP) gives it back, stops the process, and
// once continued leaves the taking back to the main loop: the handlers wake
// it through a descriptor (a self-pipe) and set the flags below.
#include <signal.h>
#include <termios.h>

#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

class TerminalSignals {
 public:
  // Claims the process-wide state for one console; false while another
  // console holds it.
  bool Open();
  void Close();

  // Notes the dispositions of every signal the handlers take over.
  void SaveDispositions();
  // The stop handler alone, unless the shell started the program with
  // stops ignored. True when it is in place.
  bool InstallStopHandler();
  // Puts back the noted disposition of the stop signal only.
  void RestoreStopDisposition();
  // Every handler; a resize, and a continue after a stop that gave the
  // terminal back, write a byte to wakeFd.
  void InstallHandlers(int wakeFd);
  // Every noted disposition back (the handlers can be installed again).
  void RestoreDispositions();
  // RestoreDispositions, and the notes forgotten.
  void RemoveHandlers();

  // The bytes written to the terminal on the way out (cut to 512).
  void SetRestoreBytes(std::string_view bytes);
  // From now on every way out writes those bytes and puts shellModes back.
  void Arm(int ttyFd, const termios& shellModes);
  void Disarm();
  bool Armed() const;

  // What the handlers noted since the last look; each take clears it.
  static bool TakeResize();
  static void NoteResize();
  static bool TakeResume();

  // Around a child program that has the terminal.
  void IgnoreKeyboardSignals();
  void RestoreKeyboardSignals();
  // The child's program replaces this one: nothing to put back afterwards.
  void ForgetKeyboardSignals() { savedKeyboard_.clear(); }

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
  std::vector<std::pair<int, struct sigaction>> savedKeyboard_;
};

}  // namespace lumora
