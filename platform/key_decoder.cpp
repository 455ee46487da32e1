#include "platform/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

using namespace key;

constexpr unsigned char kEsc = 0x1B;
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

struct BuiltInSequence {
  std::string_view bytes;
  int code;
};

// Every terminal's form of every key, folded into the DOS code. Keys with a
// modifier parameter (xterm's ESC[1;5D, ESC[5;5~, ESC O5P) and rxvt's ESC[n^,
// ESC[n$, ESC[n@ are derived from the plain form listed here, so they are
// only listed where a terminal sends a form of its own.
constexpr BuiltInSequence kBuiltInSequences[] = {
    {"\x1b[A", kUp},          // xterm, VTE, tmux, screen, rxvt, Linux console: cursor mode
    {"\x1b[B", kDown},        // (same)
    {"\x1b[C", kRight},       // (same)
    {"\x1b[D", kLeft},        // (same)
    {"\x1bOA", kUp},          // xterm, VTE, tmux, screen, rxvt: application cursor mode
    {"\x1bOB", kDown},        // (same)
    {"\x1bOC", kRight},       // (same)
    {"\x1bOD", kLeft},        // (same)
    {"\x1b[a", kUp},          // rxvt: Shift-Up (Shift with a cursor key is the plain key, as on DOS)
    {"\x1b[b", kDown},        // rxvt: Shift-Down
    {"\x1b[c", kRight},       // rxvt: Shift-Right
    {"\x1b[d", kLeft},        // rxvt: Shift-Left
    {"\x1bOa", kCtrlUp},      // rxvt: Ctrl-Up
    {"\x1bOb", kCtrlDown},    // rxvt: Ctrl-Down
    {"\x1bOc", kCtrlRight},   // rxvt: Ctrl-Right
    {"\x1bOd", kCtrlLeft},    // rxvt: Ctrl-Left
    {"\x1b[H", kHome},        // xterm, VTE: cursor mode
    {"\x1b[F", kEnd},         // xterm, VTE: cursor mode
    {"\x1bOH", kHome},        // xterm, VTE: application cursor mode
    {"\x1bOF", kEnd},         // xterm, VTE: application cursor mode
    {"\x1b[1~", kHome},       // tmux, screen, Linux console, PuTTY, xterm VT220 keyboard
    {"\x1b[4~", kEnd},        // tmux, screen, Linux console, PuTTY, xterm VT220 keyboard
    {"\x1b[7~", kHome},       // rxvt
    {"\x1b[8~", kEnd},        // rxvt
    {"\x1b[2~", kIns},        // every terminal: the VT220 editing keypad
    {"\x1b[3~", kDel},        // (same)
    {"\x1b[5~", kPgUp},       // (same)
    {"\x1b[6~", kPgDn},       // (same)
    {"\x1b[2^", kCtrlIns},    // rxvt: Ctrl-Ins
    {"\x1b[3^", kCtrlDel},    // rxvt: Ctrl-Del
    {"\x1b[5^", kCtrlPgUp},   // rxvt: Ctrl-PgUp
    {"\x1b[6^", kCtrlPgDn},   // rxvt: Ctrl-PgDn
    {"\x1b[7^", kCtrlHome},   // rxvt: Ctrl-Home
    {"\x1b[8^", kCtrlEnd},    // rxvt: Ctrl-End
    {"\x1bOP", kF1},          // xterm, VTE, tmux, screen: VT100 PF1-PF4
    {"\x1bOQ", kF2},          // (same)
    {"\x1bOR", kF3},          // (same)
    {"\x1bOS", kF4},          // (same)
    {"\x1b[11~", kF1},        // rxvt, PuTTY, old xterm
    {"\x1b[12~", kF2},        // (same)
    {"\x1b[13~", kF3},        // (same)
    {"\x1b[14~", kF4},        // (same)
    {"\x1b[[A", kF1},         // Linux console
    {"\x1b[[B", kF2},         // Linux console
    {"\x1b[[C", kF3},         // Linux console
    {"\x1b[[D", kF4},         // Linux console
    {"\x1b[[E", kF5},         // Linux console
    {"\x1b[15~", kF5},        // xterm, VTE, tmux, screen, rxvt, PuTTY
    {"\x1b[17~", kF6},        // every terminal from F6 up
    {"\x1b[18~", kF7},        // (same)
    {"\x1b[19~", kF8},        // (same)
    {"\x1b[20~", kF9},        // (same)
    {"\x1b[21~", kF10},       // (same)
    {"\x1b[23~", kF11},       // (same; rxvt's Shift-F1 too)
    {"\x1b[24~", kF12},       // (same; rxvt's Shift-F2 too)
    {"\x1b[25~", kShiftF1},   // Linux console: F13-F20 are Shift-F1..F8
    {"\x1b[26~", kShiftF1 - 1},  // Linux console: Shift-F2
    {"\x1b[28~", kShiftF1 - 2},  // Linux console: Shift-F3
    {"\x1b[29~", kShiftF1 - 3},  // Linux console: Shift-F4
    {"\x1b[31~", kShiftF1 - 4},  // Linux console: Shift-F5
    {"\x1b[32~", kShiftF1 - 5},  // Linux console: Shift-F6
    {"\x1b[33~", kShiftF1 - 6},  // Linux console: Shift-F7
    {"\x1b[34~", kShiftF1 - 7},  // Linux console: Shift-F8
    {"\x1b[23$", kShiftF11},  // rxvt: Shift-F11 (its 23~ may mean Shift-F1, see terminfo)
    {"\x1b[24$", kShiftF12},  // rxvt: Shift-F12
    {"\x1b[23^", kCtrlF11},   // rxvt: Ctrl-F11 (and Ctrl-Shift-F1)
    {"\x1b[24^", kCtrlF12},   // rxvt: Ctrl-F12 (and Ctrl-Shift-F2)
    {"\x1b[25^", kCtrlF1 - 2},  // rxvt: Ctrl-Shift-F3; DOS: Ctrl wins
    {"\x1b[26^", kCtrlF1 - 3},  // rxvt: Ctrl-Shift-F4
    {"\x1b[28^", kCtrlF1 - 4},  // rxvt: Ctrl-Shift-F5
    {"\x1b[29^", kCtrlF1 - 5},  // rxvt: Ctrl-Shift-F6
    {"\x1b[31^", kCtrlF1 - 6},  // rxvt: Ctrl-Shift-F7
    {"\x1b[32^", kCtrlF1 - 7},  // rxvt: Ctrl-Shift-F8
    {"\x1b[33^", kCtrlF1 - 8},  // rxvt: Ctrl-Shift-F9
    {"\x1b[34^", kCtrlF1 - 9},  // rxvt: Ctrl-Shift-F10
    {"\x1b[23@", kCtrlF11},   // rxvt: Ctrl-Shift-F11
    {"\x1b[24@", kCtrlF12},   // rxvt: Ctrl-Shift-F12
    {"\x1b[Z", kShiftTab},    // xterm, VTE, tmux, screen, rxvt, Linux console
    {"\x1bOM", kEnter},       // xterm, VTE, rxvt: keypad Enter in application keypad mode
    {"\x1bOj", '*'},          // xterm, VTE, rxvt: application keypad
    {"\x1bOk", '+'},          // (same)
    {"\x1bOl", ','},          // (same)
    {"\x1bOm", '-'},          // (same)
    {"\x1bOn", '.'},          // (same)
    {"\x1bOo", '/'},          // (same)
    {"\x1bOp", '0'},          // (same)
    {"\x1bOq", '1'},          // (same)
    {"\x1bOr", '2'},          // (same)
    {"\x1bOs", '3'},          // (same)
    {"\x1bOt", '4'},          // (same)
    {"\x1bOu", '5'},          // (same)
    {"\x1bOv", '6'},          // (same)
    {"\x1bOw", '7'},          // (same)
    {"\x1bOx", '8'},          // (same)
    {"\x1bOy", '9'},          // (same)
};

