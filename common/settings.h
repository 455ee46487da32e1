#pragma once
// The node's system configuration file SRCONFIG: 143 text lines, one setting
// (or a reserved value) per line, read by the board program, by LMCFG and by
// LMRASM. The layout lives in one table (SettingsLayout) that both the reader
// and the writer walk, so the line order and the form of each line are
// declared exactly once.
//
// This file is pure: it turns file bytes into settings and settings into file
// bytes. Opening, backing up and replacing the file is done by the callers.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/text.h"

namespace lumora {

// Every setting of SRCONFIG, under its line's name, plus the few values held
// beside the file lines. Texts hold CP437 bytes. A default-constructed
// Settings is the state before anything was read: every text empty, every
// number 0.
struct Settings {
  std::string BbsName;              // 1
  std::string SysopName;            // 2
  std::string MainDir;              // 3, no trailing backslash
  int16_t NodeNumber = 0;           // 4
  std::string NodeHomeDir;          // 5
  int16_t MaxCaptureMsgs = 0;       // 6
  int16_t Reserved7 = 0;            // 7
  int16_t LockCommPort = 0;         // 8
  // Line 9 is built from CommPort ("COM" followed by the port number).
  std::string ModemInit;            // 10
  std::string OpenBaud;             // 11
  int16_t NewUserLevel = 0;         // 12
  int16_t ScriptQuestEnabled = 0;   // 13
  int16_t ConnectWaitSecs = 0;      // 14
  std::string WorkDir;              // 15, written with a trailing backslash
  int16_t ScriptQuestCount = 0;     // 16
  int16_t MinBaud = 0;              // 17
  int16_t TodayEnabled = 0;         // 18
  std::string Reserved19;           // 19
  int16_t ZipComments = 0;          // 20
  int16_t MinUploadSpaceKb = 0;     // 21
  int16_t Reserved22 = 0;           // 22
  std::string EventBatchFile;       // 23
  std::string EventTime;            // 24
  int16_t SubsWarnDays = 0;         // 25
  int16_t SubsExpiredLevel = 0;     // 26
  int16_t SubscriptionMode = 0;     // 27
  int16_t RingBackMode = 0;         // 28
  int16_t RingBackWaitSecs = 0;     // 29
  int16_t FrontEndLoad = 0;         // 30
  // 31: always "0"
  int16_t UploadedByDesc = 0;       // 32
  int16_t FilterHighAscii = 0;      // 33
  std::string SecLevelDir;          // 34
  int16_t RecycleMins = 0;          // 35
  std::string HoldDir;              // 36
  int16_t LevelDownload = 0;        // 37
  int16_t LevelUpload = 0;          // 38
  int16_t LevelFileArea = 0;        // 39
  int16_t LocalGraphics = 0;        // 40
  // 41: always "0"
  float UploadTimeCredit = 0.0f;    // 42
  // 43: always "0"
  int16_t WarnFlagsAtLogoff = 0;    // 44
  int16_t AskMsgPointers = 0;       // 45
  // 46: always the integer 0; 47: always one blank
  int16_t Reserved48 = 0;           // 48
  std::string Reserved49;           // 49, discarded when read
  std::string SwapOnShell;          // 50, "Y" or anything else
  int16_t LevelListUsers = 0;       // 51
  int16_t Reserved52 = 0;           // 52
  int16_t PrivateTransfers = 0;     // 53
  std::string PrivateDir;           // 54
  int16_t ConnectPause = 0;         // 55
  int16_t LevelArchiveMail = 0;     // 56
  int16_t SplitScreenChat = 0;      // 57
  int16_t ForceProtocol = 0;        // 58
  int16_t NodeCount = 0;            // 59
  int16_t AutoAnsiDetect = 0;       // 60
  int16_t NewUserSubsDays = 0;      // 61
  std::string PageStartTime;        // 62
  std::string PageStopTime;         // 63
  int16_t AllowAliases = 0;         // 64
  int16_t AllowRemoteSysop = 0;     // 65
  std::string ShiftFKey1;           // 66
  std::string ShiftFKey2;           // 67
  std::string ShiftFKey3;           // 68
  std::string ShiftFKey4;           // 69
  std::string ShiftFKey5;           // 70
  std::string ShiftFKey6;           // 71
  std::string ShiftFKey7;           // 72
  std::string ShiftFKey8;           // 73
  std::string ShiftFKey9;           // 74
  std::string ShiftFKey10;          // 75
  int16_t LimitSysopChat = 0;       // 76
  std::string TransferHookFile;     // 77
  std::string CommPortAddress;      // 78
  std::string CommPortIrq;          // 79
  std::string TextFile;             // 80
  int16_t Reserved81 = 0;           // 81
  int32_t ArchiveMaxLines = 0;      // 82
  int16_t LevelKillMsg = 0;         // 83
  int16_t LevelTodayCallers = 0;    // 84
  int16_t LevelCarbonCopy = 0;      // 85
  std::string MainMenuFile;         // 86
  std::string ConfCmdMenuFile;      // 87
  std::string XferMenuFile;         // 88
  std::string ScriptMenuFile;       // 89
  std::string LogonFile;            // 90
  std::string NewsFile;             // 91
  std::string WelcomeFile;          // 92
  std::string NewUserFile;          // 93
  std::string ClosedFile;           // 94
  std::string CallerLogFile;        // 95
  std::string ExpiredWarnFile;      // 96
  std::string ExpiredFile;          // 97
  std::string NewUserScriptFile;    // 98
  std::string LogoffFile;           // 99
  std::string TodayFile;            // 100
  std::string DownloadWarnFile;     // 101
  std::string UploadWarnFile;       // 102
  std::string UserStatsFile;        // 103
  int16_t LevelKillAnyMsg = 0;      // 104
  int16_t LevelEditAnyMsg = 0;      // 105
  int16_t LevelAtVars = 0;          // 106
  int16_t LevelReadAllMail = 0;     // 107
  int16_t LevelCallerLog = 0;       // 108
  int16_t LevelVersion = 0;         // 109
  int16_t LevelEditOwnMsg = 0;      // 110
  int16_t LevelUserInfo = 0;        // 111
  int16_t LevelBulletins = 0;       // 112
  int16_t LevelComment = 0;         // 113
  int16_t LevelDoors = 0;           // 114
  int16_t LevelHelp = 0;            // 115
  int16_t LevelJoinConf = 0;        // 116
  int16_t LevelLoggedDir = 0;       // 117
  int16_t LevelNewFiles = 0;        // 118
  int16_t LevelPageSysop = 0;       // 119
  int16_t LevelPageLength = 0;      // 120
  int16_t LevelZeroTime = 0;        // 121
  int16_t LevelScripts = 0;         // 122
  int16_t LevelQuickScan = 0;       // 123
  int16_t LevelGlobalScan = 0;      // 124
  int16_t LevelGraphicsMode = 0;    // 125
  int16_t LevelProtocol = 0;        // 126
  int16_t LevelStats = 0;           // 127
  int16_t LevelArchiveView = 0;     // 128
  int16_t LevelWelcome = 0;         // 129
  int16_t LevelExpert = 0;          // 130
  int16_t LevelZippy = 0;           // 131
  int16_t LevelGlobalRead = 0;      // 132
  int16_t ForceBulletinMenu = 0;    // 133
  int16_t EventWarnMins = 0;        // 134
  std::string UserIndexDir;         // 135
  std::string ConfJoinMenuFile;     // 136
  std::string HelpDir;              // 137
  std::string CoSysopFile;          // 138
  int16_t ColorQuestionDefault = 0; // 139
  int16_t AnswerRing = 0;           // 140
  std::string PwrdFile;             // 141
  std::string RatioFile;            // 142
  int16_t PreloadText = 0;          // 143, non-zero = yes (screen stores -1)

