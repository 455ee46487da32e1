// The names of the configuration text: every setting of SRCONFIG has one,
// once, in a section that exists, and no two settings of a section share
// one; a setting without a name would silently keep its old value on
// import.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>

#include "common/setting_names.h"
#include "common/settings.h"

namespace lumora {
namespace {

TEST(SettingNamesTest, NameEverySettingOnceInAKnownSection) {
  std::set<int> named;
  std::set<std::string> keys;
  for (const SettingName& name : SettingNames()) {
    EXPECT_TRUE(named.insert(name.line).second) << "line " << name.line << " named twice";
    EXPECT_TRUE(keys.insert(std::string(name.group) + "." + std::string(name.key)).second) << name.key;
    EXPECT_TRUE(std::ranges::any_of(SettingGroups(), [&](const SettingGroup& g) { return g.key == name.group; }))
        << name.group;
    EXPECT_FALSE(name.label.empty()) << name.key;
    EXPECT_TRUE(std::ranges::all_of(name.key, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
        << name.key;
  }
  for (const SettingsLine& line : SettingsLayout()) {
    const bool fixed = std::holds_alternative<FixedLine>(line.target);
    // Line 49 is always written empty: there is nothing to name.
    const bool expected = !fixed && line.number != 49;
    EXPECT_EQ(named.count(line.number) == 1, expected) << "line " << line.number << " (" << line.name << ")";
  }
}

}  // namespace
}  // namespace lumora
