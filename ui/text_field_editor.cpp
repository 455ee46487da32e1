/*
 * Edits one line of text in a field of fixed width. EditTextField reads keys, offers them to the
 * optional TextFieldKeys and passes those not taken to TextFieldModel::Apply, which keeps the
 * text, its length n_, the cursor p_ and the insert mode. When the model wants to end, Refusal may
 * hold the user in the field; otherwise Finish trims the text, which is then shown and stored.
 * LastKey and ExitCommand in the shared FieldEditState tell the caller which key or command was
 * used.
 */
#include "ui/text_field_editor.h"

#include <algorithm>
#include <cstdio>

#include "common/dos_path.h"
#include "common/text.h"
#include "ui/key_status.h"
#include "platform/keys.h"

namespace lumora {

namespace {

// Yellow on black: a finished cell of a list-file editor.
constexpr std::uint8_t kListCellColour = 0x0e;

}  // namespace

TextFieldModel::TextFieldModel(std::string_view entry, TextFieldOptions options,
                               FieldEditState& state)
    : options_(options), state_(state), entry_(PaddedAtLeast(entry, options.width)) {
  Restart();
}

void TextFieldModel::Restart() {
  state_.ExitCommand = Command::kNone;
  state_.TypingState = 0;
  Reinitialise(TrimRight(entry_));
  // A cursor asked behind the text of a text that fills the field starts on
  // its last character instead, since
  // a cursor past the last column would end the field before it could be
  // edited (and a refused text would come back to its refusal without end).
  if (options_.cursorBehindText) p_ = std::min(n_ + 1, options_.width);
}

// Positions count from 1. The text is padded with blanks to the field width while n_ counts only
// the characters in use, so later edits can write at any column without growing the string. Alt-C
// comes here with an empty text and leaves entry_ alone, so Alt-R can still bring the entry back.
void TextFieldModel::Reinitialise(std::string_view working) {
  ending_.exit = FieldExit::kNext;
  ending_.wanted = false;
  insert_ = false;
  p_ = 1;
  n_ = static_cast<int>(working.size());
  text_ = PaddedAtLeast(working, options_.width);
}

std::string TextFieldModel::TrimmedText() const { return TrimRight(text_.substr(0, static_cast<std::size_t>(n_))); }

std::string TextFieldModel::EntryText() const { return TrimRight(entry_); }

void TextFieldModel::ReplaceText(std::string_view text) {
  const std::string_view kept = text.substr(0, static_cast<std::size_t>(options_.width));
  text_ = PaddedAtLeast(kept, options_.width);
  n_ = static_cast<int>(kept.size());
  // The cursor stays where it was, so a shorter text can leave it behind the end, where insert
  // mode may not stay on.
  if (n_ < p_) insert_ = false;
}

TextFieldAction TextFieldModel::Apply(int key) {
  // A typed key closes the paste that had reached the last column, so the next paste can write
  // again.
  pastedToEnd_ = false;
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
          // Stepping back first makes Delete remove the character before the old position; when
          // the cursor is still behind the text, it only moves.
          --p_;
          Delete();
        }
        break;
      case key::kTab:
      case key::kEnter:
        End(ending_.exit);
        break;
      case key::kEscape:
        End(FieldExit::kLeave);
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
  // Capitals are made before the tests below, so a typed y passes yesNoOnly only when upperCase is
  // set too.
  if (options_.upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (options_.digitsOnly && !(c >= '0' && c <= '9')) return TextFieldAction::kRefuse;
  if (options_.yesNoOnly && c != 'Y' && c != 'N') return TextFieldAction::kRefuse;
  const int width = options_.width;
  const int at = p_;
  ++p_;
  if (!insert_) {
    SetAt(at, c);
    // Typing behind the end takes the blanks between into the text: with n_ = 2 and the cursor on
    // 5, n_ becomes 5.
    if (at > n_) n_ = at;
    // Only a character typed on the last column ends the field; overtyping earlier in a full text
    // just moves on.
    if (n_ == width && n_ < p_) End(ending_.exit);
  } else {
    ++n_;
    text_.insert(static_cast<std::size_t>(at - 1), 1, c);
    text_.resize(static_cast<std::size_t>(width));
    if (n_ == width) End(ending_.exit);
  }
  return TextFieldAction::kNone;
}

// Unlike typing, pasting does not end the field, and unsuitable characters are dropped without a
// refusal. Pasting "abcd" into an empty field of width 3 leaves "abc" with the cursor on column 3.
void TextFieldModel::Paste(char c) {
  if (WantsEnd() || pastedToEnd_) return;
  const int width = options_.width;
  if (insert_ ? n_ >= width : p_ > width) return;
  if (options_.upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (options_.digitsOnly && !(c >= '0' && c <= '9')) return;
  if (options_.yesNoOnly && c != 'Y' && c != 'N') return;
  if (insert_) {
    text_.insert(static_cast<std::size_t>(p_ - 1), 1, c);
    text_.resize(static_cast<std::size_t>(width));
    ++n_;
  } else {
    SetAt(p_, c);
    if (p_ > n_) n_ = p_;
  }
  // The cursor stays on the last column rather than leave the field.
  if (p_ < width) {
    ++p_;
  } else {
    // Without this mark the characters still to come would overwrite the last column one after
    // another.
    pastedToEnd_ = true;
  }
  if (n_ < p_) insert_ = false;
}

void TextFieldModel::Delete() {
  if (p_ > n_) return;
  text_.erase(static_cast<std::size_t>(p_ - 1), 1);
  // The blank added at the end keeps the string at its length, which At and SetAt rely on.
  text_.push_back(' ');
  --n_;
}

TextFieldAction TextFieldModel::Extended(int key) {
  const bool listMode = options_.listCell;
  if (const Command command = ScreenCommandOf(key); command != Command::kNone) {
    // A list editor reads Alt-L from LastKey itself.
    EndWithCommand(listMode && key == key::kAltL ? Command::kNone : command);
    return TextFieldAction::kNone;
  }
  switch (key) {
    case key::kShiftTab:
    case key::kUp:
      End(FieldExit::kPrevious);
      break;
    case key::kAltC:
      if (!listMode) Reinitialise("");
      break;
    case key::kHome:
      p_ = 1;
      break;
    case key::kLeft:
      if (p_ == 1) End(FieldExit::kPrevious); else --p_;
      break;
    case key::kRight:
      ++p_;
      break;
    case key::kEnd:
      // For a text that fills the field this is past the last column, which ends the field.
      p_ = n_ + 1;
      break;
    case key::kDown:
      End(ending_.exit);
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
    // Goes to the start of the word, or of the one before when already there: in "ab cd" from 5 to
    // 4, and from 4 to 1.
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
      // With no further word the cursor stays: in "ab cd" it goes from 1 to 4, but from 4 the
      // search runs past n_.
      if (q <= n_) p_ = q;
      break;
    }
    case key::kCtrlEnd:
      if (listMode) {
        End(FieldExit::kLeave);
      } else if (p_ <= n_) {
        for (int i = p_; i <= n_; ++i) SetAt(i, ' ');
        // Blanks before the cursor may still count in n_; TrimmedText and Finish cut them off.
        n_ = p_ - 1;
      }
      break;
    case key::kAltR:
      if (listMode) End(ending_.exit); else Restart();
      break;
    case key::kF1:
      return TextFieldAction::kShowHelp;
    default:
      // The list editors read LastKey for their own keys.
      if (listMode) End(ending_.exit);
      break;
  }
  return TextFieldAction::kNone;
}

// Takes back the wish to end after a refusal. The exit must be reset because Enter and Down end
// with whatever ending_.exit holds, and the cursor must return to the last column or the field
// would want to end again at once.
void TextFieldModel::StayInField() {
  ending_.wanted = false;
  ending_.exit = FieldExit::kNext;
  state_.ExitCommand = Command::kNone;
  if (p_ > options_.width) p_ = options_.width;
}

// A directory gets exactly one backslash at its end, however many were typed, and an empty one
// stays empty. Another text loses a single closing backslash, and a list cell is only trimmed.
std::string TextFieldModel::Finish() {
  insert_ = false;
  std::string text = TrimRight(text_.substr(0, static_cast<std::size_t>(n_)));
  if (!options_.listCell) {
    if (options_.directory) {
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
  // The remainders hold each part to two digits, so the text is ten characters long, fills columns
  // 5 to 14 and fits the buffer.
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

// The help hook takes its topic from the shared state, so the field's own topic is put back
// afterwards for the next F1.
void ShowHelpTopic(EditContext& ctx, int topic) {
  const int own = ctx.state.HelpTopic;
  ctx.state.HelpTopic = topic;
  if (ctx.hooks.showHelp) ctx.hooks.showHelp();
  ctx.state.HelpTopic = own;
}

}  // namespace

FieldExit EditTextField(EditContext& ctx, std::string& value, const TextFieldOptions& options) {
  Dos& dos = ctx.dos;
  FieldEditState& state = ctx.state;
  TextFieldKeys* keys = options.keys != nullptr ? options.keys : ctx.keys;
  const int width = options.width;
  const int column = options.column;
  // A field that cannot hold its value is skipped as if passed with Enter: nothing is drawn and
  // value is unchanged, but Ended is still called.
  if (width < 1 || static_cast<int>(value.size()) > width) {
    if (keys != nullptr) keys->Ended(ctx);
    return FieldExit::kNext;
  }
  const int row = dos.CursorRow();
  TextFieldModel model(value, options, state);

  auto draw = [&] {
    dos.PrintAt(model.PaddedText(), row, column, options.colour);
    dos.Locate(row, column + model.Cursor() - 1);
    if (model.InsertMode()) SetInsertCursor(ctx); else SetOverwriteCursor(ctx);
    dos.ShowCursor(true);
  };
  draw();

  const AcceptInput paste(dos, AcceptInput::kPaste);
  std::optional<AcceptInput> mouse;
  if (options.mouse) mouse.emplace(dos, AcceptInput::kMouse);
  for (;;) {
    if (model.WantsEnd()) {
      // Asked for every way of ending, Escape and command keys included. A result other than 0 is
      // the help topic that explains the refusal.
      const int refusal = keys != nullptr ? keys->Refusal(ctx, model) : 0;
      if (refusal == 0) break;
      dos.PlayTone(5);
      ShowHelpTopic(ctx, refusal);
      model.StayInField();
      draw();
      continue;
    }
    ShowKeyStatus(ctx);
    ShowClock(ctx);
    int key = dos.ReadKeyNoWait();
    if (key::IsMouse(key)) key = FieldKeyOfMouse(state, key, row, column, width, options.listCell);
    if (key == 0) continue;
    // Pasted characters skip Take and do not set LastKey, so they cannot trigger a key's special
    // meaning.
    if (key::IsPasted(key)) {
      model.Paste(static_cast<char>(key::PastedCharacter(key)));
      draw();
      continue;
    }
    // Set before Take and Apply, since the list editors read the key from here once the cell has
    // ended.
    state.LastKey = key;
    if (keys == nullptr || !keys->Take(ctx, model, key)) {
      switch (model.Apply(key)) {
        case TextFieldAction::kNone:
          break;
        case TextFieldAction::kRefuse:
          dos.PlayTone(2);
          break;
        case TextFieldAction::kShowHelp:
          if (ctx.hooks.showHelp) ctx.hooks.showHelp();
          break;
      }
    }
    // Drawn even when Take used the key, as it may have changed the model's text.
    draw();
  }

  const std::string text = model.Finish();
  SetOverwriteCursor(ctx);
  dos.ShowCursor(false);
  dos.Locate(row, column);
  dos.PrintAtCursor(PaddedAtLeast(text, width), options.listCell ? kListCellColour : ctx.colours.valueColour);
  // Ended runs before the caller's value is replaced, so value still holds the old text during
  // that call.
  if (keys != nullptr) keys->Ended(ctx);
  value = TrimRight(text);
  return model.Exit();
}

}  // namespace lumora
