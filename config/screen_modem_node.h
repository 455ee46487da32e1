#pragma once
// Screen [D], Modem / Node / Subscription Information: the serial port and
// modem of this node, the subscription rules, the ring-back mode, the node
// number and count, and two caller-line options.
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// Draws the labels and values, then edits the fields in a circular chain
// until a field leaves (ExitCommand then says where to go).
// The main menu has already drawn the frame and the title.
void EditModemNode(EditContext& ctx, Settings& settings);

}  // namespace lumora