// A key with Shift, Ctrl or Alt, as the enhanced keyboard reports it.
struct ModifiedKey {
  int plain, shift, ctrl, alt;
};

constexpr ModifiedKey kModifiedKeys[] = {
    {kF1, kShiftF1, kCtrlF1, kAltF1},
    {kF1 - 1, kShiftF1 - 1, kCtrlF1 - 1, kAltF1 - 1},
    {kF1 - 2, kShiftF1 - 2, kCtrlF1 - 2, kAltF1 - 2},
    {kF1 - 3, kShiftF1 - 3, kCtrlF1 - 3, kAltF1 - 3},
    {kF1 - 4, kShiftF1 - 4, kCtrlF1 - 4, kAltF1 - 4},
    {kF1 - 5, kShiftF1 - 5, kCtrlF1 - 5, kAltF1 - 5},
    {kF1 - 6, kShiftF1 - 6, kCtrlF1 - 6, kAltF1 - 6},
    {kF1 - 7, kShiftF1 - 7, kCtrlF1 - 7, kAltF1 - 7},
    {kF1 - 8, kShiftF1 - 8, kCtrlF1 - 8, kAltF1 - 8},
    {kF1 - 9, kShiftF1 - 9, kCtrlF1 - 9, kAltF1 - 9},
    {kF11, kShiftF11, kCtrlF11, kAltF11},
    {kF12, kShiftF12, kCtrlF12, kAltF12},
    {kUp, kUp, kCtrlUp, kAltUp},
    {kDown, kDown, kCtrlDown, kAltDown},
    {kLeft, kLeft, kCtrlLeft, kAltLeft},
    {kRight, kRight, kCtrlRight, kAltRight},
    {kHome, kHome, kCtrlHome, kAltHome},
    {kEnd, kEnd, kCtrlEnd, kAltEnd},
    {kPgUp, kPgUp, kCtrlPgUp, kAltPgUp},
    {kPgDn, kPgDn, kCtrlPgDn, kAltPgDn},
    {kIns, kIns, kCtrlIns, kAltIns},
    {kDel, kDel, kCtrlDel, kAltDel},
};

