/*
 * Turns key codes into readable names and back, with both directions reading one table that is
 * built on first use. Going from code to name, the table is tried first, and a code without an
 * entry gets a name made from its range: quoted character, scan code, pasted character, mouse
 * event or bare number. Going from name to code, the table is tried first as well, then quoted
 * characters.
 */
#include "platform/key_names.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

using namespace key;

struct NamedKey {
  int code;
  std::string name;
};

std::vector<NamedKey> BuildNames() {
  std::vector<NamedKey> names = {
      {kBackspace, "Backspace"}, {kTab, "Tab"},         {kEnter, "Enter"},
      {kEscape, "Esc"},          {' ', "Space"},        {127, "Ctrl-Backspace"},
      {28, "Ctrl-\\"},           {29, "Ctrl-]"},        {30, "Ctrl-^"},
      {31, "Ctrl-_"},            {kShiftTab, "Shift-Tab"},  {kCtrlBreak, "Ctrl-Break"},
  };
  // Codes 8, 9 and 13 already stand in the table as Backspace, Tab and Enter, so Ctrl-H, Ctrl-I
  // and Ctrl-M get no entry and each code keeps one name.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int control = letter - 'A' + 1;
    if (control != kBackspace && control != kTab && control != kEnter) {
      names.push_back({control, std::string("Ctrl-") + letter});
    }
    names.push_back({Alt(letter), std::string("Alt-") + letter});
  }
  // Codes fall as the function number rises, hence the subtraction: F10 is -59 - 9 = -68. F11 and
  // F12 lie outside these runs and are listed below.
  for (int i = 0; i < 10; ++i) {
    const std::string f = "F" + std::to_string(i + 1);
    names.push_back({kF1 - i, f});
    names.push_back({kShiftF1 - i, "Shift-" + f});
    names.push_back({kCtrlF1 - i, "Ctrl-" + f});
    names.push_back({kAltF1 - i, "Alt-" + f});
  }
  const NamedKey extended[] = {
      {kF11, "F11"},           {kF12, "F12"},           {kShiftF11, "Shift-F11"},
      {kShiftF12, "Shift-F12"}, {kCtrlF11, "Ctrl-F11"},  {kCtrlF12, "Ctrl-F12"},
      {kAltF11, "Alt-F11"},     {kAltF12, "Alt-F12"},    {kUp, "Up"},
      {kDown, "Down"},          {kLeft, "Left"},         {kRight, "Right"},
      {kHome, "Home"},          {kEnd, "End"},           {kPgUp, "PgUp"},
      {kPgDn, "PgDn"},          {kIns, "Ins"},           {kDel, "Del"},
      {kCtrlUp, "Ctrl-Up"},     {kCtrlDown, "Ctrl-Down"}, {kCtrlLeft, "Ctrl-Left"},
      {kCtrlRight, "Ctrl-Right"}, {kCtrlHome, "Ctrl-Home"}, {kCtrlEnd, "Ctrl-End"},
      {kCtrlPgUp, "Ctrl-PgUp"}, {kCtrlPgDn, "Ctrl-PgDn"}, {kCtrlIns, "Ctrl-Ins"},
      {kCtrlDel, "Ctrl-Del"},   {kAltUp, "Alt-Up"},      {kAltDown, "Alt-Down"},
      {kAltLeft, "Alt-Left"},   {kAltRight, "Alt-Right"}, {kAltHome, "Alt-Home"},
      {kAltEnd, "Alt-End"},     {kAltPgUp, "Alt-PgUp"},  {kAltPgDn, "Alt-PgDn"},
      {kAltIns, "Alt-Ins"},     {kAltDel, "Alt-Del"},
  };
  names.insert(names.end(), std::begin(extended), std::end(extended));
  return names;
}

const std::vector<NamedKey>& Names() {
  static const std::vector<NamedKey> names = BuildNames();
  return names;
}

// The sizes must be compared first, because std::equal reads as many characters from b as a has.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char above ASCII can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string KeyName(int code) {
  for (const NamedKey& key : Names()) {
    if (key.code == code) return key.name;
  }
  // 32 and 127 are left out because the table names them.
  if (code > 32 && code < 127) return std::string{'\'', static_cast<char>(code), '\''};
  if (code >= 128 && code <= 255) {
    std::string name = "'";
    AppendUtf8(name, Cp437ToUnicode(static_cast<unsigned char>(code)));
    return name + "' (" + std::to_string(code) + ")";
  }
  if (code < 0 && code >= -255) return "Ext-" + std::to_string(-code);
  // The mask leaves 1 to 255, so the inner call cannot come back here: 0x10041 gives "Pasted 'A'".
  if (IsPasted(code)) return "Pasted " + KeyName(PastedCharacter(code));
  if (IsMouse(code)) {
    const MouseEvent event = MouseEventOf(code);
    const char* what = event == MouseEvent::kClick     ? "Click"
                       : event == MouseEvent::kWheelUp ? "WheelUp"
                                                       : "WheelDown";
    return std::string(what) + " " + std::to_string(MouseRow(code)) + "," + std::to_string(MouseCol(code));
  }
  return "Code " + std::to_string(code);
}

std::optional<int> KeyFromName(std::string_view name) {
  for (const NamedKey& key : Names()) {
    if (SameIgnoringCase(key.name, name)) return key.code;
  }
  // Case counts between quotes: 'a' is 97 and 'A' is 65.
  if (name.size() == 3 && name.front() == '\'' && name.back() == '\'') {
    const auto c = static_cast<unsigned char>(name[1]);
    if (c > 32 && c < 127) return c;
  }
  // The names above ASCII are built and compared whole, number included.
  for (int code = 128; code <= 255; ++code) {
    if (KeyName(code) == name) return code;
  }
  return std::nullopt;
}

}  // namespace lumora
