#pragma once
// The line-list editor: the full-screen editor every list file of a
// conference is edited with (bulletins, download paths, doors, directories).
//
// A list is a sequence of entries, numbered from 1, shown one per screen
// row in a window of 15 rows (7-21) with a scroll bar in column 80. Each line
// has one or more cells, and each cell is edited with EditTextField as a
// list cell; the key that ended a cell (FieldEditState::LastKey) is then the
// editor's command: move to another cell or line, page, insert, repeat or
// delete a line, or Esc to close. Closing drops every entry from the first
// "empty" one on (the kind's end-of-list rule), asks "Save edits?" and, on
// "Y", makes sure the file's directory exists and lets the kind write it.
//
// How the pieces fit:
//
//  - ListEditorState and ApplyListCommand (config/line_list_cursor.h) are
//    the cursor and paging model: pure, counts only, no entries and no
//    screen. ApplyListCommand moves the cursor for one key and says what has
//    to happen to the entries (ListChange); the session carries that out.
//  - LineListKind is what a kind of list supplies: its screen texts, its cells,
//    the entries with their file format, how a line is drawn, how a cell's
//    text is taken from and stored back into an entry, the end-of-list rule.
//    EntryListKind<Entry> implements the entry bookkeeping (insert, copy,
//    erase, truncate) over a std::vector<Entry>, so a kind is mostly its
//    record layout and its columns.
//  - LineListEditor runs one session: frame, load, command loop, closing.
//
// Writing a new kind (the directory list, for example):
//
//   class MyKind : public EntryListKind<MyEntry> {
//     // Layout(): title, headings, prompt lines, capacity, Up/Down mode,
//     //   save question, whether F2 ends a cell.
//     // Cells(): the cells of the view in force (may change with a view).
//     // Blank(): the entry of Alt-I and of a cleared only line.
//     // Load(), Write(): the file; Load leaves at least one entry.
//     // DrawLine(), CellText(), StoreCell(), EndsList().
//     // HandleKey(): keys of its own, e.g. F2 to switch views; it may
//     //   change the state (CurrentCell) and call RedrawScreenTexts() and
//     //   RedrawWindow() of the editor.
//   };
//   void EditMyList(EditContext& ctx, ListEditing& lists, const std::string& file) {
//     MyKind kind;
//     RunLineListEditor(ctx, kind, file);
//   }
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/line_list_cursor.h"
#include "ui/edit_context.h"

namespace lumora {

// What the list-file editors keep from one session to the next for the
// whole run.
struct ListEditing {
  // The directory list editor's view: off shows the subdirectories and
  // levels, on the categories.
  bool categoryView = false;
};

// ---- Screen places and colours ------------------------------------------

// The window is rows kListFirstRow..kListLastRow (config/line_list_cursor.h).
inline constexpr int kScrollBarColumn = 80;

// Yellow on black: cells and headings. Red on black: heading underlines.
// Light magenta on black: line numbers.
inline constexpr std::uint8_t kListCellAttr = 0x0e;
inline constexpr std::uint8_t kListUnderlineAttr = 0x04;
inline constexpr std::uint8_t kListNumberAttr = 0x0d;

// TitleColour yellow on red, PromptColour bright white on red; both black
// on light grey on a monochrome display.
struct ListColours {
  std::uint8_t title = 78;
  std::uint8_t prompt = 79;
  static ListColours For(bool monochrome) {
    return monochrome ? ListColours{112, 112} : ListColours{};
  }
};

// How a text of the editor's frame is coloured.
enum class ListTextRole {
  kTitle,      // TitleColour
  kPrompt,     // PromptColour (the key help lines)
  kHeading,    // yellow on black
  kUnderline,  // red on black
};

struct ListScreenText {
  int row;
  int column;
  std::string text;
  ListTextRole role;
};

// One cell of a line.
struct ListCell {
  int column;
  int width;
  int helpTopic;
  bool upperCase;
  bool directory;  // a trailing "\" is added to a non-empty text
};

// Where and how the save question is asked.
struct SaveQuestion {
  std::string text = "Save edits?  Changes wil be lost?  ";
  int row = 10;
  int column = 15;
  int cursorColumn = 49;
};

struct ListLayout {
  // Lines can be inserted or repeated while the list has fewer entries.
  int capacity = 512;
  UpDownMoves upDown = UpDownMoves::kLines;
  SaveQuestion saveQuestion;
  // The directory-list editor takes F2 itself: F2 ends a cell (in the
  // other editors F2 does nothing in a cell).
  bool f2EndsCell = false;
};

// ---- What a kind of list supplies ---------------------------------------

class LineListEditor;

class LineListKind {
 public:
  virtual ~LineListKind() = default;

  virtual const ListLayout& Layout() const = 0;
  // The frame's texts: title, headings, underlines, key help lines.
  virtual std::vector<ListScreenText> ScreenTexts() const = 0;
  // The cells of a line in the view in force.
  virtual std::span<const ListCell> Cells() const = 0;

