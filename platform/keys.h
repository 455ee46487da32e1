#pragma once
// DOS key codes as the programs see them: an ordinary key is its character
// code (1-255), an extended key is minus its keyboard scan code, 0 is no key.

namespace lumora::key {

constexpr int kNone = 0;

// Ordinary keys.
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kCtrlC = 3;
// A character that came in a paste (the terminal's bracketed paste): kept
// apart from typed keys, so that pasted text is only ever text. Only the
// characters from the blank up, in CP437.
constexpr int kPasted = 0x10000;
constexpr int Pasted(int character) { return kPasted | character; }
constexpr bool IsPasted(int code) { return code > kPasted && code <= (kPasted | 0xFF); }
constexpr int PastedCharacter(int code) { return code & 0xFF; }

// A mouse event where the terminal reports them: a click of the left
// button, or a turn of the wheel, at a screen row and column (from 1; the
// terminal console gives screen positions, not the terminal's).
enum class MouseEvent { kClick = 1, kWheelUp = 2, kWheelDown = 3 };
constexpr int kMouse = 0x200000;
constexpr int Mouse(MouseEvent event, int row, int col) {
  return kMouse | (static_cast<int>(event) << 16) | ((row & 0xFF) << 8) | (col & 0xFF);
}
constexpr bool IsMouse(int code) { return code >= kMouse && code < 2 * kMouse; }
constexpr MouseEvent MouseEventOf(int code) { return static_cast<MouseEvent>((code >> 16) & 0x1F); }
constexpr int MouseRow(int code) { return (code >> 8) & 0xFF; }
constexpr int MouseCol(int code) { return code & 0xFF; }

// Ctrl-Break has no key code of its own in the keyboard buffer; here it is
// one beyond every scan code.
constexpr int kCtrlBreak = -256;

// Extended keys: minus the scan code.
constexpr int Extended(int scan) { return -scan; }
constexpr bool IsExtended(int code) { return code < 0; }
constexpr int ScanCode(int code) { return -code; }

constexpr int kShiftTab = -15;
constexpr int kF1 = -59;
constexpr int kF2 = -60;
constexpr int kF3 = -61;
constexpr int kF4 = -62;
constexpr int kF5 = -63;
constexpr int kF6 = -64;
constexpr int kF7 = -65;
constexpr int kF8 = -66;
constexpr int kF9 = -67;
constexpr int kF10 = -68;
constexpr int kHome = -71;
constexpr int kUp = -72;
constexpr int kPgUp = -73;
constexpr int kLeft = -75;
constexpr int kRight = -77;
constexpr int kEnd = -79;
constexpr int kDown = -80;
constexpr int kPgDn = -81;
constexpr int kIns = -82;
constexpr int kDel = -83;
constexpr int kShiftF1 = -84;  // Shift-F1..F10 are -84..-93
constexpr int kCtrlF1 = -94;   // Ctrl-F1..F10 are -94..-103
constexpr int kAltF1 = -104;   // Alt-F1..F10 are -104..-113
constexpr int kCtrlLeft = -115;
constexpr int kCtrlRight = -116;
constexpr int kCtrlEnd = -117;
constexpr int kCtrlPgDn = -118;
constexpr int kCtrlHome = -119;
constexpr int kCtrlPgUp = -132;
constexpr int kF11 = -133;
constexpr int kF12 = -134;

// The enhanced keyboard's codes for Shift, Ctrl and Alt with F11/F12 and with
// the cursor keys. Shift with a cursor key gives the plain key, as on DOS.
constexpr int kShiftF11 = -135;
constexpr int kShiftF12 = -136;
constexpr int kCtrlF11 = -137;
constexpr int kCtrlF12 = -138;
constexpr int kAltF11 = -139;
constexpr int kAltF12 = -140;
constexpr int kCtrlUp = -141;
constexpr int kCtrlDown = -145;
constexpr int kCtrlIns = -146;
constexpr int kCtrlDel = -147;
constexpr int kAltHome = -151;
constexpr int kAltUp = -152;
constexpr int kAltPgUp = -153;
constexpr int kAltLeft = -155;
constexpr int kAltRight = -157;
constexpr int kAltEnd = -159;
constexpr int kAltDown = -160;
constexpr int kAltPgDn = -161;
constexpr int kAltIns = -162;
constexpr int kAltDel = -163;

// Alt with a letter: the scan code of the letter's key.
constexpr int AltLetterScan(char upper) {
  constexpr int kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return (upper >= 'A' && upper <= 'Z') ? kScans[upper - 'A'] : 0;
}
constexpr int Alt(char upper) { return -AltLetterScan(upper); }

constexpr int kAltA = Alt('A');
constexpr int kAltB = Alt('B');
constexpr int kAltC = Alt('C');
constexpr int kAltD = Alt('D');
constexpr int kAltI = Alt('I');
constexpr int kAltL = Alt('L');
constexpr int kAltM = Alt('M');
constexpr int kAltR = Alt('R');
constexpr int kAltS = Alt('S');
constexpr int kAltT = Alt('T');

}  // namespace lumora::key