constexpr int kAltModifier = 3;

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int AltLetter(unsigned char c) {
  return Alt(static_cast<char>(c >= 'a' ? c - ('a' - 'A') : c));
}

bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The shape of an escape sequence by the ECMA-48 grammar, so that one this
// table does not know is still taken whole.
struct Shape {
  enum Kind {
    kNotControlSequence,  // ESC followed by anything but '[' or 'O'
    kOpen,                // a control sequence still missing its final byte
    kComplete,            // a whole control sequence of `length` bytes
    kBroken,              // a control sequence cut off by a byte that does not belong
    kOverlong,            // `length` bytes and still no final byte: no key
  };
  Kind kind;
  std::size_t length;
};

// Leaves room for an ESC in front within what the decoder holds back.
constexpr std::size_t kLongestControlSequence = KeyDecoder::kMaxPending - 1;

Shape ShapeOf(std::string_view bytes) {
  const std::size_t size = bytes.size();
  auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  auto is_final = [](unsigned char c) { return c >= 0x40 && c <= 0x7E; };
  auto end_of = [&](std::size_t i) {
    if (i == kLongestControlSequence) return Shape{Shape::kOverlong, i};
    if (i == size) return Shape{Shape::kOpen, size};
    return is_final(at(i)) ? Shape{Shape::kComplete, i + 1} : Shape{Shape::kBroken, i};
  };
  auto skip = [&](std::size_t i, unsigned char low, unsigned char high) {
    while (i < size && i < kLongestControlSequence && at(i) >= low && at(i) <= high) ++i;
    return i;
  };

  if (at(1) == 'O') {
    // SS3, with the digits of an old xterm's modifier (ESC O5D) allowed.
    return end_of(skip(2, '0', '9'));
  }
  if (at(1) != '[') return {Shape::kNotControlSequence, 0};
  if (size == 2) return {Shape::kOpen, size};
  if (at(2) == '[') {
    // The Linux console's function keys: ESC [ [ letter.
    if (size == 3) return {Shape::kOpen, size};
    return at(3) >= 0x20 && at(3) <= 0x7E ? Shape{Shape::kComplete, 4} : Shape{Shape::kBroken, 3};
  }
  // rxvt ends shifted keys with '$' after a number (ESC[2$, ESC[23$), which
  // ECMA-48 counts as an intermediate byte.
  const std::size_t digits_end = skip(2, '0', '9');
  if (digits_end > 2 && digits_end < size && digits_end < kLongestControlSequence &&
      at(digits_end) == '$') {
    return {Shape::kComplete, digits_end + 1};
  }
  std::size_t i = skip(2, 0x30, 0x3F);  // parameter bytes
  if (i < kLongestControlSequence) i = skip(i, 0x20, 0x2F);  // intermediate bytes
  return end_of(i);
}

