#pragma once
// What the field editors, the screens and the help viewer of the
// configuration utility share for a whole run: the screen colours, the field
// edit state, and the hooks through which the editors reach the help viewer,
// the external editors and the list-file editors.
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

// Shared by both field editors, the screens, the help viewer and the list
// editors. The one-shot members are set by a caller just before one edit and
// cleared by the text field editor when that edit returns.
struct FieldEditState {
  int HelpTopic = 0;
  std::string ExitCommand;
  int LastKey = 0;
  bool FileField = false;       // one-shot: F2/F3 start the external editor
  bool NoGraphicsEdit = false;  // F3 is ignored
  bool BaseNameCheck = false;   // one-shot: display-file base name rule
  bool DirectoryField = false;  // the value ends in exactly one backslash
  bool ListMode = false;        // editing a cell of a list-file editor
  int ListKind = 0;             // 1 dir list, 2 download paths, 3 bulletins, 4 doors
  bool DirListActive = false;
  bool ListEditorActive = false;
  std::string ListFileName;
  // The directory list editor's view, kept for the whole run: off shows the
  // subdirectories and levels, on the categories.
  bool DirListView = false;
  std::array<std::string, 12> CopySlots;
  int TypingState = 0;
  // The indicator states last written on row 25 (Caps, Insert, Num); 100
  // matches no state and forces a redraw.
  std::array<int, 3> KeyStatusShown{100, 100, 100};
};

// The keys that leave a field with exit code 2 and hand the screen a
// command in ExitCommand: the screen moves and the Alt keys of the list and
// conference screens. Empty for every other key.
inline std::string_view ScreenCommandOf(int code) {
  switch (code) {
    case lumora::key::kPgDn: return "dn";
    case lumora::key::kPgUp: return "up";
    case lumora::key::kAltT: return "T";
    case lumora::key::kAltB: return "B";
    case lumora::key::kAltL: return "R";
    case lumora::key::kAltD: return "D";
    case lumora::key::kAltA: return "A";
    case lumora::key::kAltS: return "S";
    default: return {};
  }
}

// The editors call out through these; the program plugs in the real help
// viewer, external editor launch and list-file editors.
struct EditorHooks {
  // Shows the help topic in FieldEditState::HelpTopic.
  std::function<void()> showHelp;
  // F2 (text) or F3 (graphics) on a file field, with the file name.
  std::function<void(int key, const std::string& file)> editWithExternalEditor;
  // F2 on a list field: the list-file editor of the kind, on the file.
  std::function<void(int kind, const std::string& file)> editListFile;
};

struct EditContext {
  Dos& dos;
  ScreenColours& colours;
  FieldEditState& state;
  EditorHooks hooks;
  // The editor definitions (first two lines of LMRASM.CFG).
  std::string textEditorCommand;
  std::string graphicsEditorCommand;
};

}  // namespace lumora
