/*
 * Supplies the line-list editor with two kinds of list: bulletin paths, and download paths with a
 * security level. Each kind holds its entries in memory: Load fills them from the file, DrawLine
 * and CellText turn them into text, StoreCell takes typed text back, and Write hands them to the
 * record-file writer. Both kinds share the prompt, the number label and the rule for which path
 * ends the list.
 */
#include "config/bulletin_lists.h"

#include <array>

#include "common/text.h"
#include "config/help_topics.h"
#include "config/line_list_editor.h"
#include "config/list_records.h"
#include "config/record_list_file.h"

namespace lumora {
namespace {

constexpr std::string_view kRecordListPrompt =
    "ESC=Exit   Alt-R=Repeat a Line   Alt-I=Insert a Line   Alt-D=Delete a Line";

// A path ends the list when fewer than two characters are left of it.
bool PathEndsList(std::string_view path) { return TrimBoth(path).size() < 2; }

// The path cell of both kinds begins at column 9, so the label has only columns 2 to 8 to fit in.
void DrawNumberLabel(Dos& dos, int row, int line) {
  dos.PrintAt(LineLabel(line, 4), row, 2, kListNumberAttr);
}

// kCells has a single entry, so CellText and StoreCell ignore their cell argument.
class BulletinListKind final : public EntryListKind<BulletinRecord> {
 public:
  const ListLayout& Layout() const override { return layout_; }
  std::vector<ListScreenText> ScreenTexts() const override {
    return {
        {2, 25, "Bulletin List (BLT.LST) Editor", ListTextRole::kTitle},
        {5, 9, "    Bulletin Paths & Names", ListTextRole::kHeading},
        {6, 9, Repeat('\xcd', 30), ListTextRole::kUnderline},
        {23, 4, std::string(kRecordListPrompt), ListTextRole::kPrompt},
    };
  }
  std::span<const ListCell> Cells() const override { return kCells; }

  void Load(Dos& dos, std::string_view file) override {
    entries_ = ReadRecordList<BulletinRecord>(dos, file, kBulletinRecordLength);
    // An empty list gets one blank entry, so there is a line to draw and edit.
    if (entries_.empty()) entries_.push_back(Blank());
  }
  bool Write(Dos& dos, std::string_view file) override {
    // The record length must be the one Load reads with, or the next load would split the records
    // at the wrong places.
    return WriteRecordListOrDelete<BulletinRecord>(dos, file, entries_, kBulletinRecordLength);
  }

  void DrawLine(Dos& dos, int row, int line) const override {
    DrawNumberLabel(dos, row, line);
    // Column 9 and width 30 repeat those in kCells and must change with them. Only the drawn text
    // is fitted; the entry keeps its full path.
    dos.PrintAt(FitText(EntryAt(line).Path, 30), row, 9, kListCellAttr);
  }
  std::string CellText(int line, int) const override { return EntryAt(line).Path; }
  void StoreCell(int line, int, std::string_view text) override {
    EntryAt(line).Path = std::string(text.substr(0, bulletin_field::kPath.width));
  }
  bool EndsList(int line) const override { return PathEndsList(EntryAt(line).Path); }

 protected:
  BulletinRecord Blank() const override { return {}; }

 private:
  static constexpr std::array<ListCell, 1> kCells{{{9, 30, lmcfg_topic::kBulletinPath, true, false}}};
  ListLayout layout_{};
};

class DownloadPathKind final : public EntryListKind<DownloadPathRecord> {
 public:
  DownloadPathKind() { layout_.upDown = UpDownMoves::kCells; }

  const ListLayout& Layout() const override { return layout_; }
  // The underline starts at column 9 and runs 36 + 10 + 3 characters, which puts its last three at
  // columns 55 to 57, above the level cell.
  std::vector<ListScreenText> ScreenTexts() const override {
    return {
        {2, 24, "Download Path (DLPATH.LST) Editor", ListTextRole::kTitle},
        {5, 12, "         Download Paths                  Security Level", ListTextRole::kHeading},
        {6, 9, Repeat('\xcd', 36) + Repeat(' ', 10) + Repeat('\xcd', 3), ListTextRole::kUnderline},
        {23, 4, std::string(kRecordListPrompt), ListTextRole::kPrompt},
    };
  }
  std::span<const ListCell> Cells() const override { return kCells; }

  void Load(Dos& dos, std::string_view file) override {
    entries_ = ReadRecordList<DownloadPathRecord>(dos, file, kDownloadPathRecordLength);
    if (entries_.empty()) entries_.push_back(Blank());
    // Levels outside 0-255 from the file are replaced in memory only; the file changes when Write
    // runs. A loaded 300 becomes the default level, while a typed 300 becomes 0 in StoreCell.
    for (DownloadPathRecord& entry : entries_) {
      if (entry.Security < 0 || entry.Security > 255) entry.Security = kDefaultDownloadSecurity;
    }
  }
  bool Write(Dos& dos, std::string_view file) override {
    return WriteRecordListOrDelete<DownloadPathRecord>(dos, file, entries_, kDownloadPathRecordLength);
  }

  void DrawLine(Dos& dos, int row, int line) const override {
    const DownloadPathRecord& entry = EntryAt(line);
    DrawNumberLabel(dos, row, line);
    dos.PrintAt(FitText(entry.Path, 30), row, 9, kListCellAttr);
    // Padded to the cell, so a shorter level drawn over the edited cell
    // leaves nothing of it behind.
    dos.PrintAt(FitText(std::to_string(entry.Security), 3), row, 55, kListCellAttr);
  }
  std::string CellText(int line, int cell) const override {
    const DownloadPathRecord& entry = EntryAt(line);
    // Cells count from 1 here: 1 is the path, anything else the level.
    return cell == 1 ? entry.Path : RightAligned(entry.Security, 3);
  }
  void StoreCell(int line, int cell, std::string_view text) override {
    DownloadPathRecord& entry = EntryAt(line);
    if (cell == 1) {
      // The list editor refuses a full path that has no room for its
      // backslash, so nothing of a path is lost here.
      entry.Path = std::string(text.substr(0, download_path_field::kPath.width));
    } else {
      const std::int32_t level = ParseInteger(text);
      // Both ends of the range are kept: "255" is stored as 255, "256" as 0.
      entry.Security = level < 0 || level > 255 ? 0 : static_cast<int>(level);
    }
  }
  // The path alone decides, so a line with a level but no path still ends the list.
  bool EndsList(int line) const override { return PathEndsList(EntryAt(line).Path); }
  // A level typed outside 0-255 is stored as 0, and the line shows it so.
  bool RedrawsLineAfterStore() const override { return true; }

 protected:
  DownloadPathRecord Blank() const override { return {}; }

 private:
  static constexpr std::array<ListCell, 2> kCells{{
      {9, 30, lmcfg_topic::kDownloadPath, true, true},
      {55, 3, lmcfg_topic::kDownloadPathLevel, true, false},
  }};
  ListLayout layout_{};
};

}  // namespace

void EditBulletinList(EditContext& ctx, ListEditing&, const std::string& file) {
  // The kind lives only for this call, so changes the editor has not written are gone on return.
  BulletinListKind kind;
  RunLineListEditor(ctx, kind, file);
}

void EditDownloadPaths(EditContext& ctx, ListEditing&, const std::string& file) {
  DownloadPathKind kind;
  RunLineListEditor(ctx, kind, file);
}

}  // namespace lumora
