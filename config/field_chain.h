#pragma once
// The field chain of a settings screen: the screen is a table of FieldSpec
// rows, and one FieldChain walks it. The runner owns what every screen
// shares: placing the cursor, setting the help topic, choosing the editor,
// storing the value, repeating a field whose rule refuses the value, the
// circular order with its skips, and leaving the screen on exit code 2.
// Whatever is special about a field lives in its row: a skip condition, a
// prompt step before the edit, a rule after it, a jump that replaces the
// usual previous or next field, an exit code that is ignored.
//
// How one field is edited (FieldChain::Run):
//   1. before(step)                         (prompt step, may adjust the
//                                            setting; step.repeating tells
//                                            whether the field is edited again)
//   2. value = load()                       (the setting, as the editor shows it)
//   3. the editor: EditTextField (text, yes/no) or EditNumberField (number),
//      at (row, column), HelpTopic = helpTopic, DirectoryField = directory;
//      a text is first cut to the width unless cutToWidth is false.
//      An itemLine text then loses its leading blanks; when it still holds
//      a comma or starts with a double quote it is refused: tone 2, nothing
//      stored, after() not run, and the field is edited again (from 1)
//      showing that text
//   4. verdict = after(value, step)         (step.exitCode is the editor's;
//                                            the rule may change value)
//   5. the verdict's tone sounds; when verdict.store, store(value)
//   6. when verdict.repeat: back to 1 (the field is edited again from what
//      the setting now holds, or from the refused value when the verdict
//      keeps it, before the exit code is looked at, so not even Esc leaves a
//      refused value)
//   7. exit code (0 when ignoreExitCode): 2 ends Run; 1 goes to previous(),
//      or else the nearest active field above (wrapping); anything else to
//      next(), or else the nearest active field below (wrapping).
// A field whose active() is false is passed over in both directions; an
// explicit previous()/next() jump lands on the field it names.
//
// A typical table row, from the General Information #1 screen:
//
//   NumberField(12, 38, 179, 2, s.EventWarnMins)
//       .After([](FieldValue& v, FieldStep&) {
//         return (v.number >= 0 && v.number <= 60) ? Verdict::Store()
//                                                  : Verdict::RepeatFromSetting();
//       }),
//
// Rules that need more than one field (an extra pair of fields that appear
// for some values, say) edit them from inside after() with
// step.chain.EditOnce(spec, value), which edits a spec once and returns its
// exit code without any of the chain's steps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/edit_context.h"

namespace lumora {

enum class FieldKind {
  kText,    // EditTextField with the width and character rules of the spec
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
  bool repeat = false; // edit the field again before looking at the exit code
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
struct FieldSpec;

// Passed to a field's hooks.
struct FieldStep {
  FieldChain& chain;
  EditContext& ctx;
  int index;           // of the field in the table
  int exitCode = 0;    // the editor's exit code (in after())
  bool repeating = false;  // the field is being edited again (in before())
};

struct FieldSpec {
  int row = 1;
  int column = 1;
  int helpTopic = 0;
  FieldKind kind = FieldKind::kText;

  // Text fields.
  int width = 1;
  bool upperCase = false;
  bool digitsOnly = false;
  bool directory = false;  // DirectoryField is set around the edit
  bool cutToWidth = true;
  // The setting is stored on an item line of SRCONFIG, whose reader would
  // drop leading blanks and end the value at a comma or take a leading
  // double quote as a quoted value: those are kept out (see Run).
  bool itemLine = false;
  // Number fields.
  int digits = 1;
  int decimals = 0;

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
  // The editor's exit code is taken as 0 (next field).
  bool ignoreExitCode = false;

