/*
 * Pins the text form of key codes in both directions: KeyName turns a code into a name and
 * KeyFromName turns a name back into a code. One test compares chosen codes with exact names; the
 * other sweeps a range of codes for duplicates and round trips.
 */
#include "platform/key_names.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/keys.h"

namespace lumora {
namespace {

using namespace key;

TEST(KeyNames, NamesOfTheKeysTheProgramsUse) {
  struct Case {
    int code;
    const char* name;
  };
  // Bytes above 127 show as code page 437 characters in UTF-8, so 130 gives é. Ctrl-F10 lies nine
  // below kCtrlF1 because these codes descend.
  const Case cases[] = {
      {kF1, "F1"},           {kF10, "F10"},          {kF12, "F12"},
      {kShiftF1, "Shift-F1"}, {kCtrlF1 - 9, "Ctrl-F10"}, {kAltF12, "Alt-F12"},
      {kShiftTab, "Shift-Tab"}, {kCtrlPgDn, "Ctrl-PgDn"}, {kCtrlPgUp, "Ctrl-PgUp"},
      {kCtrlHome, "Ctrl-Home"}, {kCtrlEnd, "Ctrl-End"}, {kCtrlLeft, "Ctrl-Left"},
      {kCtrlRight, "Ctrl-Right"}, {kAltR, "Alt-R"},    {Alt('Z'), "Alt-Z"},
      {kUp, "Up"},           {kPgDn, "PgDn"},        {kIns, "Ins"},
      {kDel, "Del"},         {kEnter, "Enter"},      {kEscape, "Esc"},
      {kBackspace, "Backspace"}, {kTab, "Tab"},      {kCtrlC, "Ctrl-C"},
      {26, "Ctrl-Z"},        {' ', "Space"},         {'a', "'a'"},
      {'\'', "'''"},         {130, "'\xc3\xa9' (130)"}, {0xC9, "'\xe2\x95\x94' (201)"},
      {-3, "Ext-3"},         {0, "Code 0"},          {300, "Code 300"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

TEST(KeyNames, EveryNameIsUniqueAndReadsBack) {
  std::set<std::string> seen;
  for (int code = -255; code <= 255; ++code) {
    const std::string name = KeyName(code);
    EXPECT_TRUE(seen.insert(name).second) << name;
    // Fallback names such as "Ext-3" must still be unique, but reading them back is not checked.
    if (name.starts_with("Ext-") || name.starts_with("Code ")) continue;
    EXPECT_EQ(KeyFromName(name), code) << name;
  }
  EXPECT_EQ(KeyFromName("ctrl-pgdn"), kCtrlPgDn);
  EXPECT_EQ(KeyFromName("'A'"), 'A');
  EXPECT_FALSE(KeyFromName("Hyper-Q").has_value());
  EXPECT_FALSE(KeyFromName("").has_value());
}

}  // namespace
}  // namespace lumora
