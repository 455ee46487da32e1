/*
 * Sets a fixed group of fields in the Settings record passed in, one function for each screen, and
 * leaves the remaining fields as the caller had them. No field is set by two of the functions, so
 * they can be applied to one record together and in any order.
 */
#pragma once
// The settings each screen's tests start from, shared by the screen's own
// fixture and the tests that run every screen.
#include "common/settings.h"

namespace lumora::testing {

inline void SecurityLevelsSettings(Settings& s) {
  s.LevelArchiveMail = 10;
  s.LevelDownload = 20;
  s.LevelScripts = 30;
  s.NewUserLevel = 10;
}

// MainDir and NodeHomeDir have no trailing backslash; the other five directories end in one.
inline void FileLocations1Settings(Settings& s) {
  s.MainDir = "C:\\BBS";
  s.NodeHomeDir = "C:\\BBS\\NODE1";
  s.WorkDir = "C:\\BBS\\NODE1\\WORK\\";
  s.SecLevelDir = "C:\\BBS\\SECMSG\\";
  s.HoldDir = "C:\\BBS\\NODE1\\HOLD\\";
  s.TextFile = "C:\\BBS\\LMRATEXT";
  s.UserIndexDir = "C:\\BBS\\";
  s.HelpDir = "C:\\BBS\\NODE1\\HELP\\";
  s.PwrdFile = "C:\\BBS\\PWRD";
  s.RatioFile = "C:\\BBS\\RATIO";
}

inline void FileLocations2Settings(Settings& s) {
  s.MainMenuFile = "C:\\BBS\\MENU";
  s.WelcomeFile = "C:\\BBS\\WELCOME";
  s.NewUserScriptFile = "C:\\BBS\\NEWASK";
  s.CallerLogFile = "C:\\BBS\\CALLER";
  s.TodayFile = "C:\\BBS\\TODAY";
  s.CoSysopFile = "C:\\BBS\\COSYSOP.BIT";
}

// OpenBaud is text, while MinBaud is a number.
inline void ModemNodeSettings(Settings& s) {
  s.ModemInit = "ATZ";
  s.CommPort = 1;
  s.OpenBaud = "2400";
  s.AnswerRing = 1;
  s.ConnectWaitSecs = 45;
  s.MinBaud = 300;
  s.NodeNumber = 1;
  s.NodeCount = 1;
}

// Sets just the first and last of the ten shifted keys; 2 to 9 keep what they held.
inline void FunctionKeysSettings(Settings& s) {
  s.ShiftFKey1 = "first";
  s.ShiftFKey10 = "tenth";
}

}  // namespace lumora::testing
