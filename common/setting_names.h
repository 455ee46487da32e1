#pragma once
// The names SRCONFIG's settings go by in the node's configuration as text
// (lmcfg export / import): one row per file line that holds a setting, with
// a name that explains itself, the screen of LMCFG that edits it (the
// section of the text) and that screen's label for it. The file layout
// itself stays in SettingsLayout (common/settings.h); this table only
// names its lines.
#include <cstdint>
#include <span>
#include <string_view>

namespace lumora {

// A section of the configuration text: one screen of LMCFG, or the lines
// no screen edits.
struct SettingGroup {
  std::string_view key;    // "general_1"
  std::string_view title;  // "[B] General Information #1"
};

struct SettingName {
  int line;                // SRCONFIG line, 1-143
  std::string_view group;  // SettingGroup::key
  std::string_view key;    // "bbs_name"
  std::string_view label;  // the screen's label
  // A yes/no setting: the value a "Y" stores (1, or -1 for the text
  // preload); 0 for every other setting. A yes/no text setting ("Y"/"N")
  // has yesValue 1 too.
  std::int16_t yesValue = 0;
};

// The sections in the order they are written.
std::span<const SettingGroup> SettingGroups();
// Every named line, section by section in the order the screens show them
// (the text is written in this order). Lines without a setting (the fixed
// values, and line 49, which is always written empty) have no row.
std::span<const SettingName> SettingNames();

}  // namespace lumora
