// The Insert, Caps Lock and Num Lock indicators on row 25.
#include "ui/key_status.h"

#include <gtest/gtest.h>

#include "ui/text_field_editor.h"
#include "platform/keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::EditTest;

class KeyStatusTest : public EditTest {
 protected:
  // The three indicators stand side by side on row 25: Ins in columns 50 to 59, Caps in 60 to 70,
  // Num in 71 to 78. The texts are padded to these widths, so "ON" leaves nothing of an earlier
  // "OFF".
  std::string Caps() const { return console.Text(25, 60, 11); }
  std::string Ins() const { return console.Text(25, 50, 10); }
  std::string Num() const { return console.Text(25, 71, 8); }
};

TEST_F(KeyStatusTest, ForcedRedrawWritesAllThree) {
  console.SetLocks({false, true});
  dos.Locate(7, 9);
  ShowKeyStatus(ctx);
  EXPECT_EQ(Caps(), "caps: OFF  ");
  EXPECT_EQ(Ins(), "ins: OFF  ");
  EXPECT_EQ(Num(), "num: ON ");
  EXPECT_EQ(console.Attr(25, 60), colours.editColour);
  // Column 78 is the blank that ends the Num text, so the colour must cover the padding too.
  EXPECT_EQ(console.Attr(25, 78), colours.editColour);
  EXPECT_EQ(dos.CursorRow(), 7) << "the cursor stays where it was";
  EXPECT_EQ(dos.CursorCol(), 9);

  // Forced again: written whatever is on the screen.
  dos.ClearBox(25, 1, 25, 80, 0);
  // The locks have not changed since the last call, so without this the cleared row would stay
  // blank.
  ForceKeyStatusRedraw(state);
  ShowKeyStatus(ctx);
  EXPECT_EQ(Caps(), "caps: OFF  ");
  EXPECT_EQ(Num(), "num: ON ");
}

TEST_F(KeyStatusTest, OnlyChangedIndicatorsAreRewritten) {
  ShowKeyStatus(ctx);
  // Thirty characters from column 50 cover all three indicators, 29 columns in all, so any
  // rewriting shows as a gap in the row of x.
  dos.PrintAt(std::string(30, 'x'), 25, 50, 0);
  ShowKeyStatus(ctx);
  EXPECT_EQ(console.Text(25, 50, 30), std::string(30, 'x')) << "nothing changed, nothing written";
  console.SetLocks({true, false});
  ShowKeyStatus(ctx);
  EXPECT_EQ(Caps(), "caps: ON   ");
  EXPECT_EQ(Ins(), std::string(10, 'x'));
  EXPECT_EQ(Num(), std::string(8, 'x'));
}

TEST_F(KeyStatusTest, FollowsTheKeyboardInsertToggle) {
  ShowKeyStatus(ctx);
  console.Key(key::kIns);
  // Reading the key passes the scripted Insert through the keyboard; no field editor runs here, so
  // the indicator follows the keyboard's own toggle.
  dos.ReadKeyNoWait();
  ShowKeyStatus(ctx);
  EXPECT_EQ(Ins(), "ins: ON   ");
}

TEST_F(KeyStatusTest, CapsLockChangesTheIndicatorWhileAFieldIsEdited) {
  // The pause lets the editor pass its loop with no key after the change.
  console.Then([&] { console.SetLocks({true, false}); })
      .Pause(Millis(1))
      .Then([&] { EXPECT_EQ(Caps(), "caps: ON   "); })
      .Key(key::kEnter);
  std::string value = "abc";
  dos.Locate(5, 10);
  EditTextField(ctx, value, {.width = 5, .column = 10, .colour = colours.editColour});
  EXPECT_EQ(value, "abc") << "no key reached the field";
  // The checks above run inside the edit, so a finished script is the proof that they ran at all.
  EXPECT_TRUE(console.ScriptDone());
}

}  // namespace
}  // namespace lumora