// Splits "1;5" into numbers; an empty parameter is -1. False when the text
// holds anything else or too many or too large parameters.
bool ParseParameters(std::string_view text, std::vector<int>& out) {
  out.clear();
  while (true) {
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view part = text.substr(0, end);
    int value = -1;
    if (!part.empty()) {
      if (part.size() > 5) return false;
      const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
      if (result.ec != std::errc() || result.ptr != part.data() + part.size()) return false;
    }
    out.push_back(value);
    if (out.size() > 3) return false;
    if (end == text.size()) return true;
    text.remove_prefix(end + 1);
  }
}

// A whole DECRPM answer, ESC [ ? mode ; value $ y: its length, or 0.
std::size_t ModeReportLength(std::string_view bytes, int& mode, int& value) {
  if (bytes.size() < 8 || bytes.substr(0, 3) != "\x1b[?") return 0;
  const std::size_t end = bytes.find("$y");
  if (end == std::string_view::npos || end > 16) return 0;
  const std::string_view body = bytes.substr(3, end - 3);
  const std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return 0;
  auto number = [](std::string_view digits, int& out) {
    if (digits.empty() || digits.size() > 5) return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
  };
  if (!number(body.substr(0, semicolon), mode) || !number(body.substr(semicolon + 1), value)) {
    return 0;
  }
  return end + 2;
}

}  // namespace

int KeyWithModifier(int code, int modifier) {
  if (modifier < 1 || modifier > 16) return 0;
  int bits = modifier - 1;
  for (const ModifiedKey& key : kModifiedKeys) {
    const bool shifted = key.plain != code && key.shift == code && key.shift != key.plain;
    if (key.plain != code && !shifted) continue;
    if (shifted) bits |= 1;
    if (bits & 4) return key.ctrl;
    if (bits & (2 | 8)) return key.alt;
    if (bits & 1) return key.shift;
    return key.plain;
  }
  return code;
}

KeyDecoder::KeyDecoder() : KeyDecoder(kEscapeDelay) {}

KeyDecoder::KeyDecoder(std::chrono::milliseconds escape_delay) : escape_delay_(escape_delay) {
  for (const BuiltInSequence& s : kBuiltInSequences) AddSequence(std::string(s.bytes), s.code);
}

bool KeyDecoder::AddSequence(std::string bytes, int code) {
  if (code == 0 || bytes.empty() || bytes.size() > kMaxSequence) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (!IsControlByte(first)) return false;
  if (first == kEsc && bytes.size() < 2) return false;
  auto it = std::lower_bound(sequences_.begin(), sequences_.end(), bytes,
                             [](const Sequence& s, const std::string& b) { return s.bytes < b; });
  if (it != sequences_.end() && it->bytes == bytes) {
    it->code = code;
  } else {
    sequences_.insert(it, Sequence{std::move(bytes), code});
  }
  starts_sequence_[first] = true;
  return true;
}

void KeyDecoder::SetEraseChar(unsigned char erase) {
  if (IsControlByte(erase) && erase != 0 && erase != kEsc) erase_ = erase;
}

