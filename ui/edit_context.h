#pragma once
// What the field editors, the screens and the help viewer share for a whole
// run: the screen colours, the field edit state, the help hook, and the
// program's own keys over the editing keys of a text field.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/services.h"
#include "platform/keys.h"

namespace lumora {

struct ScreenColours {
  bool monochrome = false;
  // Bright white on blue (monochrome: bright white on black).
  std::uint8_t screenColour = 0x1f;
  // Bright white on red (monochrome: black on light grey); also the pair of
  // colours used for answer fields.
  std::uint8_t editColour = 0x4f;
  // The screens' value and label colours: light green on blue and bright
  // white on blue (monochrome: light grey on black, bright white on black).
  std::uint8_t valueColour = 0x1a;
  std::uint8_t labelColour = 0x1f;

  static ScreenColours For(bool monochrome) {
    ScreenColours c;
    c.monochrome = monochrome;
    if (monochrome) {
      c.screenColour = 0x0f;
      c.editColour = 0x70;
      c.valueColour = 0x07;
      c.labelColour = 0x0f;
    }
    return c;
  }
  // The text colour f on b, except light grey on black on a monochrome display.
  void SetValueColour(Dos& dos, int foreground, int background) const {
    if (monochrome) dos.Color(7, 0); else dos.Color(foreground, background);
  }
  // The text colour f on b, except bright white on black on a monochrome display.
  void SetLabelColour(Dos& dos, int foreground, int background) const {
    if (monochrome) dos.Color(15, 0); else dos.Color(foreground, background);
  }
  // The attribute SetValueColour / SetLabelColour would give.
  std::uint8_t ValueAttr(int foreground, int background) const {
    return monochrome ? 0x07 : Dos::MakeColour(foreground, background);
  }
  std::uint8_t LabelAttr(int foreground, int background) const {
    return monochrome ? 0x0f : Dos::MakeColour(foreground, background);
  }
};

// How a field was left.
enum class FieldExit {
  kNext,      // Enter, Tab, Down, typing past the end: on to the next field
  kPrevious,  // Up, Shift-Tab, Left in the first column: back to the previous one
  kLeave,     // Esc or a command key: leave the screen; FieldEditState::ExitCommand
              // says where to
};

// The command a field was left with (FieldExit::kLeave). Each program acts on
// the ones it knows; the others leave its screen like Esc.
enum class Command : int {
  kNone,        // Esc, and the keys that leave without a command
  kPageDown,    // PgDn: the next screen, conference or user
  kPageUp,      // PgUp: the previous one
  kTop,         // Alt-T
  kBottom,      // Alt-B
  kRepeat,      // Alt-L: repeat the last search
  kDelete,      // Alt-D
  kAdd,         // Alt-A
  kSearch,      // Alt-S
  // A program numbers commands of its own from here (see ProgramCommand);
  // the enum's fixed underlying type holds them.
  kFirstProgramCommand = 64,
};

// The program's own command `n` (from 0), beside the shared ones above.
constexpr Command ProgramCommand(int n) {
  return static_cast<Command>(static_cast<int>(Command::kFirstProgramCommand) + n);
}

struct FieldEditState;

// How one field edit ends: the exit, and whether the field asks to end.
struct FieldEnding {
  FieldExit exit = FieldExit::kNext;
  bool wanted = false;
  void End(FieldExit how) {
    exit = how;
    wanted = true;
  }
  // Leaves with a command in FieldEditState::ExitCommand.
  void Leave(FieldEditState& state, Command command);
};

struct FieldEditState {
  int HelpTopic = 0;
  Command ExitCommand = Command::kNone;
  int LastKey = 0;
  int TypingState = 0;
  // The indicator states last written on row 25 (Caps, Insert, Num); 100
  // matches no state and forces a redraw.
  std::array<int, 3> KeyStatusShown{100, 100, 100};
  // One-shot: a click on the screen outside the field being edited ended
  // it (as Enter does); the field chain goes on at the field clicked.
  int ClickedRow = 0;
  int ClickedColumn = 0;
};

// A mouse event while a field at (row, column .. column + width - 1) is
// edited: a click elsewhere is noted and ends the field as Enter does (the
// key returned); in a list (wheelMoves) the wheel is Up and Down; anything
// else is nothing (0).
inline int FieldKeyOfMouse(FieldEditState& state, int code, int row, int column, int width,
                           bool wheelMoves = false) {
  if (!key::IsMouse(code)) return 0;
  if (key::MouseEventOf(code) != key::MouseEvent::kClick) {
    if (!wheelMoves) return 0;
    return key::MouseEventOf(code) == key::MouseEvent::kWheelUp ? key::kUp : key::kDown;
  }
  const int clickRow = key::MouseRow(code);
  const int clickCol = key::MouseCol(code);
  if (clickRow == row && clickCol >= column && clickCol < column + width) return 0;
  state.ClickedRow = clickRow;
  state.ClickedColumn = clickCol;
  return key::kEnter;
}

inline void FieldEnding::Leave(FieldEditState& state, Command command) {
  state.ExitCommand = command;
  End(FieldExit::kLeave);
}

// The keys that leave a field with FieldExit::kLeave and hand the screen a
// command in ExitCommand: the screen moves and the Alt keys of the list and
// conference screens. kNone for every other key.
inline Command ScreenCommandOf(int code) {
  switch (code) {
    case lumora::key::kPgDn: return Command::kPageDown;
    case lumora::key::kPgUp: return Command::kPageUp;
    case lumora::key::kAltT: return Command::kTop;
    case lumora::key::kAltB: return Command::kBottom;
    case lumora::key::kAltL: return Command::kRepeat;
    case lumora::key::kAltD: return Command::kDelete;
    case lumora::key::kAltA: return Command::kAdd;
    case lumora::key::kAltS: return Command::kSearch;
    default: return Command::kNone;
  }
}

// The editors call out through these; the program plugs in the real help
// viewer.
struct EditorHooks {
  // Shows the help topic in FieldEditState::HelpTopic.
  std::function<void()> showHelp;
};

class TextFieldKeys;

// Shared by both field editors, the screens, the help viewer and the list
// editors for a whole run. What applies to one edit only is passed with that
// edit (TextFieldOptions), never left here for the next one.
struct EditContext {
  Dos& dos;
  ScreenColours& colours;
  FieldEditState& state;
  EditorHooks hooks;
  // The program's own keys for every text field edited in this context that
  // brings no keys of its own (see TextFieldKeys); none: editing keys only.
  TextFieldKeys* keys = nullptr;
};

}  // namespace lumora
