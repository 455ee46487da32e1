#pragma once
// "[4] Purge Users by Call Date": the two questions, the confirmation, the
// pass that drops every old low-level user from the three user files, and
// the index rebuild that follows.
#include <string>
#include <string_view>

namespace lumora {

class MaintHost;

// Returns when the menu is to come back. True when users were purged (the
// index has then been rebuilt).
bool PurgeUsers(MaintHost& app);

// "Jan" .. "Dec" for 1..12, empty for any other value.
std::string_view MonthAbbreviation(int month);

}  // namespace lumora
