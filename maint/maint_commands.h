#pragma once
// The commands only lmrasm's fields end with, beside the shared ones of the
// form engine (Command in ui/edit_context.h).
#include "ui/edit_context.h"

namespace lumora::maint_command {

inline constexpr Command kForward20 = ProgramCommand(0);   // Ctrl-PgDn in the user editor: twenty records on
inline constexpr Command kBack20 = ProgramCommand(1);      // Ctrl-PgUp in the user editor: twenty records back
inline constexpr Command kMap = ProgramCommand(2);         // Alt-M: the conference registration map
inline constexpr Command kSwitchCell = ProgramCommand(3);  // Left or Right in a cell of the registration map

}  // namespace lumora::maint_command
