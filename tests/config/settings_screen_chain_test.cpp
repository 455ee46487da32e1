// The field chains of the settings screens are circles: stepping back from
// the first field reaches the last, and going on from the last reaches the
// first again. One case per screen, each from the settings its own tests
// start from (tests/support/screen_settings.h).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "config/screen_file_locations1.h"
#include "config/screen_file_locations2.h"
#include "config/screen_function_keys.h"
#include "config/screen_general2.h"
#include "config/screen_modem_node.h"
#include "config/screen_security_levels.h"
#include "platform/keys.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_settings.h"

namespace lumora {
namespace {

// One key and the field it leads to: its help topic, and its row where the
// topic alone does not tell the fields apart (0: any row).
struct ChainStep {
  int key;
  int topic;
  int row = 0;
  std::string_view why = {};
};

struct CircleCase {
  std::string_view name;
  void (*screen)(EditContext&, Settings&);
  void (*prepare)(Settings&);
  std::vector<ChainStep> steps;
  int leaveKey = key::kEscape;
  std::optional<Command> exitCommand = {};  // checked when given
};

void PrintTo(const CircleCase& c, std::ostream* out) { *out << c.name; }

class SettingsScreenChainTest : public testing::ScreenTest,
                                public ::testing::WithParamInterface<CircleCase> {};

TEST_P(SettingsScreenChainTest, ChainIsCircular) {
  const CircleCase& c = GetParam();
  c.prepare(settings);
  for (const ChainStep& step : c.steps) {
    Script({step.key});
    Check([this, step] {
      EXPECT_EQ(state.HelpTopic, step.topic) << step.why;
      if (step.row != 0) {
        EXPECT_EQ(dos.CursorRow(), step.row) << step.why;
      }
    });
  }
  Script({c.leaveKey});
  RunScreen(c.screen);
  if (c.exitCommand) {
    EXPECT_EQ(state.ExitCommand, *c.exitCommand);
  }
}

void NoSettings(Settings&) {}

// Function key k is edited on row 3 + 2k, all under one help topic.
constexpr int kFunctionKeyTopic = 66;

INSTANTIATE_TEST_SUITE_P(
    Screens, SettingsScreenChainTest,
    ::testing::Values(
        CircleCase{"SecurityLevels", EditSecurityLevels, testing::SecurityLevelsSettings,
                   {{key::kShiftTab, 9, 0, "Shift-Tab on the first field goes to the new-user level"},
                    {key::kEnter, 56, 0, "Enter there goes back to archive mail"}}},
        CircleCase{"FileLocations1", EditFileLocations1, testing::FileLocations1Settings,
                   {{key::kUp, 187}, {key::kEnter, 3}}},
        CircleCase{"FileLocations2", EditFileLocations2, testing::FileLocations2Settings,
                   {{key::kUp, 183, 0, "Shift-Tab on row 4 goes to row 23"},
                    {key::kEnter, 130, 0, "Enter on row 23 goes to row 4"}}},
        CircleCase{"ModemNodeAndPgDnLeavesWithItsCommand", EditModemNode, testing::ModemNodeSettings,
                   {{key::kUp, 30, 0, "Up on the first field goes to the last"},
                    {key::kEnter, 6, 0, "Enter on the last goes to the first"}},
                   key::kPgDn, Command::kPageDown},
        CircleCase{"GeneralInfo2", EditGeneralInfo2, NoSettings,
                   {{key::kUp, 178, 0, "Up on the preload question goes to the bulletin menu"},
                    {key::kEnter, 189, 0, "and Enter there back to the preload question"}}},
        CircleCase{"FunctionKeys", EditFunctionKeys, testing::FunctionKeysSettings,
                   {{key::kShiftTab, kFunctionKeyTopic, 23, "editing key 10"},
                    {key::kEnter, kFunctionKeyTopic, 5, "editing key 1"},
                    {key::kEnter, kFunctionKeyTopic, 7, "editing key 2"}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumora
