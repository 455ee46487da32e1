#pragma once
// One typed answer at the cursor: the short answers of lmcfg's quit
// dialogue and conference chooser, the date and level of lmrasm's purge and
// the name lookup of its user editor. Printable keys are added (and shown),
// Backspace takes the last one back, Enter ends.
//
// Ctrl-C and Ctrl-Break end the answer as an interruption whatever the
// options say: a prompt whose answer would write takes it as "do nothing".
// Pasted text goes in as characters, cut to the width, except into a
// one-key answer (endWhenFull), which a paste never answers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/services.h"

namespace lumora {

// What a mouse event does to the answer (AnswerLineOptions::mouse).
struct AnswerMouse {
  std::optional<std::string> text;  // the answer becomes this (cut to the width)
  bool end = false;                 // the answer ends, as Enter ends it
};

// Given a mouse event and the answer typed so far.
using AnswerMouseHandler = std::function<AnswerMouse(int code, const std::string& typed)>;

struct AnswerLineOptions {
  int width = 1;           // characters the answer holds at most
  bool upperCase = false;  // letters are upper-cased as they are typed
  bool echo = true;        // typed characters are shown
  // Shown in the field before the first key (a default the caller applies
  // to an empty answer); it is not part of the answer.
  std::string defaultAnswer;
  // Where the field is drawn in its own colour, padded to its width after
  // every key; without it the characters are written in the text colour as
  // they come and Backspace blanks the last one.
  std::optional<std::uint8_t> fieldColour;
  bool endWhenFull = false;     // a one-key answer: the key that fills it ends it
  bool bellWhenFull = false;    // a key past the width sounds the bell
  bool cursorKeysEdit = false;  // Left is Backspace, Right a blank
  bool escapeEnds = false;      // Esc ends with an empty answer
  // Only characters from the blank up are typed; otherwise every key with a
  // character code is (a control code shows as its glyph).
  bool printableOnly = true;
  std::function<void()> help;   // F1, when there is help to show
  // Where set, mouse events are read and handed to it with the answer so far.
  AnswerMouseHandler mouse;
};

enum class AnswerEnd {
  kEnter,      // Enter, or the key that filled a one-key answer
  kEscape,     // Esc, where it ends the answer (the answer is empty)
  kInterrupt,  // Ctrl-C or Ctrl-Break (the answer is empty)
};

struct Answer {
  std::string text;
  AnswerEnd end = AnswerEnd::kEnter;
  bool Interrupted() const { return end == AnswerEnd::kInterrupt; }
};

// Reads an answer at the cursor. The cursor is shown while it is read and
// left as it is at the end.
Answer ReadAnswerLine(Dos& dos, const AnswerLineOptions& options);

// Ctrl-C or Ctrl-Break.
bool IsInterruptKey(int code);

}  // namespace lumora
