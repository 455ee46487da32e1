// keytest: shows, for each key pressed, the bytes the terminal sent, the
// DOS key code and name they decode to, and the Caps Lock, Num Lock and
// Insert states, so a sysop can check that a terminal delivers every key
// the programs use. Esc twice in a row leaves. With --log FILE each key is
// also written to FILE as a line of its own, for scripts and tests.
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/version.h"
#include "common/services.h"
#include "common/text.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/key_names.h"
#include "platform/keys.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"

namespace lumora {
namespace {

constexpr int kTitleRow = 1;
constexpr int kStatusRow = 3;
constexpr int kFrameTop = 4;
constexpr int kHeaderRow = 5;
constexpr int kFirstLine = 6;
constexpr int kFrameBottom = 24;
constexpr int kLastLine = kFrameBottom - 1;
constexpr int kFooterRow = 25;
constexpr int kLineWidth = 76;  // columns 3-78 inside the frame
// Counts both ends: rows 6 to 23 give 18 lines. AddLine trims the history to this number, so
// moving the frame changes how many keys stay visible.
constexpr int kHistoryLines = kLastLine - kFirstLine + 1;

constexpr std::uint8_t kTitleColour = 0x1F;
constexpr std::uint8_t kTextColour = 0x07;
constexpr std::uint8_t kFrameColour = 0x03;
constexpr std::uint8_t kHeaderColour = 0x0E;
constexpr std::uint8_t kNewestColour = 0x0F;
constexpr std::uint8_t kFooterColour = 0x70;

// Text already at or over the width comes back whole, so a large number pushes the columns after
// it to the right rather than losing digits. "7" at width 5 becomes four blanks and "7".
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Bytes become two digits each with a blank between, so n bytes take 3n-1 columns. At width 20,
// seven bytes just fit; eight need 23 and are cut to 17 characters plus "...". The width must be
// at least 3, because the subtraction is unsigned.
std::string Hex(std::string_view bytes, std::size_t width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // Plain char may be signed; without this cast a byte above 0x7F would give a negative index
    // into the digits.
    const auto byte = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  if (out.size() > width) out = out.substr(0, width - 3) + "...";
  return out;
}

const char* ColourName(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::k16:
      return "16 colours";
    case ColourDepth::k8:
      return "8 colours, bright as bold";
    case ColourDepth::kNone:
      break;
  }
  return "no colours";
}

// The bytes without the terminal's answers about its modes (ESC [ ? n ; n
// $ y, the answer about the Alt switch): they are no part of a key.
std::string WithoutModeReports(const std::string& bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.compare(i, 3, "\x1b[?") == 0) {
      std::size_t j = i + 3;
      auto digits = [&] {
        const std::size_t start = j;
        while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
        return j > start;
      };
      // The order of the tests matters: each digits() call moves j past a number, and the comma
      // expression steps over the semicolon in between. For ESC [ ? 9 ; 1 $ y, j goes 3, 4, 5, 6
      // and i lands on 8. When a test fails, i has not moved, so the ESC is copied like any other
      // byte and an incomplete report is kept.
      if (digits() && j < bytes.size() && bytes[j] == ';' && (++j, digits()) &&
          bytes.compare(j, 2, "$y") == 0) {
        i = j + 2;
        continue;
      }
    }
    out += bytes[i++];
  }
  return out;
}

const char* AltFormName(AltForm form) {
  switch (form) {
    case AltForm::kHighBitUtf8:
      return "8-bit (UTF-8)";
    case AltForm::kHighBitByte:
      return "8-bit";
    case AltForm::kEscPrefix:
      break;
  }
  return "Esc prefix";
}

// Pairs raw input with decoded keys. The console's observer collects bytes in unclaimed_ while Run
// polls for a key; once one is decoded, AddLine takes everything collected so far as that key's
// bytes and empties the buffer for the next one.
class KeyTester {
 public:
  KeyTester(TerminalConsole& console, Dos& dos, std::ostream* log)
      : console_(console), dos_(dos), log_(log) {
    // Appends rather than assigns, since the bytes of one key may arrive in more than one piece.
    console_.SetInputObserver([this](std::string_view bytes) { unclaimed_ += bytes; });
    if (log_) {
      *log_ << "keytest TERM " << console_.TerminalType() << "\n";
      // Flushed here and after each key, so a script following the log sees a line while the
      // tester is still running.
      log_->flush();
    }
  }

