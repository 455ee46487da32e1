#include "ui/text_field_editor.h"

#include <algorithm>
#include <cstdio>

#include "common/dos_path.h"
#include "common/text.h"
#include "ui/key_status.h"
#include "platform/keys.h"

namespace lumora {

int CopySlotOf(int helpTopic) {
  for (int i = 0; i < 12; ++i) {
    if (kCopySlotTopics[i] == helpTopic) return i;
  }
  return -1;
}

namespace {

// The message base path field starts with the cursor behind its text.
constexpr int kMessagePathTopic = 101;
constexpr int kExtendedNine = -9;
// Yellow on black: a finished cell of a list-file editor.
constexpr std::uint8_t kListCellColour = 0x0e;
// Black on light grey: the file prompts on row 24.
constexpr std::uint8_t kPromptColour = 0x70;

}  // namespace

TextFieldModel::TextFieldModel(std::string_view entry, TextFieldOptions options,
                               FieldEditState& state)
    : options_(options), state_(state), entry_(PaddedAtLeast(entry, options.width)) {
  Restart();
}

void TextFieldModel::Restart() {
  state_.ExitCommand.clear();
  state_.TypingState = 0;
  Reinitialise(TrimRight(entry_));
  // The message path starts with the cursor behind its text; a path that
  // fills the field starts on its last character instead, since a cursor
  // past the last column would end the field before it could be edited (and
  // a refused path would come back to its refusal without end).
  if (state_.HelpTopic == kMessagePathTopic) p_ = std::min(n_ + 1, options_.width);
}

void TextFieldModel::Reinitialise(std::string_view working) {
  exitCode_ = 0;
  wantsEnd_ = false;
  insert_ = false;
  p_ = 1;
  n_ = static_cast<int>(working.size());
  text_ = PaddedAtLeast(working, options_.width);
}

std::string TextFieldModel::TrimmedText() const { return TrimRight(text_.substr(0, static_cast<std::size_t>(n_))); }

std::string TextFieldModel::ExternalFileName(int key) const {
  std::string name = TrimRight(text_);
  if (key == key::kF3) name += "G.";
  return name;
}

TextFieldAction TextFieldModel::Apply(int key) {
  if (WantsEnd()) return TextFieldAction::kNone;
  TextFieldAction action = TextFieldAction::kNone;
  if (key::IsExtended(key)) {
    action = Extended(key);
  } else if (key >= 32) {
    action = Printable(key);
  } else {
    switch (key) {
      case key::kBackspace:
        if (p_ > 1) {
          --p_;
          Delete();
        }
        break;
      case key::kTab:
      case key::kEnter:
        End(exitCode_);
        break;
      case key::kEscape:
        End(2);
        break;
      default:
        break;  // other control codes are ignored
    }
  }
  // Insert mode ends as soon as the cursor is behind the end of the text.
  if (n_ < p_) insert_ = false;
  return action;
}

TextFieldAction TextFieldModel::Printable(int code) {
  char c = static_cast<char>(code);
  if (options_.upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (options_.digitsOnly && !(c >= '0' && c <= '9')) return TextFieldAction::kRefuse;
  if (options_.yesNoOnly && c != 'Y' && c != 'N') return TextFieldAction::kRefuse;
  const int width = options_.width;
  const int at = p_;
  ++p_;
  if (!insert_) {
    SetAt(at, c);
    if (at > n_) n_ = at;
    if (n_ == width && n_ < p_) End(exitCode_);
  } else {
    ++n_;
    text_.insert(static_cast<std::size_t>(at - 1), 1, c);
    text_.resize(static_cast<std::size_t>(width));
    if (n_ == width) End(exitCode_);
  }
  return TextFieldAction::kNone;
}

void TextFieldModel::Delete() {
  if (p_ > n_) return;
  text_.erase(static_cast<std::size_t>(p_ - 1), 1);
  text_.push_back(' ');
  --n_;
}

void TextFieldModel::CopySlotToField() {
  const int slot = CopySlotOf(state_.HelpTopic);
  if (slot < 0) return;
  std::string copied = state_.CopySlots[static_cast<std::size_t>(slot)];
  // An empty slot leaves the field as it is: taking it would empty the value
  // while the screen still shows the old text.
  if (copied.empty()) return;
  if (static_cast<int>(copied.size()) > options_.width) copied.resize(static_cast<std::size_t>(options_.width));
  text_ = PaddedAtLeast(copied, options_.width);
  n_ = static_cast<int>(copied.size());
  End(0);
}

TextFieldAction TextFieldModel::Extended(int key) {
  const bool listMode = state_.ListMode;
  if (const std::string_view command = ScreenCommandOf(key); !command.empty()) {
    // A list editor reads Alt-L from LastKey itself.
    EndWithCommand(listMode && key == key::kAltL ? std::string_view() : command);
    return TextFieldAction::kNone;
  }
  switch (key) {
    case key::kShiftTab:
    case key::kUp:
      End(1);
      break;
    case key::kAltC:
      if (!listMode) Reinitialise("");
      break;
    case key::kHome:
      p_ = 1;
      break;
    case key::kLeft:
      if (p_ == 1) End(1); else --p_;
      break;
    case key::kRight:
      ++p_;
      break;
    case key::kEnd:
      p_ = n_ + 1;
      break;
    case key::kDown:
      End(exitCode_);
      break;
    case key::kIns:
      if (insert_) {
        insert_ = false;
      } else if (p_ <= n_ && n_ < options_.width) {
        insert_ = true;
      }
      break;
    case key::kDel:
      Delete();
      break;
    case key::kCtrlLeft: {
      if (p_ > 1) {
        int q = p_ - 1;
        while (q >= 1 && At(q) == ' ') --q;
        while (q >= 1 && At(q) != ' ') --q;
        p_ = q + 1;
      }
      break;
    }
    case key::kCtrlRight: {
      int q = p_;
      while (q <= n_ && At(q) != ' ') ++q;
      while (q <= n_ && At(q) == ' ') ++q;
      if (q <= n_) p_ = q;
      break;
    }
    case key::kCtrlEnd:
      if (listMode) {
        End(2);
      } else if (p_ <= n_) {
        for (int i = p_; i <= n_; ++i) SetAt(i, ' ');
        n_ = p_ - 1;
      }
      break;
    case key::kAltR:
      if (listMode) End(exitCode_); else Restart();
      break;
    case key::kCtrlPgDn:
    case key::kCtrlPgUp:
    case key::kAltI:
    case key::kCtrlHome:
    case kExtendedNine:
      EndWithCommand("");
      break;
    case key::kF7: {
      const int slot = CopySlotOf(state_.HelpTopic);
      if (slot >= 0) {
        state_.CopySlots[static_cast<std::size_t>(slot)] = TrimRight(entry_);
        CopySlotToField();
      }
      break;
    }
    case key::kF8:
      CopySlotToField();
      break;
    case key::kF1:
      return TextFieldAction::kShowHelp;
    case key::kF2:
    case key::kF3:
      return FunctionKey23(key);
    default:
      // The list editors read LastKey for their own keys.
      if (listMode) End(exitCode_);
      break;
  }
  return TextFieldAction::kNone;
}

TextFieldAction TextFieldModel::FunctionKey23(int key) {
  if (key == key::kF3 && state_.NoGraphicsEdit) return TextFieldAction::kNone;
  if (state_.FileField) return TextFieldAction::kExternalEdit;
  if (key == key::kF2) {
    if (state_.ListEditorActive) return TextFieldAction::kNone;
    if (state_.DirListActive) {
      // The directory-list editor moves between its columns with F2.
      End(0);
      return TextFieldAction::kNone;
    }
    const std::string name = TrimRight(text_);
    if (state_.ListKind >= 1 && state_.ListKind <= 4 && !name.empty()) {
      state_.ListFileName = name;
      exitCode_ = 0;
      if (state_.ListMode) End(exitCode_);
      return TextFieldAction::kListEdit;
    }
  }
  if (state_.ListMode) End(exitCode_);
  return TextFieldAction::kNone;
}

int TextFieldModel::BaseNameRefusal() const {
  if (!state_.BaseNameCheck) return 0;
  const std::string text = TrimRight(text_);
  if (text.find('.') != std::string::npos) return kBaseNameHelpTopic;
  const std::size_t nameLength = FileNamePart(text).size();
  return nameLength > 8 ? state_.HelpTopic : 0;
}

void TextFieldModel::StayInField() {
  wantsEnd_ = false;
  exitCode_ = 0;
  state_.ExitCommand.clear();
  if (p_ > options_.width) p_ = options_.width;
}

std::string TextFieldModel::Finish() {
  insert_ = false;
  std::string text = TrimRight(text_.substr(0, static_cast<std::size_t>(n_)));
  if (!state_.ListMode) {
    if (state_.DirectoryField) {
      if (!text.empty()) {
        while (!text.empty() && text.back() == '\\') text.pop_back();
        text.push_back('\\');
      }
    } else if (!text.empty() && text.back() == '\\') {
      text.pop_back();
    }
  }
  return text;
}

void ShowClock(EditContext& ctx) {
  const std::tm now = ctx.dos.TimeOfDay();
  char clock[16];
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d ", now.tm_hour % 100, now.tm_min % 100,
                now.tm_sec % 100);
  ctx.dos.PrintAt(clock, 25, 5, ctx.colours.editColour);
}

void SetOverwriteCursor(EditContext& ctx) {
  if (ctx.colours.monochrome) ctx.dos.SetCursorShape(12, 13); else ctx.dos.SetCursorShape(6, 7);
}

void SetInsertCursor(EditContext& ctx) {
  ctx.dos.SetCursorShape(0, ctx.colours.monochrome ? 13 : 7);
}

namespace {

// Ends the file prompt of ShowEditFilePrompt / ShowDisplayFilePrompt.
void ClearFilePrompt(EditContext& ctx) {
  if (!ctx.state.FileField) return;
  ctx.state.FileField = false;
  ctx.state.BaseNameCheck = false;
  ctx.dos.ClearBox(24, 4, 24, 77, ctx.colours.screenColour);
}

void RunListEditor(EditContext& ctx) {
  Dos& dos = ctx.dos;
  FieldEditState& state = ctx.state;
  const CursorState cursor = dos.GetCursor();
  ScreenArea saved;
  dos.SaveScreenArea(1, 1, 25, 80, saved);
  const int kind = state.ListKind;
  // The list editor sets the help topic of each of its cells; the field goes
  // on afterwards with its own (for F1 and its copy slot).
  const int helpTopic = state.HelpTopic;
  bool& active = kind == 1 ? state.DirListActive : state.ListEditorActive;
  active = true;
  if (ctx.hooks.editListFile) ctx.hooks.editListFile(kind, state.ListFileName);
  active = false;
  state.HelpTopic = helpTopic;
  dos.RestoreScreenArea(1, 1, 25, 80, saved);
  dos.SetCursor(cursor);
  dos.DiscardKeys();
}

void ShowHelpTopic(EditContext& ctx, int topic) {
  const int own = ctx.state.HelpTopic;
  ctx.state.HelpTopic = topic;
  if (ctx.hooks.showHelp) ctx.hooks.showHelp();
  ctx.state.HelpTopic = own;
}

}  // namespace

void EditTextField(EditContext& ctx, std::string& value, int column, int width, bool digitsOnly,
                   bool yesNoOnly, bool upperCase, int& exitCode, std::uint8_t fieldColour) {
  Dos& dos = ctx.dos;
  FieldEditState& state = ctx.state;
  exitCode = 0;
  if (width < 1 || static_cast<int>(value.size()) > width) {
    ClearFilePrompt(ctx);
    return;
  }
  const int row = dos.CursorRow();
  TextFieldModel model(value, TextFieldOptions{width, digitsOnly, yesNoOnly, upperCase}, state);

  auto draw = [&] {
    dos.PrintAt(model.PaddedText(), row, column, fieldColour);
    dos.Locate(row, column + model.Cursor() - 1);
    if (model.InsertMode()) SetInsertCursor(ctx); else SetOverwriteCursor(ctx);
    dos.ShowCursor(true);
  };
  draw();

  for (;;) {
    if (model.WantsEnd()) {
      const int refusal = model.BaseNameRefusal();
      if (refusal == 0) break;
      dos.PlayTone(5);
      ShowHelpTopic(ctx, refusal);
      model.StayInField();
      draw();
      continue;
    }
    ShowKeyStatus(ctx);
    ShowClock(ctx);
    const int key = dos.ReadKeyNoWait();
    if (key == 0) continue;
    state.LastKey = key;
    switch (model.Apply(key)) {
      case TextFieldAction::kNone:
        break;
      case TextFieldAction::kRefuse:
        dos.PlayTone(2);
        break;
      case TextFieldAction::kShowHelp:
        if (ctx.hooks.showHelp) ctx.hooks.showHelp();
        break;
      case TextFieldAction::kExternalEdit:
        if (ctx.hooks.editWithExternalEditor)
          ctx.hooks.editWithExternalEditor(key, model.ExternalFileName(key));
        break;
      case TextFieldAction::kListEdit:
        RunListEditor(ctx);
        break;
    }
    draw();
  }

  const std::string text = model.Finish();
  SetOverwriteCursor(ctx);
  dos.ShowCursor(false);
  dos.Locate(row, column);
  dos.PrintAtCursor(PaddedAtLeast(text, width), state.ListMode ? kListCellColour : ctx.colours.valueColour);
  ClearFilePrompt(ctx);
  value = TrimRight(text);
  exitCode = model.ExitCode();
}

void ShowEditFilePrompt(EditContext& ctx, std::string path) {
  ctx.state.FileField = true;
  ctx.state.NoGraphicsEdit = true;
  const std::string prompt = " F2 to Edit " + FileNamePart(path) + " File ";
  const int column = (80 - static_cast<int>(prompt.size())) / 2;
  ctx.dos.PrintAt(prompt, 24, column < 1 ? 1 : column, kPromptColour);
}

void ShowDisplayFilePrompt(EditContext& ctx) {
  ctx.state.FileField = true;
  ctx.state.BaseNameCheck = true;
  ctx.state.NoGraphicsEdit = false;
  ctx.dos.PrintAt(" F2 to Edit Ascii text File or F3 to Edit Graphics File ", 24, 12, kPromptColour);
}

}  // namespace lumora
