#pragma once
// The text field editor: one text value edited in place on a screen line.
//
// TextFieldModel holds the state of one edit (the working text padded to the
// field width, its logical length n, the cursor position p, insert mode, the
// exit code) and turns keys into changes of that state. It does no screen or
// keyboard work: what has to happen outside the field (a tone, the help)
// comes back from Apply as an action for the caller to carry out. It knows
// the editing keys only; a program adds keys of its own through a
// TextFieldKeys layer. EditTextField runs the key loop around the model and
// the layer and draws the field from the model.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/edit_context.h"

namespace lumora {

class TextFieldModel;

// A program's own keys over the editing keys of a text field: function keys
// that start other editors, copy slots, keys that leave without a command,
// a rule the text must meet before the field may be left. The editor offers
// every key to the layer first; the editing keys see only the keys the layer
// does not take.
class TextFieldKeys {
 public:
  virtual ~TextFieldKeys() = default;
  // True when the layer took the key (it may end the field through the
  // model, or do its work on the screen: the field is drawn again after).
  virtual bool Take(EditContext& ctx, TextFieldModel& model, int key) = 0;
  // Asked whenever the field wants to end: 0 lets it end; otherwise the
  // help topic shown as the refusal (after tone 5), and the field goes on.
  virtual int Refusal(const EditContext& ctx, const TextFieldModel& model) const {
    (void)ctx;
    (void)model;
    return 0;
  }
  // The edit is over (also when the value was too long to be edited).
  virtual void Ended(EditContext& ctx) { (void)ctx; }
  // True when Ended() blanks row 24 (a prompt the layer's field put there).
  virtual bool ClearsRow24() const { return false; }
};

// How one text value is edited. Everything here holds for this edit only.
struct TextFieldOptions {
  int width = 1;
  bool digitsOnly = false;  // only 0-9
  bool yesNoOnly = false;   // only Y and N (callers also set upperCase)
  bool upperCase = false;   // a-z typed become A-Z
  // The value ends in exactly one backslash (none when empty); otherwise a
  // trailing backslash is dropped. Not for list cells.
  bool directory = false;
  // A cell of a list editor: the keys that mean nothing to the field end it
  // (the list editor acts on FieldEditState::LastKey), Ctrl-End leaves,
  // Alt-R ends, Alt-C does nothing, Alt-L gives no command, the backslash
  // rules do not apply, and the cell is drawn yellow on black when it ends.
  bool listCell = false;
  // The cursor starts behind the text (on its last character when the text
  // fills the field), also after Alt-R.
  bool cursorBehindText = false;
  // EditTextField only: the column at the cursor row, the colour while the
  // field is edited, and the program's keys (none: EditContext::keys).
  int column = 1;
  std::uint8_t colour = 0x4f;
  TextFieldKeys* keys = nullptr;
  // A click outside the field ends it (see FieldKeyOfMouse), and in a list
  // cell the wheel is Up and Down; the field chain and the list editor set
  // this.
  bool mouse = false;
};

enum class TextFieldAction {
  kNone,      // the key changed (or did not change) the field; go on
  kRefuse,    // a refused character: sound tone 2
  kShowHelp,  // F1: show the help topic of the field
};

class TextFieldModel {
 public:
  // `entry` is the setting's value before this edit. The model reads and
  // writes the shared edit state (ExitCommand, TypingState).
  TextFieldModel(std::string_view entry, TextFieldOptions options, FieldEditState& state);

  TextFieldAction Apply(int key);
  // A pasted character: typed as a character is, but only while it fits,
  // so that a paste never ends the field; one the field's rules refuse is
  // dropped.
  void Paste(char c);

  // True when the field asks to end (a key ended it, or the cursor moved
  // past the last column).
  bool WantsEnd() const { return ending_.wanted || p_ > options_.width; }
  // After a refusal: the field goes on with its text. The exit code and
  // command of the refused key are dropped, so a later Enter really moves
  // to the next field, and a cursor past the last column comes back onto it.
  void StayInField();
  // The ending steps: insert off, the text cut to its length, the trailing
  // backslash rules (unless a list cell). Returns the final text, which may
  // be one character longer than the width when a directory got its
  // backslash.
  std::string Finish();

  // For a program's key layer: end the field with an exit, or leave with a
  // command; put a text in place of the field's text.
  void End(FieldExit exit) { ending_.End(exit); }
  void EndWithCommand(Command command) { ending_.Leave(state_, command); }
  void ReplaceText(std::string_view text);

  // The text and padded working text, the cursor position (1-based, may be
  // width + 1 when the field is about to end), insert mode, the exit.
  std::string TrimmedText() const;
  const std::string& PaddedText() const { return text_; }
  // The value the edit started from, without trailing blanks.
  std::string EntryText() const;
  const TextFieldOptions& Options() const { return options_; }
  int Length() const { return n_; }
  int Cursor() const { return p_; }
  bool InsertMode() const { return insert_; }
  FieldExit Exit() const { return ending_.exit; }

 private:
  void Restart();
  void Reinitialise(std::string_view working);
  TextFieldAction Printable(int code);
  TextFieldAction Extended(int key);
  void Delete();
  char At(int position) const { return text_[static_cast<std::size_t>(position - 1)]; }
  void SetAt(int position, char c) { text_[static_cast<std::size_t>(position - 1)] = c; }

  TextFieldOptions options_;
  FieldEditState& state_;
  std::string entry_;  // padded to the width, for Alt-R
  std::string text_;   // padded to the width while editing
  int n_ = 0;
  int p_ = 1;
  bool insert_ = false;
  bool pastedToEnd_ = false;  // a paste filled the last column: the rest is cut
  FieldEnding ending_;
};

// Edits a text value at (cursor row, options.column) with the options'
// width and character rules, drawing it in options.colour while it is
// edited and in the value colour afterwards. Returns how the field was
// left (kLeave: FieldEditState::ExitCommand says more). The value comes back
// without trailing blanks. A value longer than the width is not edited: the
// call returns kNext at once.
FieldExit EditTextField(EditContext& ctx, std::string& value, const TextFieldOptions& options);

// " hh:mm:ss " at row 25, column 5 in the edit colour.
void ShowClock(EditContext& ctx);

// Cursor shapes: underline for overwrite, block for insert mode.
void SetOverwriteCursor(EditContext& ctx);
void SetInsertCursor(EditContext& ctx);

}  // namespace lumora
