/*
 * Turns directory list entries into screen text and edited text back into entries, for either of
 * two views. Whole lines and headings are chosen by the view flag, whereas single cells are
 * addressed by a number that means the same field in both views. Screen columns, headings,
 * underlines and line text must agree, so a changed width has to be carried through all of them.
 */
#include "config/directory_list_view.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/services.h"

namespace lumora {
namespace {

constexpr char kDoubleLine = '\xcd';

// Cuts or pads to exactly `width`, so that the columns after it keep their place and old
// characters are overwritten.
std::string Fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// A byte has at most three digits, so the result is three characters: 7 gives two blanks and "7".
std::string LevelText(std::uint8_t level) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", static_cast<int>(level));
  return text;
}

}  // namespace

std::span<const DirListCell> CellsOfView(bool categoryView) {
  if (categoryView) return kCategoryViewCells;
  return kSubdirectoryViewCells;
}

// Numbers outside 2-4 give the name cell, so a caller gets a valid reference for any number.
const DirListCell& DirListCellNumber(int number) {
  switch (number) {
    case 2: return kSubdirectoryCell;
    case 3: return kSecurityLevelCell;
    case 4: return kCategoryCell;
    default: return kDirNameCell;
  }
}

std::string_view DirListHeading(bool categoryView) {
  if (categoryView) return "DIR Text File Name & Path       Category of These Files              ";
  return "DIR Text File Name & Path       Hard Disk Subdirectory          Sec";
}

// From column 9, 25 + 7 characters lead to column 41 and a further 22 + 10 to column 73, where the
// cells start. The category view's 14 closing blanks cover the columns of the level's underline.
std::string DirListUnderline(bool categoryView) {
  const std::string name(25, kDoubleLine);
  if (categoryView) return name + std::string(7, ' ') + std::string(23, kDoubleLine) + std::string(14, ' ');
  return name + std::string(7, ' ') + std::string(22, kDoubleLine) + std::string(10, ' ') +
         std::string(3, kDoubleLine);
}

// Both views yield 67 characters (30+2+30+2+3 and 30+2+35), so a line drawn in one view fully
// covers the other.
std::string DirListLineText(const DirListRecord& entry, bool categoryView) {
  std::string line = Fitted(entry.DirFile, dir_list_field::kDirFile.width) + "  ";
  if (categoryView) return line + Fitted(entry.Category, dir_list_field::kCategory.width);
  return line + Fitted(entry.Subdirectory, dir_list_field::kSubdirectory.width) + "  " +
         LevelText(entry.SecurityLevel);
}

std::string DirListCellText(const DirListRecord& entry, int cell) {
  const DirListCell& c = DirListCellNumber(cell);
  const auto width = static_cast<std::size_t>(c.width);
  switch (c.number) {
    case 2: return Fitted(entry.Subdirectory, width);
    case 3: return LevelText(entry.SecurityLevel);
    case 4: return Fitted(entry.Category, width);
    default: return Fitted(entry.DirFile, width);
  }
}

void StoreDirListCell(DirListRecord& entry, int cell, std::string_view text) {
  // The record's encoder pads and cuts to the field; cutting here keeps the
  // entry in memory what the file will hold.
  auto cut = [text](std::size_t width) { return std::string(text.substr(0, std::min(text.size(), width))); };
  switch (DirListCellNumber(cell).number) {
    case 2:
      entry.Subdirectory = cut(dir_list_field::kSubdirectory.width);
      break;
    case 3: {
      const std::int32_t level = ParseInteger(text);
      // The range is tested before narrowing, since a bare cast would turn 300 into 44 instead of
      // 0.
      entry.SecurityLevel = level < 0 || level > 255 ? std::uint8_t{0} : static_cast<std::uint8_t>(level);
      break;
    }
    case 4:
      entry.Category = cut(dir_list_field::kCategory.width);
      break;
    default:
      entry.DirFile = cut(dir_list_field::kDirFile.width);
      break;
  }
}

bool EndsDirList(const DirListRecord& entry) {
  // The empty test must come first, as front() on an empty string is undefined.
  if (entry.DirFile.empty()) return true;
  // Where char is signed, character 255 would compare as -1 and miss the test below without this
  // cast.
  const auto first = static_cast<unsigned char>(entry.DirFile.front());
  return first == ' ' || first == 0 || first == 255;
}

}  // namespace lumora
