#pragma once
// Screen [F], File Locations (2): the board's menus and display files (most
// exist in a text and a graphics version) and a few single files.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the labels and values, then edits the fields in a circular chain
// until a field leaves (FieldExit::kLeave). On a display-file field F2 edits the
// text version and F3 the graphics version; on a single file F2 edits it.
void EditFileLocations2(EditContext& ctx, Settings& settings);

}  // namespace lumora
