#include "platform/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/raw_io.h"
#include "platform/screen_writer.h"
#include "platform/terminal_signals.h"

// The terminfo part of ncurses last: its macros would clash with names
// above. Only the terminal's description is used; the drawing is the
// ScreenWriter's.
#include <curses.h>
#include <term.h>

namespace lumora {
namespace {

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The environment's locale, for whether the terminal takes UTF-8.
bool EnvironmentLocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current && (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)) {
    std::setlocale(LC_CTYPE, "");
  }
  return IsUtf8Locale();
}

// A terminfo string capability, or nullptr when the terminal lacks it.
const char* TerminfoString(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') return nullptr;
  return value;
}

std::optional<std::string> EnvValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int PollTimeout(SteadyTime now, SteadyTime wake) {
  if (wake <= now) return 0;
  // Rounded up, so the wait never ends just before the time it waits for.
  const auto span = std::min<SteadyTime::duration>(wake - now, std::chrono::hours(1));
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(span);
  return static_cast<int>(ms.count());
}

}  // namespace

TerminalOptions TerminalOptions::FromEnvironment() {
  TerminalOptions options;
  options.term = EnvValue("TERM").value_or("");
  const auto display = EnvValue("LUMORA_DISPLAY");
  const auto noColor = EnvValue("NO_COLOR");
  options.display = DisplayRequestFrom(display ? std::optional<std::string_view>(*display)
                                               : std::nullopt,
                                       noColor ? std::optional<std::string_view>(*noColor)
                                               : std::nullopt);
  options.quiet = EnvValue("LUMORA_QUIET").value_or("") == "1";
  options.vteVersion = EnvValue("VTE_VERSION");
  options.insideMultiplexer =
      !EnvValue("TMUX").value_or("").empty() || !EnvValue("STY").value_or("").empty();
  options.altForm = EnvValue("LUMORA_ALT");
  options.charset = EnvValue("LUMORA_CHARSET");
  options.mouse = EnvValue("LUMORA_MOUSE").value_or("") != "0";
  const auto escDelay = EnvValue("ESCDELAY");
  options.escapeDelay = ChooseEscapeDelay(escDelay ? std::optional<std::string_view>(*escDelay)
                                                   : std::nullopt);
  return options;
}

struct TerminalConsole::Impl {
  TerminalOptions options;
  int ttyFd = -1;
  TERMINAL* terminfo = nullptr;
  int resizeRead = -1;
  int resizeWrite = -1;
  termios shellModes{};

  Palette palette;
  bool monochrome = false;
  std::optional<ScreenWriter> writer;
  // Taking the terminal (alternate screen, keypad transmit mode) and
  // showing and hiding the cursor.
  std::string enterSequence;
  std::string cursorOn;
  std::string cursorOff;
  std::string bellSequence;
  termios programModes{};

  CursorStyleControl cursorControl = CursorStyleControl::kNone;
  std::string cursorBlockSequence;
  std::string cursorUnderlineSequence;
  std::string cursorResetSequence;

  KeyDecoder decoder;
  AltSetup alt;
  std::string altOn;   // switches Alt to the ESC prefix; empty where the terminal has no switch
  std::string altOff;  // gives the terminal its own setting back
  ModeControls paste;  // bracketed paste on and off; empty where the terminal has none
  ModeControls mouse;  // mouse reports on and off; empty where the terminal has none
  // The terminal modes set beside the screen's own while the console holds
  // the terminal (the Alt switch, bracketed paste), and the way back.
  std::string ModesOn() const { return altOn + paste.on + mouse.on; }
  std::string ModesOff() const { return mouse.off + paste.off + altOff; }
  // A mouse event at the terminal's row and column as one at the screen's;
  // 0 when it is off the screen.
  int OnScreen(int code) const;
  bool altAnswerPending = false;  // asked about the switch, no answer read yet
  InputObserver observer;
  bool inputLost = false;
  bool ledsReadable = true;

  int cols = CellScreen::kCols;
  int rows = CellScreen::kRows;
  bool fullRepaint = true;
  std::uint64_t presentedGeneration = 0;
  // Where the screen is on the terminal.
  ScreenPlacement placement;
  std::optional<bool> shownVisible;
  std::optional<bool> shownBlock;
  bool released = false;
  bool handlersOut = false;  // after PrepareForExec

