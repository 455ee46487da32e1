/*
 * Runs the map as a loop of single-cell edits: each pass draws the cursor's page if it has
 * changed, lets the cell editor fill one flag, stores the result in the caller's fields and works
 * out the next cursor from the way the edit ended. Map positions count from 1 while the flag
 * vectors and the conference list count from 0, so position k is looked up at k - 1. Placing and
 * moving the cursor depend only on their arguments. The user record is written when the map is
 * left for the editor, not cell by cell.
 */
#include "maint/registration_map.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "common/settings.h"
#include "ui/edit_context.h"
#include "maint/help_topics.h"
#include "maint/maint_host.h"
#include "ui/field_chain.h"
#include "maint/user_field_editors.h"
#include "maint/user_file_job.h"
#include "maint/maint_commands.h"

namespace lumora {
namespace {

// Two columns of kColumnSize. MapPage::Containing has the same 24 written out, so the two must
// change together.
constexpr int kPageSize = 24;
constexpr int kColumnSize = 12;
constexpr int kFirstRow = 7;
constexpr std::uint8_t kMapAttr = 0x1b;  // light cyan on blue: flags, cleared rows

std::string FlagText(bool set) { return set ? "X" : " "; }

// Row and column of a cell of conference k on the page starting at first.
struct CellPlace {
  int row;
  int column;
};
// cursor.k must lie on the page that starts at first. With first 25, k 40 is slot 15: right half,
// row 7 + 3 = 10, column 73, or 75 for the co-sysop cell.
CellPlace PlaceOf(const MapCursor& cursor, int first) {
  const int slot = cursor.k - first;
  const bool right = slot >= kColumnSize;
  const int row = kFirstRow + slot % kColumnSize;
  const int column = (right ? 73 : 32) + (cursor.coSysopCell ? 2 : 0);
  return {row, column};
}

// The cell of the page shown (from conference `first`) that a click which
// ended the cell edit landed on; the click is forgotten.
std::optional<MapCursor> ClickedCell(FieldEditState& state, int first, int confCount) {
  // Both values are zeroed as they are read, so one click cannot move the cursor twice; row 0
  // stands for no click. A click counts only on a cell's exact row and column, and places after
  // the last conference do not match.
  const int row = std::exchange(state.ClickedRow, 0);
  const int col = std::exchange(state.ClickedColumn, 0);
  if (row == 0) return std::nullopt;
  for (int k = first; k < first + 2 * kColumnSize && k <= confCount; ++k) {
    for (const bool coSysop : {false, true}) {
      const MapCursor cell{k, coSysop};
      const CellPlace place = PlaceOf(cell, first);
      if (place.row == row && place.column == col) return cell;
    }
  }
  return std::nullopt;
}

// A flag vector shorter than the conference list reads as not set instead of being read past its
// end.
bool IsRegistered(const UserEditFields& fields, int conference) {
  return conference < static_cast<int>(fields.Registered.size()) &&
         fields.Registered[static_cast<std::size_t>(conference)];
}
bool IsCoSysop(const UserEditFields& fields, int conference) {
  return conference < static_cast<int>(fields.CoSysop.size()) &&
         fields.CoSysop[static_cast<std::size_t>(conference)];
}

void DrawFixedParts(MaintHost& app, std::int32_t record, const UserEditFields& fields) {
  Dos& dos = app.GetDos();
  const std::uint8_t yellow = app.ColourAttr(14, 1);
  const std::uint8_t green = app.ColourAttr(10, 1);
  dos.PrintAt("  User's Name: ", 3, 3, yellow);
  dos.PrintAt(fields.Name, 3, 18, app.ColourAttr(15, 1));
  dos.PrintAt("Record Number", 3, 46, yellow);
  dos.PrintAt(FormatPrintNumber(record) + "of" + FormatPrintNumber(app.State().users.UserCount()),
              3, 59, green);
  dos.PrintAt("Bit", 4, 32, green);
  dos.PrintAt("Bit", 4, 73, green);
  constexpr std::string_view kTitles =
      "Num    Conference Name       Map         Num    Conference Name       Map";
  dos.PrintAt(kTitles, 5, 3, app.ColourAttr(11, 1));
  dos.PrintAt(std::string(kTitles.size(), '\xc4'), 6, 3, app.ColourAttr(11, 1));
  dos.PrintAt("F1 = Help    Ctrl-PgDn = Next User    Ctrl-PgUp = Previous User", 20, 9,
              app.ColourAttr(11, 1));
  dos.PrintAt("ESC = Exit     \x18 \x19 = Select Conference     PgDn = Fwd 24     PgUp = Rev 24", 23,
              4, app.ColourAttr(11, 1));
}

void DrawPage(MaintHost& app, int first, const UserEditFields& fields) {
  Dos& dos = app.GetDos();
  // Clearing first removes the previous page's rows: with 30 conferences the second page fills
  // only six.
  dos.ClearBox(7, 2, 19, 79, kMapAttr);
  const int confCount = app.ConfCount();
  for (int k = first; k < first + kPageSize && k <= confCount; ++k) {
    const int slot = k - first;
    const bool right = slot >= kColumnSize;
    const int row = kFirstRow + slot % kColumnSize;
    const int conference = k - 1;
    char number[16];
    std::snprintf(number, sizeof number, "%4d", conference);
    dos.PrintAt(number, row, right ? 46 : 5, app.ColourAttr(15, 4));
    std::string name = app.State().Conferences[static_cast<std::size_t>(conference)].Name;
    // Pads or cuts a copy to 25 characters. These reach over both cells (columns 10 to 34, or 51
    // to 75), so the flags must be printed after the name.
    name.resize(25, ' ');
    dos.PrintAt(name, row, right ? 51 : 10, app.ColourAttr(14, 1));
    dos.PrintAt(FlagText(IsRegistered(fields, conference)), row, right ? 73 : 32, app.ColourAttr(11, 1));
    dos.PrintAt(FlagText(IsCoSysop(fields, conference)), row, right ? 75 : 34, app.ColourAttr(11, 1));
  }
}

}  // namespace

// The command is tested before the exit, and coSysopCell is kept, so a move stays in the same kind
// of cell.
MapCursor MoveMapCursor(MapCursor cursor, int confCount, FieldExit exit, Command command) {
  const int first = MapPage::Containing(cursor.k).first;
  const int slot = cursor.k - first;
  if (command == Command::kPageDown) {
    // The limit is applied before the page is looked up, so a short last page can be reached: of
    // 60 conferences, k 5 gives 29 and lands on 25, while k 50 gives 60 and lands on 49, the top
    // of its own page.
    cursor.k = MapPage::Containing(std::min(cursor.k + kPageSize, confCount)).first;
  } else if (command == Command::kPageUp) {
    // On the first page the cursor stays where it is; k 30 gives 6 and lands on 1.
    if (cursor.k > kPageSize) cursor.k = MapPage::Containing(std::max(cursor.k - kPageSize, 1)).first;
  } else if (exit == FieldExit::kNext) {
    if (slot == kPageSize - 1) {
      cursor.k = cursor.k < confCount
                     ? MapPage::Containing(std::min(cursor.k + kPageSize, confCount)).first
                     : 1;
    } else {
      cursor.k = cursor.k < confCount ? cursor.k + 1 : 1;
    }
  } else if (exit == FieldExit::kPrevious) {
    if (slot == 0) {
      // Up from the top of a page lands on the top of the page before (25 to 1), and from 1 on the
      // top of the last page (49 of 60).
      cursor.k = cursor.k > 1 ? MapPage::Containing(std::max(cursor.k - kPageSize, 1)).first
                              : MapPage::Containing(confCount).first;
    } else {
      cursor.k = cursor.k - 1;
    }
  }
  return cursor;
}

MapExit EditRegistrationMap(MaintHost& app, FieldEditState& state, std::int32_t record,
                            UserEditFields& fields) {
  Dos& dos = app.GetDos();
  LmrasmState& s = app.State();
  const int confCount = app.ConfCount();
  // The vectors are only lengthened, so flags beyond the conference count survive; the indexing
  // below needs one per conference.
  if (fields.Registered.size() < static_cast<std::size_t>(confCount)) {
    fields.Registered.resize(static_cast<std::size_t>(confCount), false);
  }
  if (fields.CoSysop.size() < static_cast<std::size_t>(confCount)) {
    fields.CoSysop.resize(static_cast<std::size_t>(confCount), false);
  }
  app.ShowFrame("Setting Conference Registrations");
  DrawFixedParts(app, record, fields);
  ScreenColours colours = ScreenColours::For(s.Monochrome);
  EditContext ctx{dos, colours, state, {}};
  ctx.hooks.showHelp = [&app, &state] { app.ShowHelpTopic(state.HelpTopic); };
  // Each cell is one field edited once: any key but a blank marks it "X".
  FieldChain chain(ctx, {}, UserFieldStyle({app.ColourAttr(15, 4), kMapAttr, kMapAttr}, {}, true));

  MapCursor cursor;
  // No page starts at 0, so the first pass draws one.
  int shownPage = 0;
  for (;;) {
    // Must come before the flags are indexed: k is 1 even here, and an empty vector has no element
    // 0.
    if (confCount == 0) {
      // Nothing to map: any key goes back.
      DrawPage(app, 1, fields);
      dos.WaitKey();
      if (!s.users.SaveUser(dos, record, s.Conferences, fields)) ShowUserWriteFailure(app, record);
      return MapExit::kBack;
    }
    const int first = MapPage::Containing(cursor.k).first;
    if (first != shownPage) {
      DrawPage(app, first, fields);
      shownPage = first;
    }
    dos.ClearBox(21, 10, 21, 77, kMapAttr);
    const std::uint8_t prompt = app.ColourAttr(15, 4);
    if (cursor.coSysopCell) {
      dos.PrintAt("'X' gives Co-Sysop Privileges for this Conf. A ' ' denies.", 21, 11, prompt);
    } else {
      dos.PrintAt("Enter an 'X' to Register or a ' ' (SPACE) to Unregister", 21, 13, prompt);
    }
    const int conference = cursor.k - 1;
    std::vector<bool>& flags = cursor.coSysopCell ? fields.CoSysop : fields.Registered;
    FieldValue value{FlagText(flags[static_cast<std::size_t>(conference)]), 0};
    const CellPlace place = PlaceOf(cursor, first);
    FieldRow cellRow;
    cellRow.row = place.row;
    cellRow.column = place.column;
    cellRow.helpTopic = cursor.coSysopCell ? lmrasm_topic::kCoSysop : lmrasm_topic::kRegistration;
    cellRow.upperCase = true;
    const FieldExit exit = chain.EditOnce(cellRow, value);
    const std::optional<MapCursor> clicked = ClickedCell(state, first, confCount);
    const std::string& cell = value.text;
    const bool left = exit == FieldExit::kLeave;
    const Command command = state.ExitCommand;
    // Both return without saving here; the flags stored by earlier passes are already in the
    // caller's fields.
    if (left && command == maint_command::kBack20) return MapExit::kPreviousUser;
    if (left && command == maint_command::kForward20) return MapExit::kNextUser;
    // Anything but exactly "X" clears the flag. The cell is then reprinted in the map's colours,
    // since the page is not redrawn while the cursor stays on it.
    flags[static_cast<std::size_t>(conference)] = cell == "X";
    dos.PrintAt(FlagText(cell == "X"), place.row, place.column, kMapAttr);
    if (left && command == maint_command::kSwitchCell) {
      cursor.coSysopCell = !cursor.coSysopCell;
      continue;
    }
    // Whatever else ends the edit with kLeave saves the user and goes back, even if the save
    // fails, once the failure has been shown.
    const bool move = !left || command == Command::kPageDown || command == Command::kPageUp;
    if (!move) {
      if (!s.users.SaveUser(dos, record, s.Conferences, fields)) ShowUserWriteFailure(app, record);
      return MapExit::kBack;
    }
    if (clicked && !left) {
      cursor = *clicked;  // a click on a cell of the page goes there
      continue;
    }
    // The command is passed on only with kLeave, because MoveMapCursor would let it win over the
    // exit.
    cursor = MoveMapCursor(cursor, confCount, exit, left ? command : Command::kNone);
  }
}

}  // namespace lumora
