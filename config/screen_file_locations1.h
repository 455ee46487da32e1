#pragma once
// Screen [E], File Locations (1): the main, work and node home directories,
// the security-level, hold, private-file, user-index and help directories,
// the transfer hook file, the board's text file, and the password and ratio
// files.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the labels and values, then edits the fields in a circular chain
// until a field leaves (FieldExit::kLeave). Every directory is checked or
// corrected as its field is left; whether it exists is checked by the save.
void EditFileLocations1(EditContext& ctx, Settings& settings);

}  // namespace lumora