  // Reads the file; afterwards the list holds at least one entry (the
  // default entry when the file is missing, empty or too short).
  virtual void Load(Dos& dos, std::string_view file) = 0;
  // Writes the entries left after the end-of-list rule (possibly none);
  // false when the file could not be written (the old one stays).
  [[nodiscard]] virtual bool Write(Dos& dos, std::string_view file) = 0;

  // Entry bookkeeping (lines 1-based); see EntryListKind.
  virtual int Count() const = 0;
  virtual void InsertBlank(int line) = 0;
  virtual void InsertCopy(int line) = 0;
  virtual void Erase(int line) = 0;
  virtual void MakeBlank(int line) = 0;
  virtual void Truncate(int count) = 0;

  // Draws entry `line` on `row`: its number label and its cells.
  virtual void DrawLine(Dos& dos, int row, int line) const = 0;
  // The text a cell is edited from (cut to the cell width by the editor).
  virtual std::string CellText(int line, int cell) const = 0;
  // Stores an edited cell text back (trimmed at both ends; a directory
  // cell's text already ends in "\").
  virtual void StoreCell(int line, int cell, std::string_view text) = 0;
  // The end-of-list rule: this entry and all after it are dropped at closing.
  virtual bool EndsList(int line) const = 0;
  // True when a cell can store something other than its edited text (a
  // number out of range stored as 0): the line is then drawn again after
  // the cell is stored, so the screen shows what will be written.
  virtual bool RedrawsLineAfterStore() const { return false; }

  // A key of the kind's own, seen before the common commands; true when it
  // was handled (then the common command table is not consulted).
  virtual bool HandleKey(LineListEditor& editor, int key) {
    (void)editor;
    (void)key;
    return false;
  }
};

// The entry bookkeeping over a vector of entries.
template <typename Entry>
class EntryListKind : public LineListKind {
 public:
  int Count() const override { return static_cast<int>(entries_.size()); }
  void InsertBlank(int line) override { entries_.insert(At(line), Blank()); }
  void InsertCopy(int line) override {
    const Entry copy = entries_[Index(line - 1)];
    entries_.insert(At(line), copy);
  }
  void Erase(int line) override { entries_.erase(At(line)); }
  void MakeBlank(int line) override { entries_[Index(line)] = Blank(); }
  void Truncate(int count) override { entries_.resize(static_cast<std::size_t>(count)); }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<Entry>& Entries() { return entries_; }

 protected:
  // The entry of Alt-I (and of Alt-D on the only line).
  virtual Entry Blank() const = 0;
  static std::size_t Index(int line) { return static_cast<std::size_t>(line - 1); }
  const Entry& EntryAt(int line) const { return entries_[Index(line)]; }
  Entry& EntryAt(int line) { return entries_[Index(line)]; }

  std::vector<Entry> entries_;

 private:
  typename std::vector<Entry>::iterator At(int line) {
    return entries_.begin() + static_cast<std::ptrdiff_t>(line - 1);
  }
};

// ---- One editing session ---------------------------------------------------

class LineListEditor {
 public:
  LineListEditor(EditContext& ctx, LineListKind& kind);

  // The whole session on the file: frame, load, editing, closing, writing.
  void Run(std::string_view file);

  ListEditorState& State() { return state_; }
  EditContext& Context() { return ctx_; }
  const ListColours& Colours() const { return colours_; }
  // Writes the kind's frame texts again (after a view change).
  void RedrawScreenTexts();
  // Draws the lines TopLine..TopLine+14 that exist, on a blanked window.
  void RedrawWindow();

 private:
  // After a cell edit ended by a click on the window: the cursor on the
  // cell clicked. False when the click was on no cell of a line.
  bool GoToClickedCell();
  void DrawFrame();
  void DrawScrollBar();
  void MoveScrollThumb();
  void EditCell();
  void Close(std::string_view file);
  int AskSaveEdits();
  void MakeSureOfDirectory(std::string_view file);

  EditContext& ctx_;
  LineListKind& kind_;
  ListColours colours_;
  ListEditorState state_;
};

// Runs a session on the file; HelpTopic and ExitCommand are given back as
// they were.
void RunLineListEditor(EditContext& ctx, LineListKind& kind, const std::string& file);

// ---- Helpers for kinds -------------------------------------------------------

// The number label of a line: right-aligned in `digits` columns, then ")".
std::string LineLabel(int line, int digits);
// Text padded with blanks or cut to a width.
std::string FitText(std::string_view text, int width);
// A number right-aligned in a width (the edit form of a numeric cell).
std::string RightAligned(long value, int width);

// Writes a list file so that it is never left half-written: the bytes go to
// a temporary file beside it, which then replaces the file in one step.
// When anything fails the old file stays as it was (and the error state is
// set, the result is false). An empty `bytes` is not written: use KillFile.
[[nodiscard]] bool WriteListFile(Dos& dos, std::string_view file, std::span<const std::uint8_t> bytes);

}  // namespace lumora