  // Builders for table rows.
  FieldSpec& Upper() { upperCase = true; return *this; }
  FieldSpec& Digits() { digitsOnly = true; return *this; }
  FieldSpec& Directory() { directory = true; return *this; }
  FieldSpec& NoCut() { cutToWidth = false; return *this; }
  FieldSpec& ItemLine() { itemLine = true; return *this; }
  FieldSpec& Decimals(int count) { decimals = count; return *this; }
  FieldSpec& When(std::function<bool()> condition) { active = std::move(condition); return *this; }
  FieldSpec& Previous(std::function<int()> jump) { previous = std::move(jump); return *this; }
  FieldSpec& Next(std::function<int()> jump) { next = std::move(jump); return *this; }
  FieldSpec& Before(std::function<void(FieldStep&)> step) { before = std::move(step); return *this; }
  FieldSpec& After(std::function<Verdict(FieldValue&, FieldStep&)> rule) {
    after = std::move(rule);
    return *this;
  }
  FieldSpec& Show(std::function<std::string()> text) { show = std::move(text); return *this; }
  FieldSpec& IgnoreExitCode() { ignoreExitCode = true; return *this; }
};

// ---- Rows for the usual kinds of setting ----------------------------------

// A text setting edited in a field of the width.
FieldSpec TextField(int row, int column, int helpTopic, int width, std::string& setting);

// How a yes/no field shows an integer setting as "Y".
enum class YesWhen {
  kOne,      // the setting is 1
  kNonZero,  // the setting is not 0
  kZero,     // the setting is 0 (a question asked the other way round)
};
// A yes/no field over an integer setting: "Y" stores yesValue, anything else
// (also an empty answer after Alt-C) stores noValue.
FieldSpec YesNoField(int row, int column, int helpTopic, std::int16_t& setting,
                     YesWhen shownYes = YesWhen::kOne, std::int16_t yesValue = 1,
                     std::int16_t noValue = 0);
// A yes/no field edited directly on a text setting ("Y", "N" or empty).
FieldSpec YesNoTextField(int row, int column, int helpTopic, std::string& setting);

// Number fields. Integer settings are rounded and kept within their type's
// range when stored; range rules belong in after(), which sees the number
// before it is narrowed.
FieldSpec NumberField(int row, int column, int helpTopic, int digits, std::int16_t& setting);
FieldSpec NumberField(int row, int column, int helpTopic, int digits, std::int32_t& setting);
FieldSpec NumberField(int row, int column, int helpTopic, int digits, float& setting);

// The answer "Y" of a yes/no field.
inline bool IsYes(const FieldValue& value) { return value.text == "Y"; }

// ---- Labels ----------------------------------------------------------------

enum class LabelStyle {
  kLabel,      // LabelColour
  kHighlight,  // yellow on blue (bright white on black on monochrome)
};
struct LabelSpec {
  int row;
  int column;
  std::string_view text;
  LabelStyle style = LabelStyle::kLabel;
};
void DrawLabels(EditContext& ctx, const std::vector<LabelSpec>& labels);

// ---- The runner ------------------------------------------------------------

class FieldChain {
 public:
  FieldChain(EditContext& ctx, std::vector<FieldSpec> fields);

  // Writes the values of all fields (or only of the active ones, or only
  // the one at `index`) in the value colour at their rows and columns.
  void DrawValues(bool onlyActive = false);
  void DrawValue(int index);
  // Walks the chain from `first` (or the next active field after it) until
  // a field ends with exit code 2. The value of that field is stored first.
  void Run(int first = 0);
  // Edits a field once and returns the editor's exit code; `value` holds the
  // result. Nothing is loaded or stored and no hook runs; only an itemLine
  // text that does not fit its line is refused (tone 2) and edited again.
  int EditOnce(const FieldSpec& field, FieldValue& value);

  // The usual neighbours (with the skips and jumps applied).
  int PreviousOf(int index) const;
  int NextOf(int index) const;

  EditContext& Context() { return ctx_; }
  const FieldSpec& Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  int Size() const { return static_cast<int>(fields_.size()); }

 private:
  bool IsActive(int index) const;
  int Step(int index, int direction) const;
  int Edit(const FieldSpec& field, FieldValue& value);
  static bool FitsItemLineRule(const FieldSpec& field, FieldValue& value);

  EditContext& ctx_;
  std::vector<FieldSpec> fields_;
};

// The text of a number without a leading blank, as the screens draw values:
// integral values as integers, others in their shortest single-precision
// form ("5", "-3", "1.5", ".25").
std::string PlainNumberText(double value);

}  // namespace lumora
