#pragma once
// The mouse on a menu of lines: a click on an item chooses it, the wheel
// moves the highlight as Up and Down do.
#include "platform/keys.h"

namespace lumora {

struct MenuLines {
  int top = 1;    // the row of the first item
  int left = 1;   // the column where the items start
  int width = 1;  // how many columns a click may hit
  int count = 0;  // how many items, one per row
};

struct MenuMouse {
  int item = 0;  // the item clicked, 1..count; 0 for none
  int key = 0;   // key::kUp or key::kDown for the wheel; 0 for none
};

constexpr MenuMouse MenuMouseOf(int code, const MenuLines& lines) {
  MenuMouse result;
  if (!key::IsMouse(code)) return result;
  const key::MouseEvent event = key::MouseEventOf(code);
  if (event == key::MouseEvent::kWheelUp) result.key = key::kUp;
  if (event == key::MouseEvent::kWheelDown) result.key = key::kDown;
  const int row = key::MouseRow(code);
  const int col = key::MouseCol(code);
  if (event == key::MouseEvent::kClick && row >= lines.top && row < lines.top + lines.count &&
      col >= lines.left && col < lines.left + lines.width) {
    result.item = row - lines.top + 1;
  }
  return result;
}

}  // namespace lumora
