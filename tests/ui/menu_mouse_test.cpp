// A click on a menu line chooses its item; the wheel is Up and Down.
#include "ui/menu_mouse.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using key::Mouse;
using key::MouseEvent;

TEST(MenuMouseTest, ClickChoosesTheLineTheWheelMoves) {
  const MenuLines lines{10, 25, 20, 8};
  struct Case {
    int code;
    int item;
    int key;
  };
  const Case cases[] = {
      {Mouse(MouseEvent::kClick, 10, 25), 1, 0},
      {Mouse(MouseEvent::kClick, 17, 44), 8, 0},
      {Mouse(MouseEvent::kClick, 18, 30), 0, 0},  // below the last item
      {Mouse(MouseEvent::kClick, 12, 24), 0, 0},  // left of the items
      {Mouse(MouseEvent::kClick, 12, 45), 0, 0},  // right of them
      {Mouse(MouseEvent::kWheelUp, 1, 1), 0, key::kUp},
      {Mouse(MouseEvent::kWheelDown, 12, 30), 0, key::kDown},
      {'a', 0, 0},
  };
  for (const Case& c : cases) {
    const MenuMouse m = MenuMouseOf(c.code, lines);
    EXPECT_EQ(m.item, c.item) << c.code;
    EXPECT_EQ(m.key, c.key) << c.code;
  }
}

}  // namespace
}  // namespace lumora
