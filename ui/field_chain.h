#pragma once
// The field chain of a settings screen: the screen is a table of FieldRow
// rows, and one FieldChain walks it. The runner owns what every screen
// shares: placing the cursor, setting the help topic, choosing the editor,
// storing the value, repeating a field whose rule refuses the value, the
// circular order with its skips, and leaving the screen on FieldExit::kLeave.
// Whatever is special about a field lives in its row: a skip condition, a
// prompt step before the edit, a rule after it, a jump that replaces the
// usual previous or next field, an exit that is ignored.
//
// How one field is edited (FieldChain::Run):
//   1. before(step)                         (prompt step, may adjust the
//                                            setting; step.repeating tells
//                                            whether the field is edited again)
//   2. value = load()                       (the setting, as the editor shows it)
//   3. the editor: EditTextField (text, yes/no) or EditNumberField (number),
//      at (row, column), HelpTopic = helpTopic, with the row's text options
//      and keys, in the edit colour; a text is first cut to the width unless
//      NoCut().
//      An ItemLine() text then loses its leading blanks; when it still holds
//      a comma or starts with a double quote it is refused: tone 2, nothing
//      stored, after() not run, and the field is edited again (from 1)
//      showing that text
//   4. verdict = after(value, step)         (step.exit is the editor's;
//                                            the rule may change value)
//   5. the verdict's tone sounds; when verdict.store, store(value)
//   6. when verdict.repeat: back to 1 (the field is edited again from what
//      the setting now holds, or from the refused value when the verdict
//      keeps it, before the exit is looked at, so not even Esc leaves a
//      refused value)
//   7. the exit (kNext when IgnoreExitCode()): kLeave ends Run; kPrevious
//      goes to previous(), or else the nearest active field above
//      (wrapping); kNext to next(), or else the nearest active field below
//      (wrapping).
// A field whose active() is false is passed over in both directions; an
// explicit previous()/next() jump lands on the field it names (an index in
// the table). The chain is the table order: a screen of two columns lists
// the left column's fields, then the right column's.
//
// Writing a screen:
//   - Normalise the settings the drawing table changes first (defaults,
//     zeroed dependants), draw the labels with DrawLabels, build the
//     FieldChain, DrawValues(), then Run(). After Run, ExitCommand (set by
//     the field that left with kLeave) tells the menu where to go.
//   - A screen of one column lists its lines as LabelledField rows, the
//     label with the field on its line, and hands them to RunSettingsScreen.
//   - Rows come from the builders below: TextField, YesNoField (integer
//     setting, with YesWhen and the values stored for Y and for anything
//     else), YesNoTextField (a "Y"/"N" text), NumberField (int16, int32,
//     uint8, float; Decimals(n) for decimals). Load/store other shapes with
//     StoreWith, or set load/store directly.
//   - Text settings on item lines of SRCONFIG (read as delimited values)
//     are marked ItemLine(), which keeps commas, leading blanks and leading
//     double quotes out of them.
//   - Range rules go in After(), on the number before it is narrowed:
//       RepeatFromSetting(tone)  refuse; edit again from the stored value
//       StoreAndRepeat(tone)     store the refused (or a proposed) value and
//                                edit again showing it ("set to 1 and edited
//                                again", "becomes NodeHomeDir\WORK\")
//       RefuseAndRepeat(tone)    store nothing; edit again showing the
//                                refused value ("the field is edited again
//                                with the refused text")
//       Store()                  accept (the rule may first correct `value`,
//                                "0 is stored as 25")
//       Discard()                go on without storing
//   - Rules that change other fields' settings redraw them by the setting
//     the field edits: step.chain.DrawValueOf(s.SubsWarnDays).
//   - Prompt steps go in Before(): a prompt on row 24 or 23 (undo it in
//     After(), which also runs before a repeat and before Esc leaves, or in
//     the keys' Ended()), "a stored 0 is first changed to 1". Before() runs
//     on every edit, also when the chain comes back onto the field, so
//     prompts reappear.
//   - Keys of the program's own that only this field has (a file it edits,
//     a copy slot) come with Keys(): a layer made afresh for each edit, so
//     nothing of one field is left behind for the next.
//   - Extra fields that appear for some values only and are not part of the
//     circle (the IRQ and address of ports 3 and 4) are edited from inside
//     After() with step.chain.EditOnce(field, value), which edits a field row once
//     and returns its exit; the chain then goes on from the exit
//     of the field itself (step.exit), so those extra fields' own exits
//     are ignored.
//
// A typical table row, from the General Information #1 screen:
//
//   NumberField(12, 38, 179, 2, s.EventWarnMins)
//       .After([](FieldValue& v, FieldStep&) {
//         return (v.number >= 0 && v.number <= 60) ? Verdict::Store()
//                                                  : Verdict::RepeatFromSetting();
//       }),
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/edit_context.h"
#include "ui/text_field_editor.h"

