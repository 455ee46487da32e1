/*
 * Edits a list of doors with the generic line-list editor. The file is text, parsed in one piece
 * into DoorEntry values when loaded and formatted again from all entries when written. In between,
 * the editor works on the entries through line and cell numbers: CellText supplies the text to
 * edit, StoreCell converts the answer back, and DrawLine shows the stored result. The cell
 * numbers, the cell table and the drawn columns describe the same seven fields and have to be
 * changed together.
 */
#include "config/doors_list.h"

#include <array>

#include "common/text.h"
#include "config/help_topics.h"
#include "config/line_list_editor.h"
#include "config/list_records.h"

namespace lumora {
namespace {

// A doors file this short holds no door.
constexpr std::int32_t kEmptyDoorsFileSize = 10;
// Handed to the editor through the layout; Load does not apply it.
constexpr int kDoorsCapacity = 99;
constexpr int kDefaultDoorSecurity = 10;  // for a level typed outside 0-255

// Cells count from 1, and the order must match kCells, because the editor's cell number selects
// the case in CellText and StoreCell.
enum DoorCell { kName = 1, kPassword, kSecurity, kLogin, kSys, kShell, kPath };

// Any nonzero value reads as yes, not just the -1 that StoreCell writes.
std::string_view YesNo(int value) { return value != 0 ? "Y" : "N"; }

// With one blank between runs and a start at column 5, the runs begin at columns 5, 16, 29, 33,
// 39, 44 and 50. The one-character cells at 35, 40 and 46 therefore sit inside their wider runs.
std::string Underline() {
  std::string line;
  for (int run : {10, 12, 3, 5, 4, 5, 26}) {
    if (!line.empty()) line += ' ';
    line += Repeat('\xcd', run);
  }
  return line;
}

class DoorsListKind final : public EntryListKind<DoorEntry> {
 public:
  DoorsListKind() { layout_.capacity = kDoorsCapacity; }

  const ListLayout& Layout() const override { return layout_; }
  std::vector<ListScreenText> ScreenTexts() const override {
    return {
        {2, 33, "Edit DOORS File", ListTextRole::kTitle},
        {4, 39, "DOOR", ListTextRole::kHeading},
        {5, 5, " Filename    Password   Sec Login SYS  Shell     Path to DOOR Files",
         ListTextRole::kHeading},
        {6, 5, Underline(), ListTextRole::kUnderline},
        {23, 4, "ESC=Exit   Alt-R=Repeat a Line   Alt-I=Insert a Line   Alt-D=Delete a Line",
         ListTextRole::kPrompt},
    };
  }
  std::span<const ListCell> Cells() const override { return kCells; }

  // The whole file is read: a list longer than the editor's capacity keeps
  // every door when it is saved again.
  void Load(Dos& dos, std::string_view file) override {
    // Clearing first means that a short file or a failed read leaves no doors from an earlier load
    // and ends in the single blank entry below.
    entries_.clear();
    const std::int32_t size = dos.FileSize(file);
    if (size > kEmptyDoorsFileSize) {
      std::string text(static_cast<std::size_t>(size), '\0');
      dos.ReadRecords(file, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()),
                      size, 1);
      // After a read error the buffer may still hold its initial NULs, so it is parsed only when
      // the read succeeded.
      if (!dos.DosError()) entries_ = ParseDoorsFile(text);
    }
    if (entries_.empty()) entries_.push_back(Blank());
  }
  bool Write(Dos& dos, std::string_view file) override {
    // An empty list is stored by deleting the file. The error state is cleared afterwards, so the
    // outcome of the deletion does not reach the caller.
    if (entries_.empty()) {
      dos.KillFile(file);
      dos.ClearError();
      return true;
    }
    const std::string text = FormatDoorsFile(entries_);
    return WriteListFile(dos, file,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // The blanks between fields place each one on its cell's column: from 7, 8+1 leads to 16 and
  // 12+1 to 29; from 35, 1+4 leads to 40, 1+5 to 46 and 1+3 to 50. A width changed here must
  // change in kCells too.
  void DrawLine(Dos& dos, int row, int line) const override {
    const DoorEntry& door = EntryAt(line);
    dos.PrintAt(LineLabel(line, 2), row, 3, kListNumberAttr);
    dos.PrintAt(FitText(door.FileName, 8) + " " + FitText(door.Password, 12) + " " +
                    RightAligned(door.Security, 3),
                row, 7, kListCellAttr);
    dos.PrintAt(std::string(YesNo(door.Login)) + "    " + std::string(YesNo(door.Sys)) + "     " +
                    FitText(door.Shell, 1) + "   " + FitText(door.Path, 26),
                row, 35, kListCellAttr);
  }
  // Texts are handed over unpadded and only the level is aligned; the default case is the path.
  std::string CellText(int line, int cell) const override {
    const DoorEntry& door = EntryAt(line);
    switch (cell) {
      case kName: return door.FileName;
      case kPassword: return door.Password;
      case kSecurity: return RightAligned(door.Security, 3);
      case kLogin: return std::string(YesNo(door.Login));
      case kSys: return std::string(YesNo(door.Sys));
      case kShell: return door.Shell;
      default: return door.Path;
    }
  }
  void StoreCell(int line, int cell, std::string_view text) override {
    DoorEntry& door = EntryAt(line);
    switch (cell) {
      case kName: door.FileName = text; break;
      case kPassword: door.Password = text; break;
      case kSecurity: {
        const std::int32_t level = ParseInteger(text);
        // 300 or -1 becomes 10, while 0 and 255 are kept.
        door.Security = level < 0 || level > 255 ? kDefaultDoorSecurity : static_cast<int>(level);
        break;
      }
      // Only an exact capital "Y" counts as yes; the cell is marked for capitals in kCells, so a
      // typed "y" matches as well.
      case kLogin: door.Login = text == "Y" ? -1 : 0; break;
      case kSys: door.Sys = text == "Y" ? -1 : 0; break;
      case kShell: door.Shell = text; break;
      default: door.Path = text; break;
    }
  }
  // An empty file name, or one starting with a blank, a NUL or character
  // 255, ends the list.
  bool EndsList(int line) const override {
    const std::string& name = EntryAt(line).FileName;
    // Comparing char with char finds character 255 whether or not char is signed.
    return name.empty() || name[0] == ' ' || name[0] == '\0' || name[0] == '\xff';
  }
  // A level typed outside 0-255 is stored as 10 and a login or SYS answer
  // other than Y as N; the line shows what is stored.
  bool RedrawsLineAfterStore() const override { return true; }

 protected:
  DoorEntry Blank() const override { return {}; }

 private:
  // Each row gives column, width, help topic, capitals and the directory flag, which only the path
  // sets.
  static constexpr std::array<ListCell, 7> kCells{{
      {7, 8, lmcfg_topic::kDoorFileName, true, false},
      {16, 12, lmcfg_topic::kDoorPassword, true, false},
      {29, 3, lmcfg_topic::kDoorSecurityLevel, true, false},
      {35, 1, lmcfg_topic::kDoorLogin, true, false},
      {40, 1, lmcfg_topic::kDoorSys, true, false},
      {46, 1, lmcfg_topic::kDoorShell, true, false},
      {50, 26, lmcfg_topic::kDoorPath, true, true},
  }};
  ListLayout layout_{};
};

}  // namespace

// The entries live in `kind` for this call only, and the list has a single view, so nothing is
// taken from ListEditing.
void EditDoorsList(EditContext& ctx, ListEditing&, const std::string& file) {
  DoorsListKind kind;
  RunLineListEditor(ctx, kind, file);
}

}  // namespace lumora