  void Run() {
    DrawFrame();
    // Every input is shown: pasted text and the mouse too.
    const AcceptInput paste(dos_, AcceptInput::kPaste);
    const AcceptInput mouse(dos_, AcceptInput::kMouse);
    bool lastWasEscape = false;
    for (;;) {
      // Redrawn on passes without a key as well, which keeps the clock and the lock states current
      // while nobody types.
      DrawStatus(lastWasEscape);
      const int code = dos_.ReadKeyNoWait();
      // Has to come before lastWasEscape is updated: an empty poll between two Esc presses would
      // otherwise reset it, and the pair would not be recognised.
      if (code == key::kNone) continue;
      // Returns before AddLine, so the closing Esc is neither shown nor logged. Esc, A, Esc, Esc
      // leaves on the fourth key.
      if (code == key::kEscape && lastWasEscape) return;
      lastWasEscape = code == key::kEscape;
      AddLine(code);
    }
  }

 private:
  void DrawFrame() {
    dos_.ClearBox(1, 1, 25, 80, kTextColour);
    dos_.ClearBox(kTitleRow, 1, kTitleRow, 80, kTitleColour);
    dos_.PrintAt(" Lumora Key Tester", kTitleRow, 1, kTitleColour);
    std::string terminal = "TERM " + console_.TerminalType() + ", " +
                           (console_.Monochrome() ? "monochrome" : ColourName(console_.Colours())) +
                           " ";
    // Cuts from the left, so a very long TERM loses its beginning while the colour description
    // survives. With 58 characters the text starts at column 23, clear of the 18-column title.
    if (terminal.size() > 58) terminal = terminal.substr(terminal.size() - 58);
    dos_.PrintAt(terminal, kTitleRow, 81 - static_cast<int>(terminal.size()), kTitleColour);
    dos_.DrawBox(kFrameTop, 1, kFrameBottom, 80, 1, kFrameColour);
    // The headings stand at the offsets AddLine builds its lines with: code at 8, name at 14,
    // flags at 38, bytes at 43. Change both together.
    dos_.PrintAt(Padded("    #   Code  Name                    CNI  Bytes (hex)", kLineWidth), kHeaderRow,
                 3, kHeaderColour);
  }

  void DrawStatus(bool lastWasEscape) {
    const LockStates locks = console_.Locks();
    const bool insert = dos_.InsertToggle();
    // "on " carries a blank to match "off", so the fields keep their places and no letter of the
    // longer word remains on screen.
    const std::string status = std::string(" Caps Lock: ") + (locks.capsLock ? "on " : "off") +
                               "   Num Lock: " + (locks.numLock ? "on " : "off") +
                               "   Insert: " + (insert ? "on " : "off") + "   Alt: " +
                               Padded(AltFormName(console_.AltKeyForm()), 13);
    dos_.PrintAt(status, kStatusRow, 1, kTextColour);
    const std::tm now = dos_.TimeOfDay();
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    dos_.PrintAt(clock, kStatusRow, 72, kTextColour);
    const char* footer = lastWasEscape
                             ? " Press Esc again to leave, any other key to go on."
                             : " Press keys to see what the terminal sends.  Esc twice in a row leaves.";
    dos_.PrintAt(Padded(footer, 80), kFooterRow, 1, kFooterColour);
    // The cursor shows the Insert toggle: a block while inserting.
    dos_.Locate(kStatusRow, static_cast<int>(status.size()) + 2);
    // The two numbers are the first and last scan line of the cursor: 0-7 fills the cell, 6-7
    // leaves an underline.
    dos_.SetCursorShape(insert ? 0 : 6, 7);
    dos_.ShowCursor(true);
  }