void KeyDecoder::SetMetaForm(MetaForm form) { meta_form_ = form; }

void KeyDecoder::SetModeReportHandler(ModeReportHandler handler) {
  mode_report_handler_ = std::move(handler);
}

std::size_t KeyDecoder::TakeMouseReport(std::string_view bytes) {
  if (bytes.size() < 9 || bytes.substr(0, 3) != "\x1b[<") return 0;
  std::size_t end = 3;
  while (end < bytes.size() && end < 24 &&
         ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
    ++end;
  }
  if (end >= bytes.size() || (bytes[end] != 'M' && bytes[end] != 'm')) return 0;
  std::vector<int> values;
  if (!ParseParameters(bytes.substr(3, end - 3), values) || values.size() != 3) return end + 1;
  const int button = values[0];
  const int col = values[1];
  const int row = values[2];
  if (bytes[end] == 'M' && row >= 1 && row <= 255 && col >= 1 && col <= 255 && button >= 0) {
    const int plain = button & ~(4 | 8 | 16);  // Shift, Meta and Ctrl change nothing
    if (plain == 0) Push(key::Mouse(key::MouseEvent::kClick, row, col));
    if (plain == 64) Push(key::Mouse(key::MouseEvent::kWheelUp, row, col));
    if (plain == 65) Push(key::Mouse(key::MouseEvent::kWheelDown, row, col));
  }
  return end + 1;
}

std::size_t KeyDecoder::TakeModeReport(std::string_view bytes) {
  int mode = 0;
  int value = 0;
  const std::size_t length = ModeReportLength(bytes, mode, value);
  if (length == 0) return 0;
  if (mode_report_handler_) mode_report_handler_(ModeReport{mode, value});
  return length;
}

void KeyDecoder::Clear() {
  in_paste_ = false;
  pending_.clear();
  skipping_sequence_ = false;
  lone_escape_at_.reset();
  keys_.clear();
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::Deadline() const {
  if (pending_.empty() && !skipping_sequence_) return std::nullopt;
  return last_input_ + escape_delay_;
}

void KeyDecoder::Feed(std::string_view bytes, TimePoint now) {
  ResolveExpired(now);
  if (bytes.empty()) return;
  last_input_ = now;
  // In slices, so that what is held back never grows with the size of a read.
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kMaxPending);
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    Decode(false);
  }
}

