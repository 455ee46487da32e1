// Screen [H], Function Key Programming, through the headless console.
#include "config/screen_function_keys.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_settings.h"

namespace lumora {
namespace {

using testing::ScreenTest;
using testing::FunctionKeysSettings;

class FunctionKeysTest : public ScreenTest {
 protected:
  FunctionKeysTest() { FunctionKeysSettings(settings); }
  void Run() { RunScreen(EditFunctionKeys); }
  // Key k is edited on row 3 + 2k.
  void ExpectEditingKey(int k) {
    Check([this, k] { EXPECT_EQ(dos.CursorRow(), 3 + 2 * k) << "editing key " << k; });
  }
};

TEST_F(FunctionKeysTest, DrawsTenKeys) {
  Script({key::kEscape});
  Run();
  EXPECT_EQ(From(5, 3), "Function Key #1  : first");
  EXPECT_EQ(From(13, 3), "Function Key #5  :");
  EXPECT_EQ(From(23, 3), "Function Key #10 : tenth");
  EXPECT_EQ(console.Attr(23, 3), colours.labelColour);
  EXPECT_EQ(console.Attr(23, 22), colours.valueColour);
}

TEST_F(FunctionKeysTest, FiftyCharactersFillTheFieldAndMoveOn) {
  const std::string text(50, 'x');
  Script({key::kAltC, text.c_str()});
  ExpectEditingKey(2);
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.ShiftFKey1, text);
}

TEST_F(FunctionKeysTest, TextIsKeptAsTyped) {
  // A key's text is a whole line of the file: case, commas and quotes stay.
  Script({key::kAltC, "Hello, \"World\"", key::kEscape});
  Run();
  EXPECT_EQ(settings.ShiftFKey1, "Hello, \"World\"");
}

}  // namespace
}  // namespace lumora
