#pragma once
// The line-list editor's cursor and paging model: pure, counts only, no
// entries and no screen. ApplyListCommand moves the cursor for one key and
// says what has to happen to the entries (ListChange); the editing session
// (config/line_list_editor.h) carries that out and draws.
namespace lumora {

inline constexpr int kListFirstRow = 7;  // the window: rows 7..21
inline constexpr int kListLastRow = 21;
inline constexpr int kListWindowLines = 15;

// What Up and Down do: move to the same cell of the line above or below,
// or act as previous / next cell (the download-path list).
enum class UpDownMoves { kLines, kCells };

// The editor's cursor. Lines are numbered from 1; CurrentRow is always
// 7 + CurrentLine - TopLine once a command has been applied and the window
// kept in view.
struct ListEditorState {
  int TopLine = 1;
  int CurrentLine = 1;
  int CurrentRow = kListFirstRow;
  int CurrentCell = 1;
  int LineCount = 1;
  int ThumbRow = 6;
};

// What a key asks of the entries, after the cursor has moved.
struct ListChange {
  enum class Op {
    kNone,
    kInsertBlank,  // a blank entry is inserted as entry `line`
    kInsertCopy,   // a copy of entry line-1 is inserted as entry `line`
    kErase,        // entry `line` is removed
    kMakeBlank,    // entry `line` becomes the blank entry (the only line)
  };
  Op op = Op::kNone;
  int line = 0;
  bool redraw = false;  // the window is to be redrawn
};

struct ListNavigation {
  int cellCount = 1;  // cells of a line in the view in force
  int capacity = 512;
  UpDownMoves upDown = UpDownMoves::kLines;
};

// Applies one key (the LastKey of a cell edit; not Esc) to the cursor: the
// cell and line moves, paging, Alt-I, Alt-R and Alt-D. Every key that is
// not a command of the editor moves to the next cell. The window is not
// yet kept in view (KeepLineVisible does that).
ListChange ApplyListCommand(ListEditorState& state, int key, const ListNavigation& nav);

// When CurrentRow has left rows 7-21: the current line becomes the top line
// (above the window) or the window scrolls by one line (below it). True
// when the window moved and has to be redrawn.
bool KeepLineVisible(ListEditorState& state);

// The scroll-bar row (6-22) of the thumb for line `line` of `count`.
int ThumbRowFor(int line, int count);

}  // namespace lumora
