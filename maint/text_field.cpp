/*
 * Edits one fixed-width field on the screen, one key at a time. The loop at the end draws the
 * model's text, reads a key and hands it to Apply, which changes the text or ends the field
 * through End. Between keys the text is exactly as long as the field, blanks included, and the
 * cursor counts from 1; the editing keys rely on both. Once Done() is true the cursor may stand
 * one past the width, so no further key may be applied.
 */
#include "maint/text_field.h"

#include "maint/lmrasm_app.h"
#include "platform/keys.h"

namespace lumora {

MaintTextFieldModel::MaintTextFieldModel(std::string_view entry, MaintFieldOptions options)
    : options_(options) {
  // A width below 1 would leave no position for the cursor, which starts at 1.
  if (options_.width < 1) options_.width = 1;
  const auto width = static_cast<std::size_t>(options_.width);
  entry_ = std::string(entry.substr(0, width));
  entry_.resize(width, ' ');
  // entry_ keeps the cut and padded start value, which Alt-R brings back.
  text_ = entry_;
}

int MaintTextFieldModel::Length() const {
  // Trailing blanks count as padding, so a field of blanks has length 0.
  int n = options_.width;
  while (n > 0 && text_[static_cast<std::size_t>(n - 1)] == ' ') --n;
  return n;
}

void MaintTextFieldModel::End(int exitCode, std::string_view command) {
  done_ = true;
  exitCode_ = exitCode;
  command_ = std::string(command);
}

MaintFieldAction MaintTextFieldModel::Apply(int key, bool insertMode) {
  const int width = options_.width;
  auto at = [this](int position) -> char& { return text_[static_cast<std::size_t>(position - 1)]; };
  auto eraseAt = [&](int position) {
    // The blank added at the end makes up for the character taken out, so the length stays the
    // width.
    text_.erase(static_cast<std::size_t>(position - 1), 1);
    text_.push_back(' ');
  };
  if (key >= 32 && key <= 255) {
    char c = static_cast<char>(key);
    if (options_.upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (insertMode) {
      // The text behind the cursor moves right and its last character drops off: in width 3, X
      // typed at position 2 of "ABC" gives "AXB".
      text_.insert(static_cast<std::size_t>(p_ - 1), 1, c);
      text_.resize(static_cast<std::size_t>(width));
    } else {
      at(p_) = c;
    }
    ++p_;
    if (p_ > width) End(0);
    return MaintFieldAction::kNone;
  }
  switch (key) {
    case key::kEnter: case key::kTab: case key::kDown: End(0); break;
    case key::kShiftTab: case key::kUp: End(1); break;
    case key::kEscape: End(2); break;
    case key::kPgDn: End(2, options_.lastRecordShown ? "T" : "N"); break;
    case key::kPgUp: End(2, options_.firstRecordShown ? "B" : "P"); break;
    case key::kCtrlPgDn: End(2, "CPD"); break;
    case key::kCtrlPgUp: End(2, "CPU"); break;
    case key::kAltT: End(2, "T"); break;
    case key::kAltB: End(2, "B"); break;
    case key::kAltL: End(2, "R"); break;
    case key::kAltD: End(2, "D"); break;
    case key::kAltA: End(2, "A"); break;
    case key::kAltS: End(2, "S"); break;
    case key::kAltM: End(2, "M"); break;
    case key::kF1: return MaintFieldAction::kShowHelp;
    case key::kHome: p_ = 1; break;
    // "AB" in a field of 5 puts the cursor at 3, while a full field keeps it on its last position.
    case key::kEnd: p_ = std::min(Length() + 1, width); break;
    case key::kLeft:
      if (p_ > 1) --p_; else End(1);
      break;
    case key::kRight:
      if (p_ < width) ++p_;
      break;
    case key::kDel: eraseAt(p_); break;
    case key::kBackspace:
      if (p_ > 1) {
        --p_;
        eraseAt(p_);
      }
      break;
    case key::kCtrlEnd:
      for (int i = p_; i <= width; ++i) at(i) = ' ';
      break;
    // Blanks to the left are passed first, then the word before them: in "AB CD" the cursor goes
    // from 4 to 1.
    case key::kCtrlLeft:
      while (p_ > 1 && at(p_ - 1) == ' ') --p_;
      while (p_ > 1 && at(p_ - 1) != ' ') --p_;
      break;
    // The rest of the word is passed first, then the blanks: in "AB CD" from 1 to 4. With no
    // further word the cursor stops at the last position.
    case key::kCtrlRight:
      while (p_ < width && at(p_) != ' ') ++p_;
      while (p_ < width && at(p_) == ' ') ++p_;
      break;
    case key::kAltC:
      text_.assign(static_cast<std::size_t>(width), ' ');
      p_ = 1;
      break;
    case key::kAltR:
      text_ = entry_;
      p_ = 1;
      break;
    default: break;
  }
  return MaintFieldAction::kNone;
}

MaintFieldResult EditMaintTextField(LmrasmApp& app, std::string& value, int row, int column,
                                    const MaintFieldOptions& options, int helpTopic,
                                    std::uint8_t colour) {
  Dos& dos = app.GetDos();
  MaintTextFieldModel model(value, options);
  dos.ShowCursor(true);
  while (!model.Done()) {
    dos.PrintAt(model.Text(), row, column, colour);
    dos.Locate(row, column + std::min(model.Cursor(), options.width) - 1);
    const int key = dos.ReadKeyNoWait();
    if (key == 0) continue;
    if (model.Apply(key, dos.InsertToggle()) == MaintFieldAction::kShowHelp) {
      app.ShowHelpTopic(helpTopic);
    }
  }
  // The key that ended the field may have changed it too, as a character typed in the last
  // position does, and the loop does not draw again after it.
  dos.PrintAt(model.Text(), row, column, colour);
  value = model.Text();
  return {model.ExitCode(), model.Command()};
}

}  // namespace lumora
