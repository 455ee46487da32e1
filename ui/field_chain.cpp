/*
 * Builds the rows of a settings screen, draws them and walks the user through them. The row
 * builders tie a field to the caller's variable through load and store functions, so the chain
 * itself handles just a FieldValue. Run edits a copy of the value, lets the row's rule judge it,
 * stores it if the verdict says so and then picks the next row from a click, a jump or the table
 * order. The editors report back through the shared FieldEditState, whose command and click have
 * to be dropped before a repeated edit. Indices are positions in the table and have to be in
 * range.
 */
#include "ui/field_chain.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "common/number_picture.h"
#include "common/settings.h"
#include "ui/number_field_editor.h"
#include "ui/text_field_editor.h"

namespace lumora {

// Whole numbers within the 32-bit range go through the integer format, so 70000 is not put through
// the single's text form; .25 fails the trunc test and takes the other path. The finite test keeps
// NaN and infinity away from the integer cast.
std::string PlainNumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) &&
      std::fabs(value) <= std::numeric_limits<std::int32_t>::max()) {
    return FormatNumberText(static_cast<std::int32_t>(value));
  }
  return FormatNumberText(static_cast<float>(value));
}

namespace {

// Rounds half away from zero and clamps to the type: for a std::uint8_t, 2.5 gives 3, 300 gives
// 255 and -5 gives 0. The limits are compared as doubles before the cast, because casting a number
// the type cannot hold is undefined.
template <typename Integer>
Integer RoundedInto(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  constexpr auto low = static_cast<double>(std::numeric_limits<Integer>::min());
  constexpr auto high = static_cast<double>(std::numeric_limits<Integer>::max());
  if (rounded <= low) return std::numeric_limits<Integer>::min();
  if (rounded >= high) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(rounded);
}

// The width of a text field on screen; 0 for a number field.
int TextWidth(const FieldRow& field) {
  switch (field.kind) {
    case FieldKind::kText: return field.width;
    case FieldKind::kYesNo: return 1;
    case FieldKind::kNumber: return 0;
  }
  return 0;
}

// A text as a field shows it: cut to the field's width, so that a longer
// value read from a file stays inside its field, and NUL bytes (which some
// files hold as padding) drawn as blanks.
std::string ShownText(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

// Row 24 tells the sysop, as the field is entered, that the value is longer
// than the field and that only what the field shows will be kept.
constexpr int kNoticeRow = 24;
constexpr std::uint8_t kNoticeColour = 0x70;  // black on light grey, as the file prompts

// With a two-digit width the notice is 71 characters long, so it starts at column (80 - 71) / 2 =
// 4 and ends at column 74, inside the cleared box.
void ShowTooLongNotice(EditContext& ctx, int width) {
  const std::string notice =
      " This value is longer than its field: only " + std::to_string(width) + " characters will be kept! ";
  ctx.dos.ClearBox(kNoticeRow, 4, kNoticeRow, 77, ctx.colours.screenColour);
  ctx.dos.PrintAt(notice, kNoticeRow, (80 - static_cast<int>(notice.size())) / 2, kNoticeColour);
}

FieldRow Placed(int row, int column, int helpTopic, FieldKind kind) {
  FieldRow field;
  field.row = row;
  field.column = column;
  field.helpTopic = helpTopic;
  field.kind = kind;
  return field;
}

// The lambdas hold a reference to the caller's variable, not a copy, so it must outlive the row
// and any chain built from it.
template <typename Integer>
FieldRow IntegerField(int row, int column, int helpTopic, int digits, Integer& setting) {
  FieldRow field = Placed(row, column, helpTopic, FieldKind::kNumber);
  field.digits = digits;
  field.setting = &setting;
  field.load = [&setting] { return FieldValue{{}, static_cast<double>(setting)}; };
  field.store = [&setting](const FieldValue& v) { setting = RoundedInto<Integer>(v.number); };
  return field;
}

// What shows as Y and what Y stores are separate choices. With kNonZero and a yesValue of 1, a
// setting of 5 shows Y and becomes 1 once the field is left with Y and stored. With kZero the
// caller has to give 0 as yesValue, or a stored Y would come back as N.
template <typename Integer>
FieldRow IntegerYesNoField(int row, int column, int helpTopic, Integer& setting, YesWhen shownYes,
                            Integer yesValue, Integer noValue) {
  FieldRow field = Placed(row, column, helpTopic, FieldKind::kYesNo);
  field.setting = &setting;
  field.load = [&setting, shownYes] {
    bool yes = false;
    switch (shownYes) {
      case YesWhen::kOne: yes = setting == 1; break;
      case YesWhen::kNonZero: yes = setting != 0; break;
      case YesWhen::kZero: yes = setting == 0; break;
    }
    return FieldValue{yes ? "Y" : "N", 0};
  };
  field.store = [&setting, yesValue, noValue](const FieldValue& v) {
    setting = IsYes(v) ? yesValue : noValue;
  };
  return field;
}

}  // namespace

// Passing through a field can change its setting: a text longer than the width is cut before the
// edit, and the cut text is what gets stored, unless the row has NoCut().
FieldRow TextField(int row, int column, int helpTopic, int width, std::string& setting) {
  FieldRow field = Placed(row, column, helpTopic, FieldKind::kText);
  field.width = width;
  field.setting = &setting;
  field.load = [&setting] { return FieldValue{setting, 0}; };
  field.store = [&setting](const FieldValue& v) { setting = v.text; };
  return field;
}

FieldRow YesNoField(int row, int column, int helpTopic, std::int16_t& setting, YesWhen shownYes,
                     std::int16_t yesValue, std::int16_t noValue) {
  return IntegerYesNoField(row, column, helpTopic, setting, shownYes, yesValue, noValue);
}
FieldRow YesNoField(int row, int column, int helpTopic, std::uint8_t& setting, YesWhen shownYes,
                     std::uint8_t yesValue, std::uint8_t noValue) {
  return IntegerYesNoField(row, column, helpTopic, setting, shownYes, yesValue, noValue);
}

// Starts as a text field so that load and store work on the string itself; only the kind changes,
// which selects the yes/no editing.
FieldRow YesNoTextField(int row, int column, int helpTopic, std::string& setting) {
  FieldRow field = TextField(row, column, helpTopic, 1, setting);
  field.kind = FieldKind::kYesNo;
  return field;
}

FieldRow NumberField(int row, int column, int helpTopic, int digits, std::int16_t& setting) {
  return IntegerField(row, column, helpTopic, digits, setting);
}
FieldRow NumberField(int row, int column, int helpTopic, int digits, std::int32_t& setting) {
  return IntegerField(row, column, helpTopic, digits, setting);
}
FieldRow NumberField(int row, int column, int helpTopic, int digits, std::uint8_t& setting) {
  return IntegerField(row, column, helpTopic, digits, setting);
}
FieldRow NumberField(int row, int column, int helpTopic, int digits, float& setting) {
  FieldRow field = Placed(row, column, helpTopic, FieldKind::kNumber);
  field.digits = digits;
  field.setting = &setting;
  // Loaded through the single's own shortest text, so that the editor rounds
  // the decimals the sysop sees (2.675 shows as 2.68, not as the 2.67499...
  // that the single widens to).
  field.load = [&setting] {
    return FieldValue{{}, std::strtod(FormatNumberText(setting).c_str(), nullptr)};
  };
  field.store = [&setting](const FieldValue& v) { setting = static_cast<float>(v.number); };
  field.show = [&setting] { return FormatNumberText(setting); };
  return field;
}

void DrawLabels(EditContext& ctx, std::span<const ScreenLabel> labels) {
  for (const ScreenLabel& label : labels) {
    const std::uint8_t colour = label.style == LabelStyle::kHighlight
                                    ? ctx.colours.LabelAttr(14, 1)
                                    : ctx.colours.labelColour;
    ctx.dos.PrintAt(label.text, label.row, label.column, colour);
  }
}

void RunSettingsScreen(EditContext& ctx, std::span<const ScreenLabel> labels,
                       std::vector<FieldRow> fields) {
  DrawLabels(ctx, labels);
  FieldChain chain(ctx, std::move(fields));
  chain.DrawValues();
  chain.Run();
}

std::vector<FieldRow> FieldsOf(std::vector<LabelledField> lines) {
  std::vector<FieldRow> fields;
  for (LabelledField& line : lines) fields.push_back(std::move(line.field));
  return fields;
}

void RunSettingsScreen(EditContext& ctx, std::vector<LabelledField> lines) {
  std::vector<ScreenLabel> labels;
  // The labels have to be gathered before FieldsOf moves the rows out of the lines.
  for (const LabelledField& line : lines) {
    if (!line.label.empty()) {
      labels.push_back({line.field.row, line.labelColumn, line.label, line.style});
    }
  }
  RunSettingsScreen(ctx, labels, FieldsOf(std::move(lines)));
}

FieldChain::FieldChain(EditContext& ctx, std::vector<FieldRow> fields, FieldEditor editor)
    : ctx_(ctx), fields_(std::move(fields)), editor_(std::move(editor)) {}

// Compares addresses, not values, so two settings that hold the same number stay apart; the first
// row that matches wins.
int FieldChain::IndexOf(const void* setting) const {
  for (int i = 0; i < Size(); ++i) {
    if (Field(i).setting == setting) return i;
  }
  return -1;
}

// A chain's own draw function replaces everything here. Otherwise show() wins over load(), and a
// row with neither draws an empty text, which for a number is a blank picture.
void FieldChain::DrawValue(int index) {
  const FieldRow& field = Field(index);
  if (editor_.draw) {
    editor_.draw(ctx_, field);
    return;
  }
  std::string text;
  if (field.show) {
    text = field.show();
  } else if (field.load) {
    const FieldValue value = field.load();
    text = field.kind == FieldKind::kNumber ? PlainNumberText(value.number) : value.text;
  }
  // A number is redrawn over the whole picture, so a shorter value leaves
  // no digits of a longer one behind.
  if (field.kind == FieldKind::kNumber) {
    const auto width = static_cast<std::size_t>(NumberPictureWidth(field.digits, field.decimals));
    if (text.size() < width) text.resize(width, ' ');
  } else {
    text = ShownText(std::move(text), TextWidth(field));
  }
  ctx_.dos.PrintAt(text, field.row, field.column, ctx_.colours.valueColour);
}

void FieldChain::DrawValues(bool onlyActive) {
  for (int i = 0; i < Size(); ++i) {
    if (!onlyActive || IsActive(i)) DrawValue(i);
  }
}

bool FieldChain::IsActive(int index) const {
  const FieldRow& field = Field(index);
  return !field.active || field.active();
}

// Adding count keeps the remainder from going negative: from row 0 of 5, a step of -1 gives (0 - 1
// + 5) % 5 = 4. The last try is the starting row itself, and if no row is active the index comes
// back unchanged.
int FieldChain::Step(int index, int direction) const {
  const int count = Size();
  int i = index;
  for (int tries = 0; tries < count; ++tries) {
    i = (i + direction + count) % count;
    if (IsActive(i)) return i;
  }
  return index;
}

// A jump outside the table, such as -1, falls back to the usual step. A valid jump is taken
// without asking whether its row is active.
int FieldChain::PreviousOf(int index) const {
  const FieldRow& field = Field(index);
  if (field.previous) {
    const int jump = field.previous();
    if (jump >= 0 && jump < Size()) return jump;
  }
  return Step(index, -1);
}

int FieldChain::ClickedField() {
  FieldEditState& state = ctx_.state;
  // Reading the click clears it, so it can move the chain just once, even when it lands on no
  // field.
  const int row = std::exchange(state.ClickedRow, 0);
  const int col = std::exchange(state.ClickedColumn, 0);
  if (row == 0) return -1;
  for (int i = 0; i < Size(); ++i) {
    const FieldRow& field = Field(i);
    const int width = field.kind == FieldKind::kNumber ? NumberPictureWidth(field.digits, field.decimals)
                                                        : TextWidth(field);
    if (field.row == row && col >= field.column && col < field.column + width && IsActive(i)) return i;
  }
  return -1;
}

int FieldChain::NextOf(int index) const {
  const FieldRow& field = Field(index);
  if (field.next) {
    const int jump = field.next();
    if (jump >= 0 && jump < Size()) return jump;
  }
  return Step(index, +1);
}

// Changes the value as well as testing it: two blanks and AB become AB, and a text of blanks
// becomes empty. The rule and the store that follow therefore see the trimmed text.
bool FieldChain::FitsItemLineRule(const FieldRow& field, FieldValue& value) {
  if (!field.itemLine || field.kind == FieldKind::kNumber) return true;
  // The reader skips leading blanks anyway, so they are simply dropped.
  const std::size_t first = value.text.find_first_not_of(' ');
  value.text.erase(0, first == std::string::npos ? value.text.size() : first);
  return FitsItemLine(value.text);
}

FieldExit FieldChain::EditOnce(const FieldRow& field, FieldValue& value) {
  for (;;) {
    const FieldExit exit = Edit(field, value);
    if (FitsItemLineRule(field, value)) return exit;
    ctx_.dos.PlayTone(2);
  }
}

FieldExit FieldChain::Edit(const FieldRow& field, FieldValue& value) {
  Dos& dos = ctx_.dos;
  FieldEditState& state = ctx_.state;
  state.HelpTopic = field.helpTopic;
  dos.Locate(field.row, field.column);
  if (editor_.edit) return editor_.edit(ctx_, field, value);
  FieldExit exit = FieldExit::kNext;
  switch (field.kind) {
    case FieldKind::kText:
    case FieldKind::kYesNo: {
      const bool yesNo = field.kind == FieldKind::kYesNo;
      const int width = TextWidth(field);
      const bool tooLong = field.cutToWidth && static_cast<int>(value.text.size()) > width;
      // Owns the row's fresh key layer until the edit is over; layer is a plain pointer to it, or
      // to the program's shared one.
      const std::unique_ptr<TextFieldKeys> keys = field.keys ? field.keys(ctx_) : nullptr;
      TextFieldKeys* const layer = keys ? keys.get() : ctx_.keys;
      // The notice covers row 24 while the field is edited: a file prompt
      // there is blanked by the field's keys when the field ends, anything
      // else (a field of the screen) comes back as it was.
      const bool filePrompt = layer != nullptr && layer->ClearsRow24();
      ScreenArea noticeRow;
      // Row 24 has to be saved before the notice is drawn over it. tooLong is fixed before the
      // text is cut, so the restore below still knows that the notice was shown.
      if (tooLong) {
        dos.SaveScreenArea(kNoticeRow, 1, kNoticeRow, 80, noticeRow);
        ShowTooLongNotice(ctx_, width);
        value.text.resize(static_cast<std::size_t>(width));
      }
      exit = EditTextField(ctx_, value.text,
                           {.width = width,
                            .digitsOnly = field.digitsOnly && !yesNo,
                            .yesNoOnly = yesNo,
                            .upperCase = yesNo || field.upperCase,
                            .directory = field.directory,
                            .cursorBehindText = field.cursorBehindText,
                            .column = field.column,
                            .colour = ctx_.colours.editColour,
                            .keys = layer,
                            .mouse = true});
      if (tooLong && !filePrompt) dos.RestoreScreenArea(kNoticeRow, 1, kNoticeRow, 80, noticeRow);
      break;
    }
    case FieldKind::kNumber:
      exit = EditNumberField(ctx_, value.number,
                             {.digits = field.digits,
                              .decimals = field.decimals,
                              .column = field.column,
                              .colour = ctx_.colours.editColour,
                              .mouse = true});
      break;
  }
  return exit;
}

void FieldChain::Run(int first) {
  if (Size() == 0) return;
  int index = first;
  if (!IsActive(index)) index = Step(index, +1);
  for (;;) {
    const FieldRow& field = Field(index);
    // One step serves all edits of this visit: repeating stays true until the chain leaves the
    // row, and before() and after() share the object.
    FieldStep step{*this, ctx_, index};
    FieldExit exit = FieldExit::kNext;
    std::optional<FieldValue> refused;  // edited again instead of the setting
    for (;;) {
      if (field.before) field.before(step);
      // A refused value is used for one repeat only. Clearing it means that a later
      // RepeatFromSetting loads the setting again.
      FieldValue value = refused ? *refused : field.load ? field.load() : FieldValue{};
      refused.reset();
      exit = Edit(field, value);
      step.exit = exit;
      const Verdict verdict = !FitsItemLineRule(field, value) ? Verdict::RefuseAndRepeat(2)
                              : field.after                   ? field.after(value, step)
                                                              : Verdict::Store();
      if (verdict.tone != 0) ctx_.dos.PlayTone(verdict.tone);
      if (verdict.store && field.store) {
        field.store(value);
        if (field.redrawAfterStore) DrawValue(index);
      }
      if (!verdict.repeat) break;
      if (verdict.keepValue) refused = value;
      // The refused edit's command key must not decide where the repeated
      // edit goes: the numeric editor does not empty ExitCommand itself, so
      // a later Esc would follow it instead of going back to the menu.
      ctx_.state.ExitCommand = Command::kNone;
      // A click that ended the refused edit would otherwise pull the chain to another field after
      // the repeat.
      ctx_.state.ClickedRow = 0;
      step.repeating = true;
    }
    // Has to precede the test for kLeave, so that Esc in such a row moves on instead of closing
    // the screen.
    if (field.ignoreExitCode) exit = FieldExit::kNext;
    if (exit == FieldExit::kLeave) return;
    // A click ends an edit as Enter does, so it is looked at before the neighbours; a click on no
    // active field leaves the choice to them.
    if (const int clicked = ClickedField(); clicked >= 0) {
      index = clicked;
      continue;
    }
    index = exit == FieldExit::kPrevious ? PreviousOf(index) : NextOf(index);
  }
}

}  // namespace lumora