int KeyDecoder::Next(TimePoint now) {
  ResolveExpired(now);
  if (keys_.empty()) return kNone;
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

void KeyDecoder::ResolveExpired(TimePoint now) {
  if (in_paste_ && now - last_input_ >= kPasteIdle) in_paste_ = false;
  const auto deadline = Deadline();
  if (!deadline || now < *deadline) return;
  skipping_sequence_ = false;
  Decode(true);
}

void KeyDecoder::Decode(bool delay_over) {
  std::string_view rest(pending_);
  while (!rest.empty()) {
    if (skipping_sequence_) {
      const auto c = static_cast<unsigned char>(rest[0]);
      if (c < 0x20 || c > 0x7E) {
        skipping_sequence_ = false;  // not part of it: decode the byte as usual
        continue;
      }
      if (c >= 0x40) skipping_sequence_ = false;  // its final byte
      rest.remove_prefix(1);
      continue;
    }
    if (in_paste_) {
      const Step pasted = DecodePasted(rest, delay_over);
      if (!pasted.complete) break;
      Push(pasted.code);
      rest.remove_prefix(pasted.length);
      continue;
    }
    if (const std::size_t report = TakeModeReport(rest); report > 0) {
      rest.remove_prefix(report);
      continue;
    }
    if (const std::size_t report = TakeMouseReport(rest); report > 0) {
      lone_escape_at_.reset();
      rest.remove_prefix(report);
      continue;
    }
    if (rest.substr(0, kPasteStart.size()) == kPasteStart) {
      in_paste_ = true;
      lone_escape_at_.reset();
      rest.remove_prefix(kPasteStart.size());
      continue;
    }
    const auto first = static_cast<unsigned char>(rest[0]);
    if (lone_escape_at_ && (first == '[' || first == 'O') &&
        last_input_ - *lone_escape_at_ <= kLateTailWindow) {
      const Step tail = DecodeLateTail(rest, delay_over);
      if (!tail.complete) break;
      if (tail.length > 0) {
        lone_escape_at_.reset();
        rest.remove_prefix(tail.length);
        skipping_sequence_ = tail.skip_rest;
        continue;
      }
    }
    lone_escape_at_.reset();
    const Step step = break_marks_ && first == 0xFF ? DecodeMark(rest, delay_over) : DecodeFront(rest, delay_over);
    if (!step.complete) break;
    Push(step.code);
    rest.remove_prefix(step.length);
    skipping_sequence_ = step.skip_rest;
    // A lone ESC taken at the delay: what the terminal sends next may be the
    // rest of its sequence, held up on a slow link.
    const bool tailMayFollow = rest.empty() || rest[0] == '[' || rest[0] == 'O';
    if (step.code == kEscape && step.length == 1 && delay_over && tailMayFollow) {
      lone_escape_at_ = last_input_;
    }
  }
  pending_.erase(0, pending_.size() - rest.size());
  // The grammar ends every open sequence before this; the bound holds anyway.
  if (pending_.size() > kMaxPending) {
    pending_.clear();
    skipping_sequence_ = true;
  }
}

// The bytes after an ESC that was already taken as the Esc key. When they
// would have made a control sequence with it ("[B", "OA", "[1;5D"), they
// are that sequence's rest, late: they are dropped, so that no part of a
// key is read as typed characters. Length 0: they are typed after all.
KeyDecoder::Step KeyDecoder::DecodeLateTail(std::string_view bytes, bool delay_over) const {
  std::string sequence = "\x1b";
  sequence.append(bytes.substr(0, kMaxPending - 1));
  const Shape shape = ShapeOf(sequence);
  const bool introducer = bytes[0] == '[';
  switch (shape.kind) {
    case Shape::kOpen:
      if (!delay_over) return {false, 0, 0};
      // "[" alone at the delay is still the start of a sequence; an "O"
      // alone is the letter.
      if (introducer || bytes.size() > 1) return {true, shape.length - 1, kNone};
      return {true, 0, kNone};
    case Shape::kComplete:
      return {true, shape.length - 1, kNone};
    case Shape::kOverlong:
      return {true, shape.length - 1, kNone, true};
    case Shape::kBroken:
      if (introducer) return {true, shape.length - 1, kNone};
      return {true, 0, kNone};
    case Shape::kNotControlSequence:
      break;
  }
  return {true, 0, kNone};
}

// One step inside a paste: its end, or one pasted character.
KeyDecoder::Step KeyDecoder::DecodePasted(std::string_view bytes, bool delay_over) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    const std::size_t common = std::min(bytes.size(), kPasteEnd.size());
    if (bytes.substr(0, common) == kPasteEnd.substr(0, common)) {
      if (common == kPasteEnd.size()) {
        in_paste_ = false;
        return {true, common, kNone};
      }
      if (!delay_over) return {false, 0, 0};
    }
    return {true, 1, kNone};
  }
  if (first < 0x20 || first == 0x7F) return {true, 1, kNone};
  if (first < 0x80) return {true, 1, Pasted(first)};
  const Utf8Step utf8 = DecodeUtf8(bytes);
  if (utf8.kind == Utf8Step::kIncomplete) {
    if (!delay_over) return {false, 0, 0};
    return {true, utf8.length, kNone};
  }
  if (utf8.kind == Utf8Step::kInvalid) return {true, utf8.length, kNone};
  const int code = UnicodeToCp437(utf8.code_point);
  return {true, utf8.length, code >= 0x80 ? Pasted(code) : kNone};
}