  // The dispositions from before the console, given back at the end, and
  // the restore the handlers perform.
  TerminalSignals signals;

  Impl(int fd, TerminalOptions opts);
  ~Impl();

  void SetUpModes();
  void SetUpColours();
  void SetUpWriter();
  void SetUpCursorControl();
  void SetUpKeys();
  void SetUpAlt();
  void TakeModeReport(const KeyDecoder::ModeReport& report);
  void AwaitAltAnswer();
  bool TakeResume();
  std::string LeaveSequence() const;
  void BuildRestoreSequence();
  void ArmRestore();
  void DisarmRestore();

  void WriteRaw(std::string_view bytes) const;
  bool TakeResize();
  // Empties the pipe the signal handlers wake the main loop through.
  void DrainWakePipe() const;
  // True when the size changed.
  bool QuerySize();
  void Present(const CellScreen& screen);
  std::string Notice() const;
  std::string CursorVisibility(bool visible);
  // Gives the terminal back as every way out does (the restore bytes, the
  // shell's modes), and takes it again.
  void GiveBack();
  void TakeAgain();
  // Ctrl-C or Ctrl-Break while the screen cannot be shown: the program
  // ends as an interrupt ends it, writing nothing.
  [[noreturn]] void EndInterrupted();
  bool ReadInput(SteadyTime now);
  void ResetCursorShape();
};

TerminalConsole::Impl::Impl(int fd, TerminalOptions opts)
    : options(std::move(opts)), decoder(options.escapeDelay) {
  if (!isatty(fd)) throw TerminalError("not a terminal");
  if (options.term.empty()) throw TerminalError("TERM is not set");
  if (!signals.Open()) throw TerminalError("a terminal console is already open");
  ttyFd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (ttyFd < 0) {
    signals.Close();
    throw TerminalError(std::string("cannot use the terminal: ") + std::strerror(errno));
  }
  tcgetattr(ttyFd, &shellModes);

  signals.SaveDispositions();
  int error = 0;
  if (setupterm(options.term.c_str(), ttyFd, &error) != OK) {
    close(ttyFd);
    signals.Close();
    throw TerminalError("unknown terminal type \"" + options.term + "\"");
  }
  terminfo = cur_term;
  // A terminal that cannot place its cursor cannot show a full screen.
  if (TerminfoString("cup") == nullptr || tigetflag("hc") > 0 || tigetflag("gn") > 0) {
    del_curterm(terminfo);
    close(ttyFd);
    signals.Close();
    throw TerminalError("the terminal \"" + options.term +
                        "\" cannot place its cursor; Lumora needs a screen terminal "
                        "(set TERM to the one in use, such as xterm-256color, vt100 or linux)");
  }
  signals.InstallStopHandler();

  SetUpColours();
  SetUpCursorControl();
  SetUpKeys();
  SetUpAlt();
  SetUpWriter();
  SetUpModes();
  QuerySize();

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    resizeRead = pipeFds[0];
    resizeWrite = pipeFds[1];
  }
  signals.InstallHandlers(resizeWrite);
  WriteRaw(enterSequence + ModesOn());
  if (alt.switchTerminal) {
    WriteRaw(AltQuerySequence());
    altAnswerPending = true;
  }
  ArmRestore();
}

TerminalConsole::Impl::~Impl() {
  if (!released) {
    AwaitAltAnswer();
    GiveBack();
  }
  DisarmRestore();
  del_curterm(terminfo);
  signals.RemoveHandlers();
  close(ttyFd);
  if (resizeRead >= 0) close(resizeRead);
  if (resizeWrite >= 0) close(resizeWrite);
  signals.Close();
}

