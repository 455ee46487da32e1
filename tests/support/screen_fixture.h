#pragma once
// A settings screen under test: the edit context of ConfigEditTest, a Settings
// record the screen edits, and helpers to read what the screen shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/settings.h"
#include "tests/support/config_edit_fixture.h"

namespace lumora::testing {

class ScreenTest : public ConfigEditTest {
 protected:
  // Runs a screen procedure over `settings` with the keys scripted so far,
  // and expects it to have read every key.
  template <typename Screen>
  void RunScreen(Screen screen) {
    screen(ctx, settings);
    EXPECT_TRUE(console.ScriptDone()) << "every scripted key is read\n" << console.Dump();
  }
  // Checks, at this point of the key script, which field is being edited
  // (by its help topic).
  void ExpectEditing(int helpTopic, std::string why = {}) {
    console.Then([this, helpTopic, why] { EXPECT_EQ(state.HelpTopic, helpTopic) << why; });
  }
  // Runs a check at this point of the key script.
  void Check(std::function<void()> check) { console.Then(std::move(check)); }

  std::string Text(int row, int column, int length) const { return console.Text(row, column, length); }
  // The text from a column to the end of the screen line, without trailing
  // blanks.
  std::string From(int row, int column) const {
    return TrimRight(console.Text(row, column, 81 - column));
  }

  Settings settings;
};

}  // namespace lumora::testing