namespace lumora {

enum class FieldKind {
  kText,    // EditTextField with the width and character rules of the row
  kYesNo,   // EditTextField, width 1, upper-casing, only Y and N
  kNumber,  // EditNumberField with digits and decimals
};

// The value of a field while it is edited: `text` for text and yes/no
// fields, `number` for number fields.
struct FieldValue {
  std::string text;
  double number = 0;
};

// What happens after an edit.
struct Verdict {
  bool store = true;   // store the value into the setting
  bool repeat = false; // edit the field again before looking at the exit
  int tone = 0;        // PlayTone number sounded first; 0 for none
  bool keepValue = false;  // a repeat edits this value, not the setting's

  static Verdict Store() { return {}; }
  // Stores the (possibly corrected) value and edits the field again, so it
  // shows the refused or proposed value.
  static Verdict StoreAndRepeat(int tone = 0) { return {true, true, tone}; }
  // Stores nothing; the field is edited again from the setting's value.
  static Verdict RepeatFromSetting(int tone = 0) { return {false, true, tone}; }
  // Stores nothing; the field is edited again showing the refused value, so
  // the sysop can mend it.
  static Verdict RefuseAndRepeat(int tone = 0) { return {false, true, tone, true}; }
  // Stores nothing and goes on.
  static Verdict Discard() { return {false, false, 0}; }
};

class FieldChain;
struct FieldRow;

// Passed to a field's hooks.
struct FieldStep {
  FieldChain& chain;
  EditContext& ctx;
  int index;           // of the field in the table
  FieldExit exit = FieldExit::kNext;  // how the editor was left (in after())
  bool repeating = false;  // the field is being edited again (in before())
};

struct FieldRow {
  int row = 1;
  int column = 1;
  int helpTopic = 0;
  FieldKind kind = FieldKind::kText;

  // Text fields.
  int width = 1;
  bool upperCase = false;
  bool digitsOnly = false;
  bool directory = false;  // TextFieldOptions::directory
  bool cursorBehindText = false;  // TextFieldOptions::cursorBehindText
  bool cutToWidth = true;
  // The setting is stored on an item line of SRCONFIG, whose reader would
  // drop leading blanks and end the value at a comma or take a leading
  // double quote as a quoted value: those are kept out (see Run).
  bool itemLine = false;
  // Number fields.
  int digits = 1;
  int decimals = 0;

  // The setting the row edits (set by the builders below), by which rules
  // name the rows of other settings.
  const void* setting = nullptr;
  // The setting as the field shows it, and back.
  std::function<FieldValue()> load;
  std::function<void(const FieldValue&)> store;
  // The text drawn by DrawValues; absent: the loaded text, or the number
  // without a leading blank.
  std::function<std::string()> show;