void TerminalConsole::Impl::SetUpModes() {
  // Exactly the bytes typed: no CR/NL translation, no flow control, eight
  // bits, no signals from the keyboard; output as written.
  programModes = shellModes;
  programModes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF |
                                                 BRKINT | IGNBRK | INPCK);
  // A break (Ctrl-Break on a serial line or the Linux console) is marked
  // in the input, so that it is told apart from a NUL byte.
  programModes.c_iflag |= PARMRK;
  programModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  programModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  programModes.c_cflag |= CS8;
  programModes.c_cc[VMIN] = 1;
  programModes.c_cc[VTIME] = 0;
  tcsetattr(ttyFd, TCSANOW, &programModes);

  // The alternate screen, then keypad transmit mode so that the terminal
  // sends the key strings terminfo lists; the cursor hidden until the first
  // screen places it.
  enterSequence.clear();
  for (const char* cap : {"smcup", "smkx"}) {
    if (const char* s = TerminfoString(cap)) enterSequence += s;
  }
  if (const char* s = TerminfoString("cnorm")) cursorOn = s;
  if (const char* s = TerminfoString("civis")) cursorOff = s;
  const char* b = TerminfoString("bel");
  bellSequence = b ? b : "\a";
}

void TerminalConsole::Impl::SetUpColours() {
  const DisplayRequest request = options.display;
  const int colours = tigetnum("colors");
  const bool terminalColours = colours >= 8 && TerminfoString("setaf") != nullptr &&
                               TerminfoString("setab") != nullptr;
  monochrome = ChooseMonochrome(request, terminalColours);
  if (monochrome || !terminalColours) return;
  // Colours are set one by one (setaf, setab); pairs are not needed.
  palette = ChoosePalette(colours, 256);
}

void TerminalConsole::Impl::SetUpWriter() {
  TerminalControls controls;
  const std::string cup = TerminfoString("cup");
  controls.moveTo = [cup](int row, int col) {
    const char* s = tiparm(cup.c_str(), row, col);
    return std::string(s ? s : "");
  };
  auto withCount = [](const char* name) -> std::function<std::string(int)> {
    const char* cap = TerminfoString(name);
    if (cap == nullptr) return nullptr;
    const std::string format = cap;
    return [format](int n) {
      const char* s = tiparm(format.c_str(), n);
      return std::string(s ? s : "");
    };
  };
  controls.right = withCount("cuf");
  controls.erase = withCount("ech");
  if (!controls.erase) {
    if (const auto ech = EraseCharactersFallback(options.term)) {
      controls.erase = [format = *ech](int n) {
        const char* s = tiparm(format.c_str(), n);
        return std::string(s ? s : "");
      };
    }
  }
  controls.foreground = withCount("setaf");
  controls.background = withCount("setab");
  auto string = [](const char* name) {
    const char* s = TerminfoString(name);
    return std::string(s ? s : "");
  };
  controls.clear = string("clear");
  controls.clearToEnd = string("el");
  controls.normal = string("sgr0");
  controls.bold = string("bold");
  controls.blink = string("blink");
  controls.reverse = string("rev");
  controls.underline = string("smul");
  controls.save = string("sc");
  controls.restore = string("rc");
  controls.acsOn = string("smacs");
  controls.acsOff = string("rmacs");
  const std::string acsc = string("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto name = static_cast<unsigned char>(acsc[i]);
    if (name < controls.acs.size()) controls.acs[name] = acsc[i + 1];
  }
  controls.eraseInColour = ErasesInColour(options.term, tigetflag("bce") > 0);
  controls.scrollsAtLastCell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  std::optional<std::string_view> request;
  if (options.charset) request = *options.charset;
  const bool hasAcs = !controls.acsOn.empty() && !acsc.empty();
  const Charset charset = ChooseCharset(request, EnvironmentLocaleIsUtf8(), hasAcs);
  writer.emplace(std::move(controls), charset, monochrome ? Palette{} : palette);
}

void TerminalConsole::Impl::SetUpCursorControl() {
  const char* ss = TerminfoString("Ss");
  const char* se = TerminfoString("Se");
  std::optional<std::string_view> vte;
  if (options.vteVersion) vte = *options.vteVersion;
  cursorControl = ChooseCursorStyleControl(ss != nullptr, options.term, vte);
  if (cursorControl == CursorStyleControl::kTerminfo) {
    const char* block = tiparm(ss, DecscusrParameter(true));
    if (block) cursorBlockSequence = block;
    const char* underline = tiparm(ss, DecscusrParameter(false));
    if (underline) cursorUnderlineSequence = underline;
    // Where Ss is DECSCUSR, its parameter 0 gives the terminal's own shape
    // back (xterm's Se sets a steady block, whatever the user's shape was).
    const std::string_view form = ss;
    const bool decscusr = form.substr(0, 2) == "\x1b[" && form.size() >= 2 &&
                          form.substr(form.size() - 2) == " q";
    cursorResetSequence = decscusr || se == nullptr
                              ? CursorStyleResetSequence(CursorStyleControl::kDecscusr)
                              : std::string(se);
  } else {
    cursorBlockSequence = CursorStyleSequence(cursorControl, true);
    cursorUnderlineSequence = CursorStyleSequence(cursorControl, false);
    cursorResetSequence = CursorStyleResetSequence(cursorControl);
  }
}