  // Held beside the file lines.
  int CommPort = 0;                 // port number 0-4; line 9 is "COM" + it
  std::string ZipCommentsText;      // "Y" when ZipComments is 1, else "N"
  std::string TextEditorCommand;    // first line of LMRASM.CFG
  std::string GraphicsEditorCommand;// second line of LMRASM.CFG
};

constexpr int kSettingsLineCount = 143;

// How a line is taken apart when read.
enum class ReadAs {
  Line,  // the whole line is the value
  Item,  // a delimited value: blanks skipped, ends at a comma, may be quoted
};

// How a line is written.
enum class WriteAs {
  Text,    // the text as it is
  Int,     // 16-bit integer in the print form
  Single,  // single-precision number in the print form
  Long,    // 32-bit integer in the print form
};

// A reserved line whose value is ignored when read and always written the same.
struct FixedLine {
  std::string_view text;  // exactly what is written (before CR LF)
};

// Line 9: the comm port, "COM" followed by Settings::CommPort.
struct CommPortLine {};

using SettingsTarget =
    std::variant<std::string Settings::*, int16_t Settings::*, float Settings::*,
                 int32_t Settings::*, FixedLine, CommPortLine>;

struct SettingsLine {
  int number;             // 1-143
  std::string_view name;  // the setting's name; empty for a fixed line
  ReadAs readAs;
  WriteAs writeAs;
  SettingsTarget target;
  int padToColumns;       // written with blanks after it up to this width
};

// The 143 lines in file order.
std::span<const SettingsLine, kSettingsLineCount> SettingsLayout();

// Fills every file setting from the file's bytes, line by line as the layout
// says. Lines end in CR LF (a bare LF and a last line without an end are taken
// too; trailing Ctrl-Z end-of-file marks are dropped). Lines the file does not
// have leave their settings empty or 0, so the defaults apply to them.
// Reserved49 is always empty afterwards. The values held beside the file
// lines, other than CommPort, are not touched.
void ReadSettingsText(std::string_view fileBytes, Settings& settings);

// Applies the defaults of a freshly read configuration, in their fixed order
// (later defaults build on earlier ones, e.g. NodeHomeDir on MainDir).
// startDir is the current drive and directory, such as "C:\BBS" or "C:\".
void ApplyDefaults(Settings& settings, std::string_view startDir);

// Derives the values built on writing (the port line, the port's address and
// interrupt, the work directory's trailing backslash; these also change the
// settings in memory) and returns the 143 lines of the file, each ended by
// CR LF.
std::string WriteSettingsText(Settings& settings);

// The value of an item line: leading blanks skipped; a value starting with a
// double quote runs to the next double quote (or the end of the line);
// otherwise it ends at the first comma or the end of the line. Whatever
// follows the value on the same line is ignored.
std::string_view ReadItemValue(std::string_view line);

// The number at the start of a text as the board's readers take it: leading
// blanks skipped, an optional sign, digits with an optional decimal point and
// an optional exponent (E or D). No number gives 0.
double NumberFromText(std::string_view text);
float SingleFromText(std::string_view text);

// The numeric print form written to text files: a blank or "-", the number,
// one trailing blank (" 5 ", "-3 ", " 1.5 ", " .5 "). Singles and doubles use
// the shortest digits that read back as the same value, in fixed notation
// unless that would need zero padding beyond the type's print width
// (7 digits for a single, 16 for a double), then as " 1E+07" / " 1D+20".
std::string FormatPrintNumber(int32_t value);
std::string FormatPrintNumber(float value);
std::string FormatPrintNumber(double value);

// The same number as the screens show it: no leading blank for a
// non-negative value and no trailing blank ("5", "-3", ".5").
std::string FormatNumberText(int32_t value);
std::string FormatNumberText(float value);
std::string FormatNumberText(double value);

// Whether a text keeps its value when written on an item line: it must not
// hold a comma, start with a blank or start with a double quote.
bool FitsItemLine(std::string_view text);

// Whether two configurations hold the same value for one line of the file
// (1-143; the port line compares CommPort, singles compare bit for bit, a
// fixed line is always the same).
bool SameSettingLine(const Settings& a, const Settings& b, int lineNumber);

// The address of the setting a line holds in `settings` (CommPort for the
// port line); null for a fixed line.
const void* SettingOfLine(const Settings& settings, int lineNumber);

}  // namespace lumora
