/*
 * Plugs the directory list into the generic line-list editor. Load fills the entries from the
 * file, the editor then draws, reads and stores cells through the overrides here, and Write
 * encodes the entries back into fixed-length records. One flag, held by reference from the caller,
 * selects the view; the headings, cells, line text and cell lookup all consult it at each call, so
 * flipping it and redrawing is enough to change views.
 */
#include "config/directory_list.h"

#include <array>

#include "config/directory_list_view.h"
#include "config/record_list_file.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// The line-list editor's cells of a view, in the view's order.
template <std::size_t N>
constexpr std::array<ListCell, N> ToListCells(const std::array<DirListCell, N>& cells) {
  // The cell's number is dropped here because ListCell is built without it; CellNumber recovers it
  // later from the view's own table.
  std::array<ListCell, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const DirListCell& c = cells[i];
    out[i] = ListCell{c.column, c.width, c.helpTopic, c.upperCase, c.directory};
  }
  return out;
}

// Built at compile time with static storage, so the spans that Cells() returns stay valid after
// the call.
constexpr auto kSubdirectoryListCells = ToListCells(kSubdirectoryViewCells);
constexpr auto kCategoryListCells = ToListCells(kCategoryViewCells);

ListLayout MakeLayout() {
  ListLayout layout;
  layout.capacity = 512;
  layout.upDown = UpDownMoves::kLines;
  layout.saveQuestion = SaveQuestion{"Save edits?  Changes will be lost?  ", 10, 5, 39};
  layout.f2EndsCell = true;
  return layout;
}

}  // namespace

// Built on the first call and shared by every instance, which is sound because the layout does not
// depend on the view.
const ListLayout& DirectoryListKind::Layout() const {
  static const ListLayout layout = MakeLayout();
  return layout;
}

std::vector<ListScreenText> DirectoryListKind::ScreenTexts() const {
  return {
      {2, 27, std::string(kDirListTitle), ListTextRole::kTitle},
      {5, 9, std::string(DirListHeading(categoryView_)), ListTextRole::kHeading},
      {6, 9, DirListUnderline(categoryView_), ListTextRole::kUnderline},
      {23, 4, "ESC=Exit       F1=Help           F2=Toggle Field     Alt-R=Repeat a Line ",
       ListTextRole::kPrompt},
      {24, 4, "Alt-I=Insert   Alt-D=Delete      (Press F1 for More Key Combinations)    ",
       ListTextRole::kPrompt},
  };
}

std::span<const ListCell> DirectoryListKind::Cells() const {
  if (categoryView_) return kCategoryListCells;
  return kSubdirectoryListCells;
}

// Cell 2 gives number 2 in the subdirectory view but 4 in the category view. A cell outside the
// view falls back to the first one; cell 0 does too, since -1 converted to size_t is larger than
// any size.
int DirectoryListKind::CellNumber(int cell) const {
  const std::span<const DirListCell> cells = CellsOfView(categoryView_);
  const auto index = static_cast<std::size_t>(cell - 1);
  return index < cells.size() ? cells[index].number : cells.front().number;
}

void DirectoryListKind::Load(Dos& dos, std::string_view file) {
  entries_ = ReadRecordList<DirListRecord>(dos, file, kDirListRecordLength);
  // A missing, short or unreadable file opens as one default entry.
  if (entries_.empty()) entries_.push_back(Blank());
}

bool DirectoryListKind::Write(Dos& dos, std::string_view file) {
  // With no entry left the file stays as it was (the other lists delete
  // theirs).
  if (entries_.empty()) return true;
  return WriteListFile(dos, file, EncodeRecordList<DirListRecord>(entries_, kDirListRecordLength));
}

void DirectoryListKind::DrawLine(Dos& dos, int row, int line) const {
  dos.PrintAt(LineLabel(line, 4), row, 2, kListNumberAttr);
  dos.PrintAt(DirListLineText(EntryAt(line), categoryView_), row, 9, kListCellAttr);
}

std::string DirectoryListKind::CellText(int line, int cell) const {
  return DirListCellText(EntryAt(line), CellNumber(cell));
}

void DirectoryListKind::StoreCell(int line, int cell, std::string_view text) {
  StoreDirListCell(EntryAt(line), CellNumber(cell), text);
}

bool DirectoryListKind::EndsList(int line) const { return EndsDirList(EntryAt(line)); }

// The flag must flip before the redraws, which read it through ScreenTexts and DrawLine. The
// cursor goes to cell 2 because both views have one, while cell 3 does not exist in the category
// view.
bool DirectoryListKind::HandleKey(LineListEditor& editor, int key) {
  if (key != key::kF2) return false;
  categoryView_ = !categoryView_;
  editor.RedrawScreenTexts();
  editor.RedrawWindow();
  editor.State().CurrentCell = 2;
  return true;
}

// The kind refers to the flag inside `lists`, so a switch made during editing outlasts this call.
void EditDirectoryList(EditContext& ctx, ListEditing& lists, const std::string& file) {
  DirectoryListKind kind(lists.categoryView);
  RunLineListEditor(ctx, kind, file);
}

}  // namespace lumora
