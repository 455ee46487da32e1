#pragma once
// Screen [H], Function Key Programming: the ten texts the board sends for
// the sysop's shifted function keys.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the ten keys and edits them in a circular chain until a field ends
// (FieldExit::kLeave).
void EditFunctionKeys(EditContext& ctx, Settings& settings);

}  // namespace lumora
