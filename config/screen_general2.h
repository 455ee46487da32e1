#pragma once
// Screen [C], General Information #2: yes/no options about callers (text
// preloading, logoff questions, swapping when shelling, private transfers,
// split-screen chat, protocol and colour questions, ANSI detection, aliases,
// remote sysop logon, the bulletin menu) and the archive line limit.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the labels and values, then edits the fields in a circular chain
// until a field ends with exit code 2.
void EditGeneralInfo2(EditContext& ctx, Settings& settings);

}  // namespace lumora