void TerminalConsole::Impl::SetUpKeys() {
  // The terminal's own key strings replace the built-in meaning of the
  // same bytes (rxvt's ESC[23~ is Shift-F1 where xterm's is F11).
  for (const TerminfoKey& key : TerminfoKeys(options.term)) {
    if (const char* bytes = TerminfoString(key.capability.c_str())) {
      decoder.AddSequence(bytes, key.code);
    }
  }
  const cc_t erase = shellModes.c_cc[VERASE];
  if (erase != _POSIX_VDISABLE) decoder.SetEraseChar(static_cast<unsigned char>(erase));
  decoder.SetBreakMarks(true);  // see SetUpModes
}

void TerminalConsole::Impl::SetUpAlt() {
  std::optional<bool> consoleEscPrefix;
#ifdef __linux__
  int meta = 0;
  if (ioctl(ttyFd, KDGKBMETA, &meta) == 0) consoleEscPrefix = meta == K_ESCPREFIX;
#endif
  std::optional<std::string_view> chosen;
  if (options.altForm) chosen = *options.altForm;
  alt = ChooseAltSetup(options.term, options.insideMultiplexer, consoleEscPrefix, chosen);
  decoder.SetMetaForm(alt.form);
  decoder.SetModeReportHandler([this](const KeyDecoder::ModeReport& report) { TakeModeReport(report); });
  const bool xterm = ClaimsXtermControls(options.term, tigetflag("XT") > 0);
  if (!xterm) alt.switchTerminal = false;
  if (alt.switchTerminal) {
    altOn = AltSwitchOnSequence();
    altOff = AltSwitchOffSequence();
  }
  const char* be = TerminfoString("BE");
  const char* bd = TerminfoString("BD");
  paste = BracketedPasteControls(options.term, xterm, be ? std::optional<std::string_view>(be) : std::nullopt,
                                 bd ? std::optional<std::string_view>(bd) : std::nullopt);
  std::optional<std::string_view> mouseOn;
  std::optional<std::string_view> mouseOff;
  std::string xmOn;
  std::string xmOff;
  if (const char* xm = TerminfoString("XM")) {
    const char* a = tiparm(xm, 1);
    if (a) xmOn = a;
    const char* b = tiparm(xm, 0);
    if (b) xmOff = b;
    mouseOn = xmOn;
    mouseOff = xmOff;
  }
  mouse = MouseControls(xterm, mouseOn, mouseOff, options.mouse);
}

// The terminal's answer to the question whether Alt now sends the ESC
// prefix: a terminal that kept the high-bit form has its Alt keys read so.
void TerminalConsole::Impl::TakeModeReport(const KeyDecoder::ModeReport& report) {
  // Only an answer to the question this console asked counts.
  if (report.mode != kMetaSendsEscapeMode || !alt.switchTerminal) return;
  altAnswerPending = false;
  if (alt.chosenBySysop) return;
  alt.form = AltFormAfterReport(alt.form, report.value);
  decoder.SetMetaForm(alt.form);
}

// The answer to the question about the Alt switch comes back as input. A
// program that gives the terminal away soon after it started (an early
// error, a child program) waits a moment for it, so that it is not left for
// the shell or the child to read as typed text. Only once, and briefly: a
// terminal that does not answer costs that moment once.
void TerminalConsole::Impl::AwaitAltAnswer() {
  constexpr auto kWait = std::chrono::milliseconds(100);
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (altAnswerPending) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    pollfd fd{ttyFd, POLLIN, 0};
    const int ready = poll(&fd, 1, PollTimeout(now, deadline));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t n = read(ttyFd, buffer, sizeof buffer);
    if (n <= 0) break;
    decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now);
  }
  altAnswerPending = false;
}

