#pragma once
// The directory list editor: a conference's file areas, edited with the
// line-list editor in two views that F2 switches between (name,
// subdirectory and security level; or name and category). The view in force
// is kept in ListEditing::categoryView for the whole run, so the next
// directory list opens in the view last used.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/dir_list_record.h"
#include "ui/edit_context.h"
#include "config/line_list_editor.h"

namespace lumora {

inline constexpr std::string_view kDirListTitle = "File Directory Configuration";

class DirectoryListKind : public EntryListKind<DirListRecord> {
 public:
  // `categoryView` is the run's view flag; F2 inverts it.
  explicit DirectoryListKind(bool& categoryView) : categoryView_(categoryView) {}

  const ListLayout& Layout() const override;
  std::vector<ListScreenText> ScreenTexts() const override;
  std::span<const ListCell> Cells() const override;

  void Load(Dos& dos, std::string_view file) override;
  bool Write(Dos& dos, std::string_view file) override;

  void DrawLine(Dos& dos, int row, int line) const override;
  std::string CellText(int line, int cell) const override;
  void StoreCell(int line, int cell, std::string_view text) override;
  bool EndsList(int line) const override;
  // A level typed outside 0-255 is stored as 0, and the line shows it so.
  bool RedrawsLineAfterStore() const override { return true; }

  // F2 switches the view: the new heading and window, and the cursor on the
  // second cell of the same line (the subdirectory, or the category).
  bool HandleKey(LineListEditor& editor, int key) override;

 protected:
  DirListRecord Blank() const override { return DirListRecord{}; }

 private:
  // The cell number (1-4) of a cell of the view in force (1-based).
  int CellNumber(int cell) const;

  bool& categoryView_;
};

// Edits the directory list in `file`, in the view of `lists`.
void EditDirectoryList(EditContext& ctx, ListEditing& lists, const std::string& file);

}  // namespace lumora