  void AddLine(int code) {
    const LockStates locks = console_.Locks();
    std::string flags;
    flags += locks.capsLock ? 'C' : '.';
    flags += locks.numLock ? 'N' : '.';
    flags += dos_.InsertToggle() ? 'I' : '.';
    // The bytes read since the previous key; a key decoded from the same
    // read as the one before it has none of its own to show.
    unclaimed_ = WithoutModeReports(unclaimed_);
    const std::string bytes = unclaimed_.empty() ? "(same read)" : Hex(unclaimed_, 34);
    // The log gets a wider limit for the bytes than the screen, and "-" where the screen says
    // "(same read)". It is written before count_ goes up, hence the + 1 that makes both show the
    // same number.
    if (log_) {
      *log_ << count_ + 1 << '\t' << code << '\t' << KeyName(code) << '\t'
            << (unclaimed_.empty() ? "-" : Hex(unclaimed_, 200)) << '\t'
            << AltFormName(console_.AltKeyForm()) << "\n";
      log_->flush();
    }
    // Only now, after the screen text and the log have both used the bytes; left uncleared, they
    // would be shown again with the next key.
    unclaimed_.clear();
    ++count_;
    // The name is converted to CP437 for the screen only; the log line above has it unconverted.
    const std::string line = RightAligned(std::to_string(count_), 5) + ".  " +
                             RightAligned(std::to_string(code), 4) + "  " +
                             Padded(Utf8ToCp437(KeyName(code)), 23) + " " + flags + "  " + bytes;
    history_.push_back(Padded(line, kLineWidth));
    if (static_cast<int>(history_.size()) > kHistoryLines) history_.pop_front();
    // Rewrites all rows, because a dropped line shifts the others up and the highlight moves.
    // After 3 keys, row 8 is the bright one; after 20, row 6 holds key 3 and row 23 key 20.
    for (int i = 0; i < kHistoryLines; ++i) {
      const bool present = i < static_cast<int>(history_.size());
      const bool newest = i + 1 == static_cast<int>(history_.size());
      dos_.PrintAt(present ? history_[i] : std::string(kLineWidth, ' '), kFirstLine + i, 3,
                   newest ? kNewestColour : kTextColour);
    }
  }

  TerminalConsole& console_;
  Dos& dos_;
  std::ostream* log_;
  std::string unclaimed_;
  std::deque<std::string> history_;
  // Keys since the start, not lines on screen: it goes on rising after history_ is full.
  int count_ = 0;
};

constexpr const char* kUsage =
    "Usage: keytest [--log FILE] | --help | --version\n"
    "Shows, for each key pressed, the bytes the terminal sent, the DOS key code\n"
    "and name they decode to, the Caps Lock, Num Lock and Insert states, and\n"
    "how Alt with a letter is read. Press Esc twice in a row to leave.\n"
    "  --log FILE  also write each key to FILE: number, code, name, bytes (hex)\n"
    "              and Alt form, separated by tabs, one key a line\n";

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  const lumora::ProgramInfo info{"keytest", "Lumora Key Tester", lumora::kVersion, lumora::kUsage};
  if (const auto code = lumora::HandleInfoOptions(argc, argv, info, std::cout)) return *code;
  std::ofstream log;
  // The log is opened before the console exists, so a bad path is reported on an untouched
  // terminal.
  if (argc == 3 && std::string_view(argv[1]) == "--log") {
    log.open(argv[2], std::ios::out | std::ios::trunc);
    if (!log) {
      std::cerr << "keytest: cannot write \"" << argv[2] << "\"\n";
      return 1;
    }
  } else if (argc > 1) {
    std::cerr << "keytest: unknown argument \"" << argv[1] << "\"\n" << lumora::kUsage;
    return 2;
  }
  try {
    // Locals are destroyed in reverse order, so dos goes before the console and drives it was
    // built from. An exception also unwinds them before the handler prints its message.
    lumora::TerminalConsole console;
    lumora::Drives drives;
    lumora::Dos dos(console, drives);
    lumora::KeyTester(console, dos, log.is_open() ? &log : nullptr).Run();
  } catch (const lumora::TerminalError& error) {
    std::cerr << "keytest: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