  // Absent: always active.
  std::function<bool()> active;
  // Jumps replacing the usual neighbour: the index to go to, or -1 for the
  // usual one.
  std::function<int()> previous;
  std::function<int()> next;
  // Prompt step before each edit of the field.
  std::function<void(FieldStep&)> before;
  // Rule after each edit; absent: store and go on.
  std::function<Verdict(FieldValue&, FieldStep&)> after;
  // The editor's exit is taken as kNext (next field).
  bool ignoreExitCode = false;
  // The field is drawn again (DrawValue) once its value is stored, so it
  // shows what the setting now holds (a value the rule changed).
  bool redrawAfterStore = false;
  // The program's keys for this text field (made for each edit); absent:
  // EditContext::keys.
  std::function<std::unique_ptr<TextFieldKeys>(EditContext&)> keys;

  // Builders for table rows.
  FieldRow& Upper() { upperCase = true; return *this; }
  FieldRow& Digits() { digitsOnly = true; return *this; }
  FieldRow& Directory() { directory = true; return *this; }
  FieldRow& CursorBehindText() { cursorBehindText = true; return *this; }
  FieldRow& Keys(std::function<std::unique_ptr<TextFieldKeys>(EditContext&)> layer) {
    keys = std::move(layer);
    return *this;
  }
  FieldRow& NoCut() { cutToWidth = false; return *this; }
  FieldRow& ItemLine() { itemLine = true; return *this; }
  FieldRow& Decimals(int count) { decimals = count; return *this; }
  FieldRow& When(std::function<bool()> condition) { active = std::move(condition); return *this; }
  FieldRow& Previous(std::function<int()> jump) { previous = std::move(jump); return *this; }
  FieldRow& Next(std::function<int()> jump) { next = std::move(jump); return *this; }
  FieldRow& Before(std::function<void(FieldStep&)> step) { before = std::move(step); return *this; }
  FieldRow& After(std::function<Verdict(FieldValue&, FieldStep&)> rule) {
    after = std::move(rule);
    return *this;
  }
  FieldRow& Show(std::function<std::string()> text) { show = std::move(text); return *this; }
  FieldRow& StoreWith(std::function<void(const FieldValue&)> action) {
    store = std::move(action);
    return *this;
  }
  FieldRow& IgnoreExitCode() { ignoreExitCode = true; return *this; }
  FieldRow& RedrawAfterStore() { redrawAfterStore = true; return *this; }
};

// ---- Rows for the usual kinds of setting ----------------------------------

// A text setting edited in a field of the width.
FieldRow TextField(int row, int column, int helpTopic, int width, std::string& setting);

// How a yes/no field shows an integer setting as "Y".
enum class YesWhen {
  kOne,      // the setting is 1
  kNonZero,  // the setting is not 0
  kZero,     // the setting is 0 (a question asked the other way round)
};
// A yes/no field over an integer setting: "Y" stores yesValue, anything else
// (also an empty answer after Alt-C) stores noValue.
FieldRow YesNoField(int row, int column, int helpTopic, std::int16_t& setting,
                     YesWhen shownYes = YesWhen::kOne, std::int16_t yesValue = 1,
                     std::int16_t noValue = 0);
FieldRow YesNoField(int row, int column, int helpTopic, std::uint8_t& setting,
                     YesWhen shownYes = YesWhen::kOne, std::uint8_t yesValue = 1,
                     std::uint8_t noValue = 0);
// A yes/no field edited directly on a text setting ("Y", "N" or empty).
FieldRow YesNoTextField(int row, int column, int helpTopic, std::string& setting);

// Number fields. Integer settings are rounded and kept within their type's
// range when stored; range rules belong in after(), which sees the number
// before it is narrowed.
FieldRow NumberField(int row, int column, int helpTopic, int digits, std::int16_t& setting);
FieldRow NumberField(int row, int column, int helpTopic, int digits, std::int32_t& setting);
FieldRow NumberField(int row, int column, int helpTopic, int digits, std::uint8_t& setting);
FieldRow NumberField(int row, int column, int helpTopic, int digits, float& setting);

// The answer "Y" of a yes/no field.
inline bool IsYes(const FieldValue& value) { return value.text == "Y"; }

// ---- Labels ----------------------------------------------------------------

enum class LabelStyle {
  kLabel,      // LabelColour
  kHighlight,  // yellow on blue (bright white on black on monochrome)
};
struct ScreenLabel {
  int row;
  int column;
  std::string_view text;
  LabelStyle style = LabelStyle::kLabel;
};
void DrawLabels(EditContext& ctx, std::span<const ScreenLabel> labels);

// A settings screen from the menu: its labels, every value (also those of
// fields the chain passes over), then the field chain until a field leaves.
void RunSettingsScreen(EditContext& ctx, std::span<const ScreenLabel> labels,
                       std::vector<FieldRow> fields);

// One line of a one-column settings screen: the label, drawn at the
// field's row from labelColumn in its style, and the field. A second field
// on the same line has an empty label; the first one's label then holds
// the text of both.
struct LabelledField {
  std::string_view label;
  FieldRow field;
  int labelColumn = 3;
  LabelStyle style = LabelStyle::kLabel;
};
// The same for a screen of such lines, in chain order.
void RunSettingsScreen(EditContext& ctx, std::vector<LabelledField> lines);
// The fields of the lines, in chain order.
std::vector<FieldRow> FieldsOf(std::vector<LabelledField> lines);

// ---- The runner ------------------------------------------------------------

// How a chain edits and draws its rows. Absent parts do what the settings
// screens do: text and yes/no rows with EditTextField, number rows with
// EditNumberField, in the edit colour; values drawn in the value colour
// (show() or the loaded text, a number without a leading blank). A program
// whose fields look and edit otherwise (the user editor) brings its own.
// The chain sets HelpTopic and places the cursor on the row before edit().
struct FieldEditor {
  std::function<FieldExit(EditContext& ctx, const FieldRow& field, FieldValue& value)> edit;
  std::function<void(EditContext& ctx, const FieldRow& field)> draw;
};

class FieldChain {
 public:
  FieldChain(EditContext& ctx, std::vector<FieldRow> fields, FieldEditor editor = {});

