#include "config/line_list_cursor.h"

#include <algorithm>

#include "platform/keys.h"

namespace lumora {
namespace {

// The commands on one state. Moves that would leave the list stay where
// they are; the page moves give the window's new top line.
class ListCursor {
 public:
  ListCursor(ListEditorState& state, const ListNavigation& nav) : s_(state), nav_(nav) {}

  void PreviousCell() {
    if (s_.CurrentCell > 1) {
      --s_.CurrentCell;
      return;
    }
    s_.CurrentCell = nav_.cellCount;
    LineUp();
  }
  void NextCell() {
    if (s_.CurrentCell < nav_.cellCount) {
      ++s_.CurrentCell;
      return;
    }
    s_.CurrentCell = 1;
    LineDown();
  }
  void LineUp() {
    if (s_.CurrentLine > 1) {
      --s_.CurrentLine;
      --s_.CurrentRow;
    }
  }
  void LineDown() {
    if (s_.CurrentLine < s_.LineCount) {
      ++s_.CurrentLine;
      ++s_.CurrentRow;
    }
  }

  // PgUp: the window a page up, the cursor with it; at most to line 1.
  ListChange PageUp() {
    if (!Pageable() || s_.TopLine <= 1) return {};
    if (s_.TopLine > kListWindowLines) {
      s_.TopLine -= kListWindowLines;
      s_.CurrentLine -= kListWindowLines;
    } else {
      ToLine(1, 1);
    }
    return Redrawn();
  }
  // PgDn: the window a page down, the cursor with it; at most so far that
  // the last line is on the bottom row.
  ListChange PageDown() {
    const int lastTop = LastTop();
    if (!Pageable() || s_.TopLine == lastTop) return {};
    if (lastTop > s_.TopLine) {
      s_.TopLine += kListWindowLines;
      if (s_.CurrentLine + kListWindowLines > s_.LineCount) {
        s_.CurrentLine = s_.LineCount;
        s_.CurrentRow = kListFirstRow + s_.LineCount - s_.TopLine;
      } else {
        s_.CurrentLine += kListWindowLines;
      }
    } else {
      ToLine(lastTop, lastTop);
    }
    return Redrawn();
  }
  // Ctrl-PgUp: the first page, the cursor on line 1.
  ListChange FirstPage() {
    if (!Pageable() || s_.TopLine <= 1) return {};
    ToLine(1, 1);
    return Redrawn();
  }
  // Ctrl-PgDn: the last page, the cursor on its top line.
  ListChange LastPage() {
    const int lastTop = LastTop();
    if (!Pageable() || lastTop <= s_.TopLine) return {};
    ToLine(lastTop, lastTop);
    return Redrawn();
  }
  // Ctrl-Home: the top line of the window.
  ListChange WindowTop() {
    if (s_.CurrentLine == s_.TopLine) return {};
    s_.CurrentLine = s_.TopLine;
    s_.CurrentRow = kListFirstRow;
    return Redrawn();
  }
  // Ctrl-End: the bottom line of the window, or the last line above it.
  ListChange WindowBottom() {
    if (s_.CurrentLine >= s_.LineCount) return {};
    if (s_.LineCount - s_.TopLine > kListWindowLines - 1) {
      s_.CurrentLine = s_.TopLine + kListWindowLines - 1;
      s_.CurrentRow = kListLastRow;
    } else {
      s_.CurrentLine = s_.LineCount;
      s_.CurrentRow = kListFirstRow + s_.LineCount - s_.TopLine;
    }
    return Redrawn();
  }

  // Alt-I, Alt-R: a new line below the cursor, which moves onto it; none
  // while the list is full.
  ListChange Insert(ListChange::Op op) {
    if (s_.LineCount >= nav_.capacity) return {};
    ++s_.LineCount;
    ++s_.CurrentLine;
    ++s_.CurrentRow;
    return {op, s_.CurrentLine, true};
  }
  // Alt-D: the line goes; the only line is made blank instead.
  ListChange Delete() {
    if (s_.LineCount <= 1) return {ListChange::Op::kMakeBlank, 1, true};
    const ListChange change{ListChange::Op::kErase, s_.CurrentLine, true};
    if (s_.CurrentLine == s_.LineCount) {
      --s_.CurrentLine;
      --s_.CurrentRow;
    }
    --s_.LineCount;
    return change;
  }

 private:
  bool Pageable() const { return s_.LineCount > kListWindowLines; }
  // The top line of the last page.
  int LastTop() const { return s_.LineCount - (kListWindowLines - 1); }
  void ToLine(int top, int line) {
    s_.TopLine = top;
    s_.CurrentLine = line;
    s_.CurrentRow = kListFirstRow;
  }
  static ListChange Redrawn() { return {ListChange::Op::kNone, 0, true}; }

  ListEditorState& s_;
  const ListNavigation& nav_;
};

}  // namespace

ListChange ApplyListCommand(ListEditorState& state, int key, const ListNavigation& nav) {
  ListCursor cursor(state, nav);
  const bool cellsUpDown = nav.upDown == UpDownMoves::kCells;
  switch (key) {
    case key::kShiftTab:
    case key::kLeft:
      cursor.PreviousCell();
      return {};
    case key::kUp:
      if (cellsUpDown) cursor.PreviousCell(); else cursor.LineUp();
      return {};
    case key::kDown:
      if (cellsUpDown) cursor.NextCell(); else cursor.LineDown();
      return {};
    case key::kPgUp: return cursor.PageUp();
    case key::kPgDn: return cursor.PageDown();
    case key::kCtrlPgUp: return cursor.FirstPage();
    case key::kCtrlPgDn: return cursor.LastPage();
    case key::kCtrlHome: return cursor.WindowTop();
    case key::kCtrlEnd: return cursor.WindowBottom();
    case key::kAltI: return cursor.Insert(ListChange::Op::kInsertBlank);
    case key::kAltR: return cursor.Insert(ListChange::Op::kInsertCopy);
    case key::kAltD: return cursor.Delete();
    default:
      cursor.NextCell();
      return {};
  }
}

bool KeepLineVisible(ListEditorState& s) {
  if (s.CurrentRow >= kListFirstRow && s.CurrentRow <= kListLastRow) return false;
  if (s.CurrentRow <= kListFirstRow) {
    s.CurrentRow = kListFirstRow;
    s.TopLine = s.CurrentLine;
  } else {
    s.CurrentRow = kListLastRow;
    ++s.TopLine;
  }
  return true;
}

int ThumbRowFor(int line, int count) {
  if (line <= 1 || count < 1) return 6;
  const double q = 17.0 * line / count;
  int row = 5 + static_cast<int>(q);
  if (q > 1 && q < 16) ++row;
  return std::clamp(row, 6, 22);
}

}  // namespace lumora
