#pragma once
// The two views of the directory list editor. An entry has more columns than
// fit on a line, so the editor shows either name, subdirectory and security
// level (the subdirectory view) or name and category (the category view).
// Everything here is text: the cells, their order, the headings and how an
// entry reads on its line and in a cell.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "config/dir_list_record.h"
#include "config/help_topics.h"

namespace lumora {

// One editable column of a line.
struct DirListCell {
  int number;      // 1 name, 2 subdirectory, 3 security level, 4 category
  int column;      // screen column of its first character
  int width;
  int helpTopic;
  bool upperCase;  // letters typed become capitals
  bool directory;  // a trailing "\" is added after the edit
};

inline constexpr DirListCell kDirNameCell{1, 9, 30, lmcfg_topic::kDirectoryTextFile, true, false};
inline constexpr DirListCell kSubdirectoryCell{2, 41, 30, lmcfg_topic::kDirectorySubdirectory,
                                               true, true};
inline constexpr DirListCell kSecurityLevelCell{3, 73, 3, lmcfg_topic::kDirectoryLevel, true, false};
inline constexpr DirListCell kCategoryCell{4, 41, 35, lmcfg_topic::kDirectoryCategory, false, false};

// The cells of each view from left to right (the cell order).
inline constexpr std::array<DirListCell, 3> kSubdirectoryViewCells = {kDirNameCell, kSubdirectoryCell,
                                                                     kSecurityLevelCell};
inline constexpr std::array<DirListCell, 2> kCategoryViewCells = {kDirNameCell, kCategoryCell};
std::span<const DirListCell> CellsOfView(bool categoryView);
// The cell a cell number names (1-4).
const DirListCell& DirListCellNumber(int number);

// Rows 5 and 6 from column 9: the heading (yellow on black) and its
// underline (red on black) of the view.
std::string_view DirListHeading(bool categoryView);
std::string DirListUnderline(bool categoryView);

// The text of a line from column 9 in the view: the name, two blanks, the
// subdirectory, two blanks and the level right-aligned in three columns; or
// the name, two blanks and the category.
std::string DirListLineText(const DirListRecord& entry, bool categoryView);

// The text a cell is edited from, padded or cut to its width (the level
// right-aligned in three characters).
std::string DirListCellText(const DirListRecord& entry, int cell);
// Stores a cell's edited text (already trimmed of blanks at both ends) back
// into the entry: texts cut to their field's width; the level is the signed
// number at the start of the text, 0 when it lies outside 0-255.
void StoreDirListCell(DirListRecord& entry, int cell, std::string_view text);

// The end-of-list rule at closing: the first entry whose name starts with a
// blank, a NUL or the character 255 (or is empty) ends the list.
bool EndsDirList(const DirListRecord& entry);

}  // namespace lumora
