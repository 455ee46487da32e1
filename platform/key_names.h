#pragma once
// The names of DOS key codes, one table for the key tester, the tests and
// the help texts.

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// "F1", "Shift-Tab", "Ctrl-PgDn", "Alt-R", "Enter", "Esc", "Backspace",
// "Ctrl-C"; a typed character in quotes ('a', and 'é' (130) above ASCII);
// "Ext-N" for an extended key with scan code N that has no name.
std::string KeyName(int code);

// The code of a name that KeyName gives, in any letter case; empty when the
// name is none of them.
std::optional<int> KeyFromName(std::string_view name);

}  // namespace lumora
