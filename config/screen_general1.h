#pragma once
// Screen [B], General Information #1: the board's identity, the daily event,
// upload rules, message capture, the recycle time, the upload time credit
// and the sysop's chat availability window.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the labels and values into the frame the main menu has drawn, then
// edits the fields in their circular chain until one returns exit code 2;
// FieldEditState::ExitCommand then tells where to go.
void EditGeneralInfo1(EditContext& ctx, Settings& settings);

// What an empty board name becomes.
inline constexpr const char* kDefaultBbsName = "Another Superb Lumora Bulletin Board";

}  // namespace lumora
