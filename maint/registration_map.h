#pragma once
// The conference registration map of the user editor (Alt-M): for every
// conference, whether the user on screen is registered there and whether
// the user has co-sysop rights there, 24 conferences to a page in two
// columns of 12. The map edits the user's editing fields in memory and
// saves the user when it is left.
#include <cstdint>

#include "ui/edit_context.h"

#include "common/user_files.h"

namespace lumora {

class MaintHost;

// How the map was left.
enum class MapExit {
  kBack,          // Esc or another command key: the user was saved
  kPreviousUser,  // Ctrl-PgUp: the editor saves, moves and maps again
  kNextUser,      // Ctrl-PgDn
};

// The page position of conference k (1-based; conference number k-1).
struct MapPage {
  int first = 1;  // k of the first conference of the page
  static MapPage Containing(int k) { return {k % 24 == 0 ? k - 23 : k - k % 24 + 1}; }
};

// The map's cursor: conference k and which of its two cells.
struct MapCursor {
  int k = 1;
  bool coSysopCell = false;
};

// The cursor after a move: FieldExit::kNext (Down, Enter) or kPrevious
// (Up), or the command kPageDown (PgDn) or kPageUp (PgUp) of the cell editor.
MapCursor MoveMapCursor(MapCursor cursor, int confCount, FieldExit exit, Command command);

// Shows and edits the map of user `record` (whose fields are loaded).
MapExit EditRegistrationMap(MaintHost& app, FieldEditState& state, std::int32_t record,
                            UserEditFields& fields);

}  // namespace lumora