// What gives the terminal back: the attributes, the cursor's shape and
// visibility, keypad mode, the console's own modes, the shell's screen.
std::string TerminalConsole::Impl::LeaveSequence() const {
  std::string bytes;
  if (const char* s = TerminfoString("sgr0")) bytes += s;
  if (shownBlock) bytes += cursorResetSequence;
  if (const char* s = TerminfoString("cnorm")) bytes += s;
  if (const char* s = TerminfoString("rmkx")) bytes += s;
  bytes += ModesOff();
  if (const char* s = TerminfoString("rmcup")) {
    bytes += s;
  } else if (const char* cup = TerminfoString("cup")) {
    // No alternate screen: leave the cursor on the bottom line.
    if (const char* move = tiparm(cup, rows - 1, 0)) bytes += move;
    bytes += "\r\n";
  }
  return bytes;
}

void TerminalConsole::Impl::BuildRestoreSequence() {
  // CAN first: it ends any control sequence the signal cut short. The
  // cursor's shape is reset whatever it is now.
  std::string bytes = "\x18" + cursorResetSequence + LeaveSequence();
  signals.SetRestoreBytes(bytes);
}

void TerminalConsole::Impl::ArmRestore() {
  BuildRestoreSequence();
  signals.Arm(ttyFd, shellModes);
}

void TerminalConsole::Impl::DisarmRestore() { signals.Disarm(); }

void TerminalConsole::Impl::WriteRaw(std::string_view bytes) const {
  (void)WriteFully(ttyFd, bytes.data(), bytes.size());
}

bool TerminalConsole::Impl::QuerySize() {
  const int oldCols = cols;
  const int oldRows = rows;
  winsize size{};
  if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  } else {
    cols = std::max(tigetnum("cols"), 1);
    rows = std::max(tigetnum("lines"), 1);
  }
  // A resize to the same size changes nothing on the terminal.
  const bool changed = cols != oldCols || rows != oldRows;
  if (changed) fullRepaint = true;
  return changed;
}

void TerminalConsole::Impl::DrainWakePipe() const {
  char buffer[64];
  while (resizeRead >= 0 && read(resizeRead, buffer, sizeof buffer) > 0) {
  }
}

// True when the terminal was resized since the last look.
bool TerminalConsole::Impl::TakeResize() {
  if (!TerminalSignals::TakeResize()) return false;
  QuerySize();
  if (signals.Armed()) BuildRestoreSequence();
  return true;
}

std::string TerminalConsole::Impl::Notice() const {
  std::string bytes;
  if (const char* s = TerminfoString("sgr0")) bytes += s;
  if (const char* s = TerminfoString("clear")) bytes += s;
  for (const SizeNotice& line : SizeNoticeFor(cols, rows)) {
    if (const char* move = tiparm(TerminfoString("cup"), line.row, line.col)) bytes += move;
    bytes += line.text;
  }
  return bytes;
}

std::string TerminalConsole::Impl::CursorVisibility(bool visible) {
  if (shownVisible == visible) return {};
  shownVisible = visible;
  return visible ? cursorOn : cursorOff;
}

void TerminalConsole::Impl::GiveBack() {
  ResetCursorShape();
  WriteRaw(LeaveSequence());
  tcsetattr(ttyFd, TCSANOW, &shellModes);
}

void TerminalConsole::Impl::TakeAgain() {
  tcsetattr(ttyFd, TCSANOW, &programModes);
  WriteRaw(enterSequence + ModesOn());
  shownVisible.reset();
  shownBlock.reset();
  fullRepaint = true;
}