  // Writes the values of all fields (or only of the active ones, or only
  // the one at `index`) in the value colour at their rows and columns.
  void DrawValues(bool onlyActive = false);
  void DrawValue(int index);
  // The value of the field that edits `setting`.
  template <typename Setting>
  void DrawValueOf(const Setting& setting) {
    const int index = IndexOf(&setting);
    assert(index >= 0 && "no field of the chain edits this setting");
    if (index >= 0) DrawValue(index);
  }
  // The index of the field that edits the setting at that address; -1 when
  // no field does.
  int IndexOf(const void* setting) const;
  // Walks the chain from `first` (or the next active field after it) until
  // a field ends with FieldExit::kLeave. The value of that field is stored first.
  void Run(int first = 0);
  // Edits a field once and returns how the editor was left; `value` holds
  // the result. Nothing is loaded or stored and no hook runs; only an itemLine
  // text that does not fit its line is refused (tone 2) and edited again.
  FieldExit EditOnce(const FieldRow& field, FieldValue& value);

  // The usual neighbours (with the skips and jumps applied).
  int PreviousOf(int index) const;
  int NextOf(int index) const;
  // The active field a click that ended the last edit landed on, or -1;
  // the click is forgotten.
  int ClickedField();

  EditContext& Context() { return ctx_; }
  const FieldRow& Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  int Size() const { return static_cast<int>(fields_.size()); }

 private:
  bool IsActive(int index) const;
  int Step(int index, int direction) const;
  FieldExit Edit(const FieldRow& field, FieldValue& value);
  static bool FitsItemLineRule(const FieldRow& field, FieldValue& value);

  EditContext& ctx_;
  std::vector<FieldRow> fields_;
  FieldEditor editor_;
};

// The text of a number without a leading blank, as the screens draw values:
// integral values as integers, others in their shortest single-precision
// form ("5", "-3", "1.5", ".25").
std::string PlainNumberText(double value);

}  // namespace lumora