// A byte 0xFF that marks a line condition (see SetBreakMarks).
KeyDecoder::Step KeyDecoder::DecodeMark(std::string_view bytes, bool delay_over) const {
  // A mark cut short by the delay is no key.
  if (bytes.size() < 2) return delay_over ? Step{true, 1, kNone} : Step{false, 0, 0};
  if (bytes[1] == '\xff') {
    // The byte itself, escaped: decoded on its own as any high byte is.
    const Step alone = DecodeFront(std::string_view("\xff", 1), true);
    return {true, 2, alone.code};
  }
  if (bytes[1] != '\0') return {true, 1, kNone};  // not a mark the line makes
  if (bytes.size() < 3) return delay_over ? Step{true, 2, kNone} : Step{false, 0, 0};
  if (bytes[2] == '\0') return {true, 3, kCtrlBreak};
  return {true, 3, kNone};  // a byte received with an error
}

KeyDecoder::Step KeyDecoder::DecodeFront(std::string_view bytes, bool delay_over) const {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes, delay_over, true);
  if (starts_sequence_[first]) {
    const TableMatch match = MatchTable(bytes);
    if (match.extendable && !delay_over) return {false, 0, 0};
    if (match.length > 0) return {true, match.length, match.code};
  }
  if (first == erase_ || first == 0x7F || first == 0x08) return {true, 1, kBackspace};
  if (first < 0x80) return {true, 1, first};  // NUL is no key and gives 0
  const Utf8Step utf8 = DecodeUtf8(bytes);
  if (meta_form_ == MetaForm::kHighBitByte && utf8.kind != Utf8Step::kChar) {
    // A typed character still arrives as UTF-8; a byte that is none (a lead
    // byte alone at the delay, or one that nothing valid follows) is the
    // meta bit. A meta letter is never a continuation byte, so the two
    // cannot be mixed up.
    if (utf8.kind == Utf8Step::kIncomplete && !delay_over) return {false, 0, 0};
    const auto low = static_cast<unsigned char>(first & 0x7F);
    return {true, 1, IsLetter(low) ? AltLetter(low) : kNone};
  }
  if (utf8.kind == Utf8Step::kIncomplete) {
    if (!delay_over) return {false, 0, 0};
    return {true, utf8.length, kNone};
  }
  if (utf8.kind == Utf8Step::kInvalid) return {true, utf8.length, kNone};
  if (meta_form_ == MetaForm::kHighBitUtf8 && utf8.code_point >= 0x80 && utf8.code_point <= 0xFF) {
    const auto low = static_cast<unsigned char>(utf8.code_point & 0x7F);
    if (IsLetter(low)) return {true, utf8.length, AltLetter(low)};
  }
  // A character whose code is a control code (a glyph like ☺ for 0x01)
  // would act as that control key; it is dropped like any other that is no
  // typed character.
  const int code = UnicodeToCp437(utf8.code_point);
  return {true, utf8.length, code >= 0x80 ? code : kNone};
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view bytes, bool delay_over,
                                          bool allow_esc_prefix) const {
  if (bytes.size() == 1) return delay_over ? Step{true, 1, kEscape} : Step{false, 0, 0};
  const TableMatch match = MatchTable(bytes);
  const Shape shape = ShapeOf(bytes);
  if (!delay_over && (match.extendable || shape.kind == Shape::kOpen)) return {false, 0, 0};

  if (shape.kind == Shape::kOverlong) return {true, shape.length, kNone, true};
  if (shape.kind == Shape::kComplete && match.length <= shape.length) {
    const int code = match.length == shape.length
                         ? match.code
                         : DecodeControlSequence(bytes.substr(0, shape.length));
    return {true, shape.length, code};
  }
  if (match.length > 0) return {true, match.length, match.code};

  const auto second = static_cast<unsigned char>(bytes[1]);
  switch (shape.kind) {
    case Shape::kOpen:
    case Shape::kBroken:
      // ESC O alone is Alt-O typed by hand. A sequence cut off after more
      // bytes than that came from the terminal, not from the keyboard: it is
      // dropped whole rather than shown as typed characters.
      if (second == 'O' && (bytes.size() == 2 || shape.length == 2)) {
        return {true, 2, AltLetter('O')};
      }
      if (bytes.size() == 2) return {true, 1, kEscape};  // ESC [ at the delay
      return {true, shape.kind == Shape::kOpen ? bytes.size() : shape.length, kNone};
    case Shape::kComplete:  // shorter than a table match: handled above
    case Shape::kOverlong:
    case Shape::kNotControlSequence:
      break;
  }
  if (second == kEsc && allow_esc_prefix) {
    // ESC before a key's sequence is Alt with that key (rxvt, xterm with
    // metaSendsEscape). A lone ESC ESC is two presses of Esc.
    const Step inner = DecodeEscape(bytes.substr(1), delay_over, false);
    if (!inner.complete) return inner;
    if (inner.length >= 3) {
      const int code = inner.code ? KeyWithModifier(inner.code, kAltModifier) : kNone;
      return {true, 1 + inner.length, code, inner.skip_rest};
    }
    return {true, 1, kEscape};
  }
  if (IsLetter(second)) return {true, 2, AltLetter(second)};
  return {true, 1, kEscape};
}

