/*
 * Writes the Caps Lock, Insert and Num Lock states to row 25, printing only a state that differs
 * from the one last recorded in ctx.state. The keys are read first, then Update compares and
 * prints one indicator at a time.
 */
#include "ui/key_status.h"

#include <string_view>

namespace lumora {
namespace {

struct Indicator {
  int column;
  std::string_view on;
  std::string_view off;  // as long as `on`, so either form covers the other
};

// In the order of FieldEditState::KeyStatusShown.
constexpr Indicator kCaps{60, "caps: ON   ", "caps: OFF  "};
constexpr Indicator kInsert{50, "ins: ON   ", "ins: OFF  "};
constexpr Indicator kNum{71, "num: ON ", "num: OFF"};

void Update(EditContext& ctx, const Indicator& indicator, bool state, int& shown) {
  const int now = state ? 1 : 0;
  // The 100 set by ForceKeyStatusRedraw equals neither 0 nor 1, so it passes this test and the
  // indicator is written.
  if (shown == now) return;
  shown = now;
  ctx.dos.Locate(25, indicator.column);
  ctx.dos.PrintAtCursor(state ? indicator.on : indicator.off, ctx.colours.editColour);
}

}  // namespace

void ShowKeyStatus(EditContext& ctx) {
  Dos& dos = ctx.dos;
  const bool caps = dos.CapsLock();
  const bool insert = dos.InsertToggle();
  const bool num = dos.NumLock();
  const CursorState cursor = dos.GetCursor();
  auto& shown = ctx.state.KeyStatusShown;
  Update(ctx, kCaps, caps, shown[0]);
  Update(ctx, kInsert, insert, shown[1]);
  Update(ctx, kNum, num, shown[2]);
  dos.SetCursor(cursor);
}

}  // namespace lumora
