#pragma once
// The text field editor: one text value edited in place on a screen line.
//
// TextFieldModel holds the state of one edit (the working text padded to the
// field width, its logical length n, the cursor position p, insert mode, the
// exit code) and turns keys into changes of that state. It does no screen or
// keyboard work: what has to happen outside the field (a tone, the help, an
// external editor, a list-file editor) comes back from Apply as an action for
// the caller to carry out. EditTextField runs the key loop around the model
// and draws the field from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/edit_context.h"

namespace lumora {

struct TextFieldOptions {
  int width = 1;
  bool digitsOnly = false;  // only 0-9
  bool yesNoOnly = false;   // only Y and N (callers also set upperCase)
  bool upperCase = false;   // a-z typed become A-Z
};

enum class TextFieldAction {
  kNone,          // the key changed (or did not change) the field; go on
  kRefuse,        // a refused character: sound tone 2
  kShowHelp,      // F1: show the help topic of the field
  kExternalEdit,  // F2/F3 on a file field: run the editor on ExternalFileName
  kListEdit,      // F2 on a list field: run list editor ListKind on ListFileName
};

// The help topics whose fields have a copy slot for F7/F8, in slot order.
inline constexpr int kCopySlotTopics[12] = {85, 86, 119, 120, 125, 126, 127, 128, 72, 102, 105, 122};
// The slot of a help topic, or -1.
int CopySlotOf(int helpTopic);

// Help topic shown when a display-file base name holds a period.
inline constexpr int kBaseNameHelpTopic = 188;

class TextFieldModel {
 public:
  // `entry` is the setting's value before this edit. The model reads and
  // writes the shared edit state (ExitCommand, copy slots, list file name,
  // TypingState) and reads its flags (ListMode, FileField, ...).
  TextFieldModel(std::string_view entry, TextFieldOptions options, FieldEditState& state);

  TextFieldAction Apply(int key);

  // True when the field asks to end (a key ended it, or the cursor moved
  // past the last column).
  bool WantsEnd() const { return wantsEnd_ || p_ > options_.width; }
  // The ending check of a display-file base name: 0 when the text may be
  // left, otherwise the help topic to show (188 for a period, else the
  // field's own topic for more than 8 characters after the last backslash).
  int BaseNameRefusal() const;
  // After a refusal: the field goes on with its text. The exit code and
  // command of the refused key are dropped, so a later Enter really moves
  // to the next field, and a cursor past the last column comes back onto it.
  void StayInField();
  // The ending steps: insert off, the text cut to its length, the trailing
  // backslash rules (unless ListMode). Returns the final text, which may
  // be one character longer than the width when a directory got its
  // backslash.
  std::string Finish();

  // The text and padded working text, the cursor position (1-based, may be
  // width + 1 when the field is about to end), insert mode, exit code.
  std::string TrimmedText() const;
  const std::string& PaddedText() const { return text_; }
  int Length() const { return n_; }
  int Cursor() const { return p_; }
  bool InsertMode() const { return insert_; }
  int ExitCode() const { return exitCode_; }
  // The file an external editor opens for F2 (text) or F3 (graphics: the
  // base name followed by "G.").
  std::string ExternalFileName(int key) const;

 private:
  void Restart();
  void Reinitialise(std::string_view working);
  void End(int exitCode) {
    exitCode_ = exitCode;
    wantsEnd_ = true;
  }
  void EndWithCommand(std::string_view command) {
    state_.ExitCommand = std::string(command);
    End(2);
  }
  TextFieldAction Printable(int code);
  TextFieldAction Extended(int key);
  TextFieldAction FunctionKey23(int key);
  void Delete();
  void CopySlotToField();
  char At(int position) const { return text_[static_cast<std::size_t>(position - 1)]; }
  void SetAt(int position, char c) { text_[static_cast<std::size_t>(position - 1)] = c; }

  TextFieldOptions options_;
  FieldEditState& state_;
  std::string entry_;  // padded to the width, for Alt-R
  std::string text_;   // padded to the width while editing
  int n_ = 0;
  int p_ = 1;
  bool insert_ = false;
  int exitCode_ = 0;
  bool wantsEnd_ = false;
};

// Edits a text value at (cursor row, column) with the given width and
// character rules, drawing it in fieldColour while it is edited and in the
// value colour afterwards. Returns with exitCode 0 (next field), 1 (previous)
// or 2 (leave the screen; FieldEditState::ExitCommand says more). The value
// comes back without trailing blanks. A value longer than the width is not
// edited: the call returns at once with exit code 0.
void EditTextField(EditContext& ctx, std::string& value, int column, int width, bool digitsOnly,
                   bool yesNoOnly, bool upperCase, int& exitCode, std::uint8_t fieldColour);

// Before a field that names a single text file: F2 edits the file with the
// sysop's text editor; row 24 says so.
void ShowEditFilePrompt(EditContext& ctx, std::string path);
// Before a field holding the base name of a display file (text and graphics
// versions): F2 and F3 edit them, and the base-name rule applies.
void ShowDisplayFilePrompt(EditContext& ctx);

// " hh:mm:ss " at row 25, column 5 in the edit colour.
void ShowClock(EditContext& ctx);

// Cursor shapes: underline for overwrite, block for insert mode.
void SetOverwriteCursor(EditContext& ctx);
void SetInsertCursor(EditContext& ctx);

}  // namespace lumora
