#pragma once
// The Insert, Caps Lock and Num Lock indicators on the bottom row. The field
// and list editors call ShowKeyStatus on every pass of their key loops, so an
// indicator follows its key at once; only indicators whose state changed are
// rewritten.
#include "ui/edit_context.h"

namespace lumora {

// Rewrites each indicator whose keyboard state differs from the state last
// written (FieldEditState::KeyStatusShown); the cursor is left where it was.
void ShowKeyStatus(EditContext& ctx);

// Makes the next ShowKeyStatus write all three indicators (after a screen
// has been drawn afresh).
inline void ForceKeyStatusRedraw(FieldEditState& state) { state.KeyStatusShown = {100, 100, 100}; }

}  // namespace lumora