void TerminalConsole::Impl::EndInterrupted() {
  GiveBack();
  DisarmRestore();
  signals.RemoveHandlers();
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

void TerminalConsole::Impl::ResetCursorShape() {
  if (shownBlock) WriteRaw(cursorResetSequence);
  shownBlock.reset();
}

// After a stop and continue (see OnStopSignal): the terminal was given back,
// so it is taken again as after a child program.
bool TerminalConsole::Impl::TakeResume() {
  if (!TerminalSignals::TakeResume()) return false;
  decoder.Clear();
  TakeAgain();
  ArmRestore();
  return true;
}

void TerminalConsole::Impl::Present(const CellScreen& screen) {
  if (released) return;
  // The wake pipe is emptied before the flags are looked at: a signal that
  // comes after this leaves a byte behind, so the main loop presents again
  // and takes what it set. (Emptied after, a stop landing between the look
  // at the resume flag and the drain would leave the terminal given back,
  // in the shell's line mode, with nothing left to wake the loop.)
  DrainWakePipe();
  TakeResume();
  TakeResize();
  if (!fullRepaint && screen.Generation() == presentedGeneration) return;
  const bool fits = TerminalFitsScreen(cols, rows);
  placement = PlaceScreen(screen, cols, rows, placement.leftOut);
  std::string bytes;
  if (!fits) {
    if (fullRepaint) {
      bytes = CursorVisibility(false) + Notice();
      writer->Forget();
    }
  } else {
    const CursorState cursor = screen.Cursor();
    const bool visible = cursor.visible && CellScreen::InRange(cursor.row, cursor.col) &&
                         placement.TerminalRow(cursor.row) >= 0;
    // Hidden while it is drawn, so it never shows on its way.
    if (!visible) bytes += CursorVisibility(false);
    bytes += writer->Frame(screen, placement, cols, rows, visible, fullRepaint);
    if (visible) bytes += CursorVisibility(true);
  }
  presentedGeneration = screen.Generation();
  fullRepaint = false;
  // The cursor shape follows the update, so it lands on the finished screen.
  if (fits && shownVisible == true) {
    const bool block = screen.Cursor().IsBlock();
    if (shownBlock != block) {
      bytes += block ? cursorBlockSequence : cursorUnderlineSequence;
      shownBlock = block;
    }
  }
  WriteRaw(bytes);
}

int TerminalConsole::Impl::OnScreen(int code) const {
  const int terminalRow = key::MouseRow(code) - 1;
  const int col = key::MouseCol(code) - placement.left;
  if (col < 1 || col > CellScreen::kCols) return 0;
  for (int row = 1; row <= CellScreen::kRows; ++row) {
    if (placement.TerminalRow(row) == terminalRow) return key::Mouse(key::MouseEventOf(code), row, col);
  }
  return 0;
}

// Reads what the terminal has sent; false when nothing came.
bool TerminalConsole::Impl::ReadInput(SteadyTime now) {
  char buffer[4096];
  const ssize_t n = read(ttyFd, buffer, sizeof buffer);
  if (n > 0) {
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (observer) observer(bytes);
    decoder.Feed(bytes, now);
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // The terminal has gone (end of input, or an error such as EIO after a
  // hangup): end as a hangup would. Where SIGHUP is ignored, keys simply
  // stop coming.
  inputLost = true;
  raise(SIGHUP);
  return false;
}

namespace {

// The controlling terminal: standard input and output when both are it,
// else /dev/tty, opened for as long as the console takes to duplicate it.
struct ControllingTerminal {
  int fd = -1;
  bool owned = false;
  ControllingTerminal() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      fd = STDIN_FILENO;
      return;
    }
    fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw TerminalError("not a terminal");
    owned = true;
  }
  ~ControllingTerminal() {
    if (owned) close(fd);
  }
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;
};

}  // namespace

TerminalConsole::TerminalConsole(TerminalOptions options) {
  const ControllingTerminal tty;
  impl_ = std::make_unique<Impl>(tty.fd, std::move(options));
}

TerminalConsole::TerminalConsole(int ttyFd, TerminalOptions options)
    : impl_(std::make_unique<Impl>(ttyFd, std::move(options))) {}

TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::Present() { impl_->Present(screen_); }

