/*
 * Reads one short typed answer key by key, showing it as it grows. ReadAnswerLine owns the loop
 * and the text; an AnswerField remembers where the cursor stood at the start and keeps the screen
 * in step with each character added or taken back. Codes are sorted in a fixed order, pasted text
 * first, then mouse events, interruption and editing keys, and what is left is tested as a
 * character.
 */
#include "ui/answer_line.h"

#include <algorithm>

#include "common/text.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// The bell of a refused key: 800 Hz for a quarter of a second.
constexpr int kBellTone = 4;

class AnswerField {
 public:
  AnswerField(Dos& dos, const AnswerLineOptions& options)
      : dos_(dos), options_(options), row_(dos.CursorRow()), col_(dos.CursorCol()) {}

  void ShowDefault() {
    if (options_.defaultAnswer.empty() || !options_.echo) return;
    dos_.Print(options_.defaultAnswer);
    dos_.Locate(row_, col_);
  }

  void Add(std::string& text, char typed) {
    text.push_back(typed);
    if (!options_.echo) return;
    if (options_.fieldColour) {
      Redraw(text);
    } else {
      dos_.Print(std::string_view(&typed, 1));
    }
  }

  // The text must not be empty, since pop_back on an empty string is undefined; the callers test
  // that first.
  void TakeBack(std::string& text) {
    text.pop_back();
    if (!options_.echo) return;
    if (options_.fieldColour) {
      Redraw(text);
      return;
    }
    // Cursor left, a blank, cursor left.
    dos_.Locate(dos_.CursorRow(), std::max(1, dos_.CursorCol() - 1));
    dos_.Print(" ");
    dos_.Locate(dos_.CursorRow(), std::max(1, dos_.CursorCol() - 1));
  }

 private:
  // Needs fieldColour to be set. Repainting the padded field wipes a character just taken back,
  // and the cursor then goes behind the text: from column 10 with three characters, to column 13.
  void Redraw(const std::string& text) {
    dos_.PrintAt(Padded(text, options_.width), row_, col_, *options_.fieldColour);
    dos_.Locate(row_, col_ + static_cast<int>(text.size()));
  }

  Dos& dos_;
  const AnswerLineOptions& options_;
  int row_;
  int col_;
};

}  // namespace

bool IsInterruptKey(int code) { return code == key::kCtrlC || code == key::kCtrlBreak; }

Answer ReadAnswerLine(Dos& dos, const AnswerLineOptions& options) {
  // A one-key answer is a key, never text: a paste does not answer it.
  std::optional<AcceptInput> paste;
  if (!options.endWhenFull) paste.emplace(dos, AcceptInput::kPaste);
  std::optional<AcceptInput> mouse;
  if (options.mouse) mouse.emplace(dos, AcceptInput::kMouse);
  AnswerField field(dos, options);
  dos.ShowCursor(true);
  field.ShowDefault();
  Answer answer;
  std::string& text = answer.text;
  const auto full = [&] { return static_cast<int>(text.size()) >= options.width; };
  for (;;) {
    int code = dos.WaitKey();
    // Tested before the interrupt and Enter checks, so a pasted control character cannot end the
    // answer.
    if (key::IsPasted(code)) {
      // Pasted text is only text, cut to the field.
      char typed = static_cast<char>(key::PastedCharacter(code));
      if (options.upperCase && typed >= 'a' && typed <= 'z') typed = static_cast<char>(typed - 'a' + 'A');
      if (!full()) field.Add(text, typed);
      continue;
    }
    if (key::IsMouse(code)) {
      if (!options.mouse) continue;
      const AnswerMouse action = options.mouse(code, text);
      if (action.text) {
        while (!text.empty()) field.TakeBack(text);
        for (const char typed : action.text->substr(0, static_cast<std::size_t>(options.width))) {
          field.Add(text, typed);
        }
      }
      if (action.end) return answer;
      continue;
    }
    if (IsInterruptKey(code)) {
      text.clear();
      answer.end = AnswerEnd::kInterrupt;
      return answer;
    }
    if (options.upperCase && code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (code == key::kF1 && options.help) {
      options.help();
      continue;
    }
    // Both keys are translated before the tests below, so Left on an empty answer does nothing and
    // Right counts against the width.
    if (options.cursorKeysEdit && code == key::kLeft) code = key::kBackspace;
    if (options.cursorKeysEdit && code == key::kRight) code = ' ';
    if (code == key::kEnter) return answer;
    if (code == key::kEscape && options.escapeEnds) {
      text.clear();
      answer.end = AnswerEnd::kEscape;
      return answer;
    }
    if (code == key::kBackspace) {
      if (!text.empty()) field.TakeBack(text);
      continue;
    }
    // With printableOnly off, any code from 1 to 255 is text, so keys with a meaning of their own
    // must be handled above.
    const bool character = options.printableOnly ? code >= ' ' && code <= 255 : code > 0 && code <= 255;
    if (!character) continue;
    if (full()) {
      if (options.bellWhenFull) dos.PlayTone(kBellTone);
      continue;
    }
    field.Add(text, static_cast<char>(code));
    if (options.endWhenFull && full()) return answer;
  }
}

}  // namespace lumora
