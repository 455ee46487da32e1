#pragma once
// The node's whole configuration as one readable TOML text: every SRCONFIG
// setting under its name from SettingNames(), in the section of the screen
// that edits it with the screen's label as a comment, and every conference
// of LMCONF.@@@ with all its fields. Numbers are numbers, yes/no settings
// true or false, paths DOS paths as the files hold them.
//
// Reading the text back checks every value that differs from the node's
// configuration with the rules of the screen that edits it (widths,
// capitals, the item-line rule, ranges, directories): a value the screen
// would refuse or change is an error. Values the text leaves out keep what
// the node has.
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_record.h"
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

// The text for a configuration as read from SRCONFIG (no defaults applied)
// and the conferences in order.
std::string ConfigurationText(const Settings& settings, const std::vector<ConferenceRecord>& conferences);

struct ConfigurationError {
  int line = 0;     // of the text; 0 when the error is about the whole text
  std::string key;  // "general_1.bbs_name", "conference[3].read_level"
  std::string message;
};

// The node's configuration a text describes. `settings` and `conferences`
// come in as the node has them (settings as read from SRCONFIG, no
// defaults) and go out as the text makes them, still without the loading's
// defaults, so that an unchanged value is written back as the node had it
// (startDir: the current drive and directory, for the defaults the rules
// see). Conferences can be added, not removed. A changed value must meet
// the rules of the screen that edits it, hold no control code and survive
// the loading unchanged; a value equal to the node's own passes (with a
// notice in *notices where the loading would replace it). The result is
// false, with every error in *errors, when anything is wrong; ctx is what
// the screens' rules run with.
bool ReadConfigurationText(std::string_view text, EditContext& ctx, std::string_view startDir,
                           Settings& settings, std::vector<ConferenceRecord>& conferences,
                           std::vector<ConfigurationError>* errors,
                           std::vector<ConfigurationError>* notices = nullptr);

}  // namespace lumora
