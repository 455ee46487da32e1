#pragma once
// Screen [G], User Security Levels: the minimum security level a caller
// needs for each board command and privilege, and the level given to new
// users, in two columns.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the labels and values, then edits the levels (the left column top
// to bottom, then the right one, circularly) until a field ends with exit
// code 2. A level outside its range cannot be left, not even with Esc.
void EditSecurityLevels(EditContext& ctx, Settings& settings);

}  // namespace lumora