int TerminalConsole::ReadKey(SteadyTime deadline) {
  Impl& impl = *impl_;
  Present();
  // A decoded key as the program gets it: a mouse event at its screen
  // position (none off the screen); while the terminal is too small to
  // show the screen, nothing (the sysop cannot see what a key would do),
  // but Ctrl-C and Ctrl-Break end the program.
  const auto take = [&impl](int code) {
    if (key::IsMouse(code)) code = impl.OnScreen(code);
    if (code != 0 && !TerminalFitsScreen(impl.cols, impl.rows)) {
      if (code == key::kCtrlC || code == key::kCtrlBreak) impl.EndInterrupted();
      return 0;
    }
    return code;
  };
  for (;;) {
    const SteadyTime now = clock_.Now();
    if (const int decoded = impl.decoder.Next(now); decoded != 0) {
      if (const int code = take(decoded); code != 0) return code;
      continue;
    }
    const bool due = now >= deadline;
    if (impl.released || impl.inputLost) {
      if (!due) clock_.SleepUntil(deadline);
      return 0;
    }
    // Wake for the deadline, or earlier when a lone Esc must be resolved.
    SteadyTime wake = deadline;
    if (const auto pending = impl.decoder.Deadline(); pending && *pending > now && *pending < wake) {
      wake = *pending;
    }
    pollfd fds[2] = {{impl.ttyFd, POLLIN, 0}, {impl.resizeRead, POLLIN, 0}};
    const int ready = poll(fds, impl.resizeRead >= 0 ? 2 : 1, due ? 0 : PollTimeout(now, wake));
    if (ready < 0 && errno != EINTR) {
      // Waiting failed: still take the time a wait would have taken, so a
      // polling loop cannot spin on a lasting error.
      if (deadline > clock_.Now()) clock_.SleepUntil(deadline);
      return 0;
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      TerminalSignals::NoteResize();  // so the pipe is drained even if the flag was taken
      Present();
    }
    bool gotInput = false;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      gotInput = impl.ReadInput(clock_.Now());
    }
    if (!gotInput && (due || (ready == 0 && clock_.Now() >= deadline))) {
      return take(impl.decoder.Next(clock_.Now()));
    }
  }
}

LockStates TerminalConsole::Locks() {
  LockStates locks;
#ifdef __linux__
  Impl& impl = *impl_;
  if (!impl.ledsReadable) return locks;
  // The keyboard's lock flags first (what the lights show unless someone
  // set them apart), then the lights themselves.
  char flags = 0;
  if (ioctl(impl.ttyFd, KDGKBLED, &flags) == 0 || ioctl(impl.ttyFd, KDGETLED, &flags) == 0) {
    locks.capsLock = (flags & LED_CAP) != 0;
    locks.numLock = (flags & LED_NUM) != 0;
  } else {
    impl.ledsReadable = false;
  }
#endif
  return locks;
}

bool TerminalConsole::Monochrome() { return impl_->monochrome; }

void TerminalConsole::Tone(int /*number*/) {
  if (impl_->options.quiet || impl_->released) return;
  impl_->WriteRaw(impl_->bellSequence);
}

void TerminalConsole::ReleaseTerminal() {
  Impl& impl = *impl_;
  if (impl.released) return;
  impl.AwaitAltAnswer();
  impl.GiveBack();
  impl.DisarmRestore();
  impl.signals.IgnoreKeyboardSignals();
  impl.released = true;
}

void TerminalConsole::ReclaimTerminal() {
  Impl& impl = *impl_;
  if (!impl.released) return;
  impl.signals.RestoreKeyboardSignals();
  if (impl.handlersOut) {
    impl.signals.InstallHandlers(impl.resizeWrite);
    impl.handlersOut = false;
  }
  impl.released = false;
  impl.decoder.Clear();
  impl.QuerySize();
  impl.TakeAgain();
  impl.ArmRestore();
  impl.Present(screen_);
}

void TerminalConsole::PrepareForExec() {
  Impl& impl = *impl_;
  ReleaseTerminal();
  impl.signals.RestoreDispositions();
  impl.signals.ForgetKeyboardSignals();
  impl.handlersOut = true;
}

void TerminalConsole::SetInputObserver(InputObserver observer) {
  impl_->observer = std::move(observer);
}

int TerminalConsole::TerminalColumns() const { return impl_->cols; }
int TerminalConsole::TerminalRows() const { return impl_->rows; }
const std::string& TerminalConsole::TerminalType() const { return impl_->options.term; }
ColourDepth TerminalConsole::Colours() const { return impl_->palette.depth; }
AltForm TerminalConsole::AltKeyForm() const { return impl_->alt.form; }

}  // namespace lumora
