#include "config/line_list_editor.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <utility>

#include "common/replace_file.h"
#include "config/directory_path.h"
#include "config/field_keys.h"
#include "ui/key_status.h"
#include "ui/text_field_editor.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// Light cyan on black: the cleared screen. Bright white on black: the blank
// window and the blanked area of the closing.
constexpr std::uint8_t kClearedScreenAttr = 0x0b;
constexpr std::uint8_t kBlankAttr = 0x0f;
// The scroll bar: arrows black on light grey, track cyan on blue, thumb
// bright white on black.
constexpr std::uint8_t kScrollArrowAttr = 0x70;
constexpr std::uint8_t kScrollTrackAttr = 0x13;
constexpr std::uint8_t kScrollThumbAttr = 0x0f;
constexpr std::string_view kScrollTrack = "\xb1";
constexpr std::string_view kScrollThumb = "\xb2";
// " F1 = help! " in yellow on red.
constexpr std::uint8_t kHelpNoteAttr = 0x4e;
constexpr int kFrameDoubleHorizontal = 3;

}  // namespace

// ---- Helpers for kinds -------------------------------------------------------

std::string LineLabel(int line, int digits) { return RightAligned(line, digits) + ")"; }

std::string FitText(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

std::string RightAligned(long value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

namespace {

// A name for the temporary beside a list file: its base name with the
// extension $$$ (or $$% for a list file that is itself called so).
std::string TemporaryNameFor(std::string_view file) {
  const std::size_t cut = file.find_last_of("\\:");
  const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view name = file.substr(start);
  const std::string base(name.substr(0, name.find('.')));
  std::string temp = std::string(file.substr(0, start)) + base + ".$$$";
  if (UpperCaseAscii(temp) == UpperCaseAscii(file)) temp.back() = '%';
  return temp;
}

}  // namespace

bool WriteListFile(Dos& dos, std::string_view file, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  const std::string temp = TemporaryNameFor(file);
  dos.WriteRecords(temp, bytes, static_cast<std::int32_t>(bytes.size()), 1);
  if (!dos.DosError() && ReplaceFile(dos, temp, file)) return true;
  const int error = dos.ErrorNumber();
  dos.KillFile(temp);
  dos.SetError(error);
  return false;
}

// ---- One editing session ---------------------------------------------------

LineListEditor::LineListEditor(EditContext& ctx, LineListKind& kind)
    : ctx_(ctx), kind_(kind), colours_(ListColours::For(ctx.colours.monochrome)) {}

void LineListEditor::Run(std::string_view file) {
  DrawFrame();
  kind_.Load(ctx_.dos, file);
  state_ = ListEditorState{};
  state_.LineCount = std::max(1, kind_.Count());
  assert(kind_.Count() >= 1);
  DrawScrollBar();
  RedrawScreenTexts();
  RedrawWindow();

  for (;;) {
    EditCell();
    const int key = ctx_.state.LastKey;
    if (key == key::kEscape) break;
    bool redraw = false;
    if (GoToClickedCell()) {
      // A click on a line of the window: its cell there is edited next.
    } else if (!kind_.HandleKey(*this, key)) {
      const ListLayout& layout = kind_.Layout();
      const ListNavigation nav{static_cast<int>(kind_.Cells().size()), layout.capacity,
                               layout.upDown};
      const ListChange change = ApplyListCommand(state_, key, nav);
      switch (change.op) {
        case ListChange::Op::kNone: break;
        case ListChange::Op::kInsertBlank: kind_.InsertBlank(change.line); break;
        case ListChange::Op::kInsertCopy: kind_.InsertCopy(change.line); break;
        case ListChange::Op::kErase: kind_.Erase(change.line); break;
        case ListChange::Op::kMakeBlank: kind_.MakeBlank(change.line); break;
      }
      assert(kind_.Count() == state_.LineCount);
      redraw = change.redraw;
    }
    if (KeepLineVisible(state_)) redraw = true;
    if (redraw) RedrawWindow();
  }
  Close(file);
}

bool LineListEditor::GoToClickedCell() {
  FieldEditState& state = ctx_.state;
  const int row = std::exchange(state.ClickedRow, 0);
  const int col = std::exchange(state.ClickedColumn, 0);
  if (row < kListFirstRow || row > kListLastRow) return false;
  const int line = state_.TopLine + (row - kListFirstRow);
  if (line > state_.LineCount) return false;
  const std::span<const ListCell> cells = kind_.Cells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (col >= cells[i].column && col < cells[i].column + cells[i].width) {
      state_.CurrentLine = line;
      state_.CurrentRow = row;
      state_.CurrentCell = static_cast<int>(i) + 1;
      return true;
    }
  }
  return false;
}

void LineListEditor::DrawFrame() {
  Dos& dos = ctx_.dos;
  colours_ = ListColours::For(ctx_.colours.monochrome);
  dos.ClearBox(1, 1, 25, 80, kClearedScreenAttr);
  dos.DrawBox(1, 1, 25, 80, kFrameDoubleHorizontal, colours_.title);
  ForceKeyStatusRedraw(ctx_.state);
  ShowKeyStatus(ctx_);
  dos.PrintAt(" F1 = help! ", 25, 34, kHelpNoteAttr);
}

void LineListEditor::DrawScrollBar() {
  Dos& dos = ctx_.dos;
  dos.PrintAt("\x18", 5, kScrollBarColumn, kScrollArrowAttr);
  for (int row = 6; row <= 22; ++row) dos.PrintAt(kScrollTrack, row, kScrollBarColumn, kScrollTrackAttr);
  dos.PrintAt("\x19", 23, kScrollBarColumn, kScrollArrowAttr);
  state_.ThumbRow = 6;
  dos.PrintAt(kScrollThumb, state_.ThumbRow, kScrollBarColumn, kScrollThumbAttr);
}

void LineListEditor::MoveScrollThumb() {
  const int row = ThumbRowFor(state_.CurrentLine, state_.LineCount);
  if (row == state_.ThumbRow) return;
  ctx_.dos.PrintAt(kScrollTrack, state_.ThumbRow, kScrollBarColumn, kScrollTrackAttr);
  ctx_.dos.PrintAt(kScrollThumb, row, kScrollBarColumn, kScrollThumbAttr);
  state_.ThumbRow = row;
}

void LineListEditor::RedrawScreenTexts() {
  for (const ListScreenText& text : kind_.ScreenTexts()) {
    std::uint8_t attr = kListCellAttr;
    switch (text.role) {
      case ListTextRole::kTitle: attr = colours_.title; break;
      case ListTextRole::kPrompt: attr = colours_.prompt; break;
      case ListTextRole::kHeading: attr = kListCellAttr; break;
      case ListTextRole::kUnderline: attr = kListUnderlineAttr; break;
    }
    ctx_.dos.PrintAt(text.text, text.row, text.column, attr);
  }
}

void LineListEditor::RedrawWindow() {
  ctx_.dos.ClearBox(kListFirstRow, 2, 22, 79, kBlankAttr);
  const int last = std::min(state_.TopLine + kListWindowLines - 1, state_.LineCount);
  for (int line = state_.TopLine; line <= last; ++line) {
    kind_.DrawLine(ctx_.dos, kListFirstRow + line - state_.TopLine, line);
  }
}

void LineListEditor::EditCell() {
  Dos& dos = ctx_.dos;
  const std::span<const ListCell> cells = kind_.Cells();
  state_.CurrentCell = std::clamp(state_.CurrentCell, 1, static_cast<int>(cells.size()));
  const ListCell& cell = cells[static_cast<std::size_t>(state_.CurrentCell - 1)];
  MoveScrollThumb();
  dos.Locate(state_.CurrentRow, cell.column);
  ctx_.state.HelpTopic = cell.helpTopic;
  // A text longer than the cell would not be edited at all (and the key
  // that ended the previous cell would be taken again): cut it.
  std::string value = TrimRight(FitText(kind_.CellText(state_.CurrentLine, state_.CurrentCell), cell.width));
  const std::unique_ptr<TextFieldKeys> keys =
      KeysFor(ctx_, {.f2EndsCell = kind_.Layout().f2EndsCell});
  for (;;) {
    EditTextField(ctx_, value,
                  {.width = cell.width,
                   .upperCase = cell.upperCase,
                   .listCell = true,
                   .column = cell.column,
                   .colour = colours_.prompt,
                   .keys = keys.get(),
                   .mouse = true});
    std::string text = TrimBoth(value);
    const bool backslashAdded = cell.directory && !text.empty() && text.back() != '\\';
    if (backslashAdded) {
      text.push_back('\\');
      dos.PrintAt(FitText(text, cell.width), state_.CurrentRow, cell.column, kListCellAttr);
    }
    kind_.StoreCell(state_.CurrentLine, state_.CurrentCell, text);
    // A directory that fills its field has no room for the backslash: the
    // entry would hold only the parent's path, and the save would create
    // only the parent. Refused with a low tone; the cell is edited again
    // with what was typed, so that it can be shortened.
    if (!backslashAdded || TrimRight(kind_.CellText(state_.CurrentLine, state_.CurrentCell)) == text) break;
    dos.PlayTone(2);
    value = text.substr(0, text.size() - 1);
    dos.Locate(state_.CurrentRow, cell.column);
  }
  if (kind_.RedrawsLineAfterStore()) kind_.DrawLine(dos, state_.CurrentRow, state_.CurrentLine);
}

void LineListEditor::Close(std::string_view file) {
  Dos& dos = ctx_.dos;
  dos.ClearBox(4, 3, 23, 78, kBlankAttr);
  int kept = 0;
  while (kept < kind_.Count() && !kind_.EndsList(kept + 1)) ++kept;
  kind_.Truncate(kept);
  state_.LineCount = kept;
  if (AskSaveEdits() != 'Y') return;
  MakeSureOfDirectory(file);
  if (!kind_.Write(dos, file)) {
    // The old list stays as it was; the sysop learns that the edits did not
    // reach the disk.
    dos.PlayTone(9);
    dos.PrintAt(" Unable to write " + std::string(file.substr(0, 40)) + ": the list was NOT saved! ", 22, 5,
                Dos::MakeColour(15, 4));
    dos.WaitKey();
  }
}

int LineListEditor::AskSaveEdits() {
  Dos& dos = ctx_.dos;
  const SaveQuestion& question = kind_.Layout().saveQuestion;
  dos.PrintAt(question.text, question.row, question.column, colours_.prompt);
  dos.Locate(question.row, question.cursorColumn);
  dos.ShowCursor(true);
  int key = 0;
  // Extended keys and the control codes 1-12 are passed over.
  while (key <= 12) key = dos.WaitKey();
  dos.ShowCursor(false);
  return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// The directory of the file is created when it is missing. A name without
// a directory lies in the current directory, which exists; a root directory
// gets the refusal box (the file is written there all the same). The
// current directory is never changed, so later relative names still mean
// what they meant.
void LineListEditor::MakeSureOfDirectory(std::string_view file) {
  Dos& dos = ctx_.dos;
  const std::string directory = DirectoryPart(file);
  if (directory.empty()) return;
  if (directory.size() < 4 || dos.DirExists(directory) == 0) {
    MakeDirectoryPath(dos, ctx_.colours, directory);
  }
  dos.ClearError();
}

void RunLineListEditor(EditContext& ctx, LineListKind& kind, const std::string& file) {
  FieldEditState& s = ctx.state;
  const int helpTopic = s.HelpTopic;
  const Command command = s.ExitCommand;
  LineListEditor editor(ctx, kind);
  editor.Run(file);
  s.HelpTopic = helpTopic;
  s.ExitCommand = command;
  // The caller's screen comes back as it was before the editor; its
  // indicators are written afresh in case a lock key changed meanwhile.
  ForceKeyStatusRedraw(s);
}

}  // namespace lumora
