#pragma once
// Turns the bytes a terminal sends into DOS key codes (see platform/keys.h).
//
// The decoder does no input itself: the terminal layer feeds it what it read
// and the time it read it, and asks for keys. A sequence that is still open
// (a lone ESC, half of a cursor key) waits for the escape delay; Deadline()
// says when it will be resolved, so the caller can poll() until then.

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  // How long an open sequence waits for its next byte (the decoder's own
  // default; the terminal console chooses its own, see ChooseEscapeDelay).
  static constexpr std::chrono::milliseconds kEscapeDelay{50};
  // After a lone ESC was taken as the Esc key, how long the rest of a key's
  // sequence ("[B", "OA") arriving late is still known for what it is and
  // dropped, instead of being read as typed characters.
  static constexpr std::chrono::milliseconds kLateTailWindow{1500};
  // The longest key string AddSequence accepts.
  static constexpr std::size_t kMaxSequence = 32;
  // Keys decoded but not yet taken; further keys are dropped, like a full
  // keyboard buffer. The terminal layer reads again only when this is empty.
  static constexpr std::size_t kMaxQueuedKeys = 4096;
  // Bytes held back while a sequence is open at most; a control sequence
  // longer than this is no key and is skipped up to its final byte.
  static constexpr std::size_t kMaxPending = 64;

  KeyDecoder();
  explicit KeyDecoder(std::chrono::milliseconds escape_delay);

  // Adds bytes read from the terminal at `now`. An open sequence whose
  // delay ran out before `now` is resolved first, so a late byte never joins it.
  void Feed(std::string_view bytes, TimePoint now);

  // The next key, or 0 when none is complete at `now`.
  int Next(TimePoint now);

  // When the open sequence must be resolved; empty when nothing is open.
  std::optional<TimePoint> Deadline() const;

  // Maps a key string (from terminfo) to `code`, replacing the built-in
  // meaning of the same bytes. The string must start with ESC or another
  // control byte, be 2..kMaxSequence bytes long when it starts with ESC, and
  // `code` must not be 0. Returns false (and changes nothing) otherwise.
  bool AddSequence(std::string bytes, int code);

  // The terminal's erase character (termios VERASE) also reads as Backspace,
  // besides 0x7F and 0x08. Only control bytes are taken.
  void SetEraseChar(unsigned char erase);

  // How the terminal sends Alt (Meta) with a letter. ESC before the key is
  // Alt with it in every form.
  enum class MetaForm {
    // Only the ESC prefix; every character from U+0080 up is typed text
    // (the default).
    kEscPrefix,
    // The character with its high bit set, sent as UTF-8 (xterm's
    // eightBitInput, and tmux or screen passing it on): U+00C1-U+00DA and
    // U+00E1-U+00FA are Alt with the letter below them (Alt-c arrives as
    // "\xc3\xa3", U+00E3), every other character is typed text.
    kHighBitUtf8,
    // The byte with its high bit set (the Linux console's Meta-bit mode): a
    // byte 0x80|letter that is no part of a UTF-8 character is Alt with that
    // letter, other such bytes are dropped; whole UTF-8 characters are typed
    // text.
    kHighBitByte,
  };
  void SetMetaForm(MetaForm form);
  MetaForm GetMetaForm() const { return meta_form_; }

  // A terminal's answer to a DEC private mode question (DECRPM,
  // ESC [ ? mode ; value $ y). It is no key: it goes to the handler as soon
  // as it is complete, so that a handler changing the meta form changes it
  // for the bytes after the answer.
  struct ModeReport {
    int mode;
    int value;  // 0 unknown mode, 1 set, 2 reset, 3 always set, 4 always reset
  };
  using ModeReportHandler = std::function<void(const ModeReport&)>;
  void SetModeReportHandler(ModeReportHandler handler);

  // Bracketed paste: what comes between ESC[200~ and ESC[201~ is pasted
  // text, taken as key::Pasted characters (control codes and characters
  // CP437 cannot hold are dropped). A paste whose end never comes ends
  // when nothing arrived for kPasteIdle.
  static constexpr std::chrono::milliseconds kPasteIdle{2000};
  bool InPaste() const { return in_paste_; }

  // Where the line marks a break condition (termios PARMRK without
  // IGNBRK/BRKINT): "\xff\0\0" is a break (Ctrl-Break, key::kCtrlBreak),
  // "\xff\xff" a 0xFF byte, "\xff\0" before another byte that byte with a
  // parity or framing error (dropped).
  void SetBreakMarks(bool on) { break_marks_ = on; }

  // xterm's SGR mouse reports (ESC [ < b ; x ; y M) are taken as
  // key::Mouse events at the terminal's row and column: a press of the left
  // button and the wheel; every other report (a release, other buttons,
  // motion) is no key.

  // Forgets every open sequence and every key not yet taken.
  void Clear();

  // Bytes held back for an open sequence; never more than kMaxPending.
  std::size_t PendingBytes() const { return pending_.size(); }

 private:
  struct Step {
    bool complete;       // false: the bytes so far may still become a key
    std::size_t length;  // bytes taken when complete
    int code;            // key code, 0 for bytes that are no key
    bool skip_rest = false;  // an over-long control sequence: skip to its final byte
  };
  struct TableMatch {
    std::size_t length = 0;  // longest key string that starts the bytes
    int code = 0;
    bool extendable = false;  // the bytes are the start of a longer key string
  };
  struct Sequence {
    std::string bytes;
    int code;
  };

  void ResolveExpired(TimePoint now);
  Step DecodeLateTail(std::string_view bytes, bool delay_over) const;
  Step DecodeMark(std::string_view bytes, bool delay_over) const;
  Step DecodePasted(std::string_view bytes, bool delay_over);
  void Decode(bool delay_over);
  Step DecodeFront(std::string_view bytes, bool delay_over) const;
  Step DecodeEscape(std::string_view bytes, bool delay_over, bool allow_esc_prefix) const;
  int DecodeControlSequence(std::string_view sequence) const;
  TableMatch MatchTable(std::string_view bytes) const;
  int Lookup(std::string_view bytes) const;
  void Push(int code);
  std::size_t TakeModeReport(std::string_view bytes);
  std::size_t TakeMouseReport(std::string_view bytes);

  std::chrono::milliseconds escape_delay_;
  std::vector<Sequence> sequences_;
  std::array<bool, 256> starts_sequence_{};
  unsigned char erase_ = 0x7F;
  MetaForm meta_form_ = MetaForm::kEscPrefix;
  ModeReportHandler mode_report_handler_;
  bool break_marks_ = false;
  bool in_paste_ = false;

  std::string pending_;
  bool skipping_sequence_ = false;  // inside an over-long control sequence
  TimePoint last_input_{};
  // A lone ESC was just taken as Esc at the delay, at this time: the bytes
  // that follow may be the rest of its sequence (see kLateTailWindow).
  std::optional<TimePoint> lone_escape_at_;
  std::deque<int> keys_;
};

// A DOS key with xterm's modifier parameter (1 + 1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta): DOS has one code per key and modifier, so Ctrl wins over Alt and
// Alt over Shift; Shift with a cursor key is the key itself. `code` may be
// a plain key or a shifted function key (Shift-F3 with Ctrl is Ctrl-F3). A
// key without a modified form stays as it is; 0 for a parameter that is no
// modifier.
int KeyWithModifier(int code, int modifier);

}  // namespace lumora