// A whole CSI or SS3 sequence that is not in the table: a listed key with a
// modifier, or no key at all (0).
int KeyDecoder::DecodeControlSequence(std::string_view sequence) const {
  const char final_byte = sequence.back();
  const std::string_view body = sequence.substr(2, sequence.size() - 3);
  std::vector<int> params;
  if (!ParseParameters(body, params)) return kNone;
  const bool is_letter = IsLetter(static_cast<unsigned char>(final_byte));

  int base = kNone;
  int modifier = 1;
  if (sequence[1] == 'O') {
    // ESC O5P: an old xterm's F1 with Ctrl.
    if (body.empty() || !is_letter) return kNone;
    base = Lookup(std::string("\x1bO") + final_byte);
    modifier = params.back();
  } else if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    if (params[0] < 0) return kNone;
    base = Lookup("\x1b[" + std::to_string(params[0]) + "~");
    if (final_byte == '~') {
      // ESC[5;5~: xterm's Ctrl-PgUp.
      if (params.size() > 2) return kNone;
      if (params.size() == 2) modifier = params[1];
    } else {
      // ESC[5^, ESC[5$, ESC[5@: rxvt's Ctrl, Shift and Ctrl-Shift.
      if (params.size() != 1) return kNone;
      modifier = final_byte == '^' ? 5 : final_byte == '$' ? 2 : 6;
    }
  } else if (is_letter) {
    // ESC[1;5D: xterm's Ctrl-Left; ESC[1;2P: its Shift-F1.
    if (params.size() != 2 || params[0] > 1) return kNone;
    base = Lookup(std::string("\x1b[") + final_byte);
    if (base == kNone) base = Lookup(std::string("\x1bO") + final_byte);
    modifier = params[1];
  }
  if (base == kNone) return kNone;
  return KeyWithModifier(base, modifier);
}

KeyDecoder::TableMatch KeyDecoder::MatchTable(std::string_view bytes) const {
  TableMatch match;
  for (const Sequence& s : sequences_) {
    const std::string_view entry(s.bytes);
    if (entry.size() <= bytes.size()) {
      if (entry.size() > match.length && bytes.substr(0, entry.size()) == entry) {
        match.length = entry.size();
        match.code = s.code;
      }
    } else if (entry.substr(0, bytes.size()) == bytes) {
      match.extendable = true;
    }
  }
  return match;
}

int KeyDecoder::Lookup(std::string_view bytes) const {
  auto it = std::lower_bound(sequences_.begin(), sequences_.end(), bytes,
                             [](const Sequence& s, std::string_view b) { return s.bytes < b; });
  return it != sequences_.end() && it->bytes == bytes ? it->code : kNone;
}

void KeyDecoder::Push(int code) {
  if (code != kNone && keys_.size() < kMaxQueuedKeys) keys_.push_back(code);
}

}  // namespace lumora
