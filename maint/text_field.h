#pragma once
// The text field editor of the maintenance utility: a close relative of the
// configuration utility's, without clock, status line, external editors or
// copy slots, whose Alt and Ctrl keys end the field with a command for the
// user editor's record navigation.
//
// MaintTextFieldModel is pure: it turns keys into changes of the field and
// says when the field ends, with which exit code (0 next field, 1 previous
// field, 2 leave with a command) and command text:
//
//   Enter, Tab, Down, typing past the last position   0
//   Shift-Tab, Up, Left in the first position        1
//   Esc                                               2  ""
//   PgDn / PgUp                                       2  "N" / "P" ("T" when
//                                       the last record is shown / "B" when
//                                       record 1 is shown)
//   Ctrl-PgDn / Ctrl-PgUp                             2  "CPD" / "CPU"
//   Alt-T, Alt-B, Alt-L, Alt-D, Alt-A, Alt-S, Alt-M   2  "T" "B" "R" "D" "A" "S" "M"
//
// The edited value stays whatever the exit; Esc does not undo an edit.
// EditMaintTextField runs the key loop, draws the field and shows the help
// topic for F1 in this program's help window.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

class LmrasmApp;

struct MaintFieldOptions {
  int width = 1;
  bool upperCase = false;
  bool lastRecordShown = false;   // PgDn gives "T"
  bool firstRecordShown = false;  // PgUp gives "B"
};

enum class MaintFieldAction { kNone, kShowHelp };

class MaintTextFieldModel {
 public:
  MaintTextFieldModel(std::string_view entry, MaintFieldOptions options);

  MaintFieldAction Apply(int key, bool insertMode);
  bool Done() const { return done_; }
  int ExitCode() const { return exitCode_; }
  const std::string& Command() const { return command_; }
  // The text padded to the field width.
  const std::string& Text() const { return text_; }
  int Cursor() const { return p_; }  // 1-based

 private:
  void End(int exitCode, std::string_view command = {});
  int Length() const;
  MaintFieldOptions options_;
  std::string entry_;
  std::string text_;
  int p_ = 1;
  bool done_ = false;
  int exitCode_ = 0;
  std::string command_;
};

struct MaintFieldResult {
  int exitCode = 0;
  std::string command;
};

// Edits value (returned padded to the width) at row, column in colour.
MaintFieldResult EditMaintTextField(LmrasmApp& app, std::string& value, int row, int column,
                                    const MaintFieldOptions& options, int helpTopic,
                                    std::uint8_t colour);

}  // namespace lumora
