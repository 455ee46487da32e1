#include "platform/terminal_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/raw_io.h"

namespace lumora {
namespace {

// What a signal handler needs to give the terminal back. A handler can reach
// nothing but process-wide data, so this is the one piece of it; it is armed
// while a TerminalConsole holds the terminal and holds plain bytes only.
struct TerminalRestore {
  volatile sig_atomic_t armed = 0;
  int ttyFd = -1;
  termios shellModes{};
  std::array<char, 512> sequence{};
  std::size_t length = 0;
  int resizeWakeFd = -1;  // write end of the resize self-pipe
  volatile sig_atomic_t resizePending = 0;
  volatile sig_atomic_t resumePending = 0;  // continued after a stop that gave the terminal back
  std::terminate_handler previousTerminate = nullptr;
  bool consoleOpen = false;
  bool atExitRegistered = false;
};
TerminalRestore gRestore;

// Only async-signal-safe calls from here on: write() (WriteFully) and tcsetattr().
void RestoreTerminalNow() {
  if (!gRestore.armed) return;
  gRestore.armed = 0;
  (void)WriteFully(gRestore.ttyFd, gRestore.sequence.data(), gRestore.length);
  tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.shellModes);
}

extern "C" void OnEndingSignal(int sig) {
  const int savedErrno = errno;
  RestoreTerminalNow();
  // The default action then ends the process as the signal meant to, once
  // the handler returns and the signal is unblocked.
  signal(sig, SIG_DFL);
  raise(sig);
  errno = savedErrno;
}

void WakeMainLoop() {
  if (gRestore.resizeWakeFd >= 0) {
    const char byte = 'r';
    [[maybe_unused]] const ssize_t n = write(gRestore.resizeWakeFd, &byte, 1);
  }
}

extern "C" void OnResizeSignal(int) {
  const int savedErrno = errno;
  gRestore.resizePending = 1;
  WakeMainLoop();
  errno = savedErrno;
}

// A stop (SIGTSTP from outside: the keyboard sends none in raw mode) gives
// the terminal back as an ending signal does, stops the process, and once it
// is continued leaves the taking back to the main loop, which the self-pipe
// wakes: the screen, modes and Alt switch come back with a full repaint.
extern "C" void OnStopSignal(int sig) {
  const int savedErrno = errno;
  const bool held = gRestore.armed != 0;
  RestoreTerminalNow();
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours{};
  sigaction(sig, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);  // pending while this handler runs; the unblock stops the process
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(sig, &ours, nullptr);
  if (held) {
    gRestore.resumePending = 1;
    gRestore.resizePending = 1;  // the size may have changed meanwhile
    WakeMainLoop();
  }
  errno = savedErrno;
}

void OnTerminate() {
  RestoreTerminalNow();
  if (gRestore.previousTerminate) gRestore.previousTerminate();
  std::abort();
}

extern "C" void RestoreAtExit() { RestoreTerminalNow(); }

// Signals after which the terminal is restored and the signal does what it
// would have done. Those that a shell may have set to be ignored (a program
// started in the background, under nohup) stay ignored.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Ignored while a child program has the terminal, as system() does.
constexpr int kChildKeyboardSignals[] = {SIGINT, SIGQUIT};

// Blocks the signals whose handlers read gRestore while it changes.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

bool TerminalSignals::Open() {
  if (gRestore.consoleOpen) return false;
  gRestore.consoleOpen = true;
  return true;
}

void TerminalSignals::Close() { gRestore.consoleOpen = false; }

void TerminalSignals::SetRestoreBytes(std::string_view bytes) {
  SignalBlock block;
  gRestore.length = std::min(bytes.size(), gRestore.sequence.size());
  std::memcpy(gRestore.sequence.data(), bytes.data(), gRestore.length);
}

void TerminalSignals::Arm(int ttyFd, const termios& shellModes) {
  SignalBlock block;
  gRestore.ttyFd = ttyFd;
  gRestore.shellModes = shellModes;
  gRestore.armed = 1;
}

void TerminalSignals::Disarm() {
  SignalBlock block;
  gRestore.armed = 0;
}

bool TerminalSignals::Armed() const { return gRestore.armed != 0; }

bool TerminalSignals::TakeResize() {
  if (!gRestore.resizePending) return false;
  gRestore.resizePending = 0;
  return true;
}

void TerminalSignals::NoteResize() { gRestore.resizePending = 1; }

bool TerminalSignals::TakeResume() {
  if (!gRestore.resumePending) return false;
  gRestore.resumePending = 0;
  return true;
}

void TerminalSignals::SaveDispositions() {
  auto save = [&](int sig) {
    struct sigaction previous{};
    sigaction(sig, nullptr, &previous);
    saved_.emplace_back(sig, previous);
  };
  for (int sig : kEndingSignals) save(sig);
  for (int sig : kFatalSignals) save(sig);
  save(SIGWINCH);
  save(SIGTSTP);  // ncurses suspends and resumes the screen on it
}

void TerminalSignals::InstallHandlers(int wakeFd) {
  SignalBlock block;
  auto original = [&](int sig) -> const struct sigaction& {
    for (const auto& [noted, action] : saved_) {
      if (noted == sig) return action;
    }
    std::abort();
  };
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndingSignal;
  for (int sig : kEndingSignals) {
    if (original(sig).sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
  }
  for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);

  gRestore.resizeWakeFd = wakeFd;
  InstallStopHandler();
  action.sa_handler = OnResizeSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);

  gRestore.previousTerminate = std::set_terminate(OnTerminate);
  if (!gRestore.atExitRegistered) {
    gRestore.atExitRegistered = true;
    std::atexit(RestoreAtExit);
  }
}

bool TerminalSignals::InstallStopHandler() {
  for (const auto& [sig, action] : saved_) {
    if (sig == SIGTSTP && action.sa_handler == SIG_IGN) return false;
  }
  SignalBlock block;
  struct sigaction stop{};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = OnStopSignal;
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
  return true;
}

void TerminalSignals::RestoreStopDisposition() {
  for (const auto& [sig, action] : saved_) {
    if (sig == SIGTSTP) sigaction(sig, &action, nullptr);
  }
}

void TerminalSignals::RestoreDispositions() {
  SignalBlock block;
  for (const auto& [sig, action] : saved_) sigaction(sig, &action, nullptr);
  gRestore.resizeWakeFd = -1;
  std::set_terminate(gRestore.previousTerminate);
  gRestore.previousTerminate = nullptr;
}

void TerminalSignals::RemoveHandlers() {
  RestoreDispositions();
  saved_.clear();
}

void TerminalSignals::IgnoreKeyboardSignals() {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : kChildKeyboardSignals) {
    struct sigaction previous{};
    sigaction(sig, &ignore, &previous);
    savedKeyboard_.emplace_back(sig, previous);
  }
}

void TerminalSignals::RestoreKeyboardSignals() {
  for (const auto& [sig, action] : savedKeyboard_) sigaction(sig, &action, nullptr);
  savedKeyboard_.clear();
}

}  // namespace lumora
