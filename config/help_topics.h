/*
 * Gives names to the help topic numbers, so that a field row or a key layer can ask for a topic
 * without a bare number. A field's number goes into its spec as helpTopic and is the HelpTopic in
 * force while the field is edited. ConfigFieldKeys::Refusal also returns topic numbers, with 0
 * meaning the field may be left, so a topic used there has to be nonzero. No value appears twice,
 * and each must stay equal to its topic's number in the help text. The groups follow the screens,
 * not the numbers.
 */
#pragma once
// Help topics of the configuration utility (help/lmcfg.txt) that the code
// names, by what they explain.
namespace lumora::lmcfg_topic {

// File Locations (1).
inline constexpr int kMainBbsDirectory = 3;
inline constexpr int kWorkDirectory = 20;
inline constexpr int kNodeHomeDirectory = 29;
inline constexpr int kSecurityLevelFiles = 34;
inline constexpr int kHoldDirectory = 36;
inline constexpr int kTransferHookFile = 68;
// Values do not rise steadily within a group: 54 stands after 68 here. Look through the whole
// header before giving a new name a number, since a gap in one group may be filled in another.
inline constexpr int kPrivateFilesDirectory = 54;
inline constexpr int kRateTextFile = 69;
inline constexpr int kUserIndexDirectory = 180;
inline constexpr int kHelpDirectory = 182;
inline constexpr int kPasswordFile = 186;
inline constexpr int kRatioFile = 187;

// File Locations (2).
inline constexpr int kMainMenuFile = 130;
inline constexpr int kConferenceCommandMenu = 131;
// 181 interrupts a run that goes from 130 to 147 in this group, so a topic cannot be worked out as
// an offset from kMainMenuFile.
inline constexpr int kConferenceJoinMenu = 181;
inline constexpr int kTransferMenuFile = 132;
inline constexpr int kScriptMenuFile = 133;
inline constexpr int kLogonFile = 134;
inline constexpr int kNewsFile = 135;
// With this topic in force on a field that has the base-name rule, a nine-character name is
// refused with 136, the field's own topic, while a name holding a period is refused with 188.
inline constexpr int kWelcomeFile = 136;
inline constexpr int kNewUserFile = 137;
inline constexpr int kClosedFile = 138;
inline constexpr int kCallerLogFile = 139;
inline constexpr int kExpiredWarningFile = 140;
inline constexpr int kExpiredFile = 141;
inline constexpr int kNewUserScriptFile = 142;
inline constexpr int kLogoffFile = 143;
inline constexpr int kTodayFile = 144;
inline constexpr int kDownloadWarningFile = 145;
inline constexpr int kUploadWarningFile = 146;
inline constexpr int kUserStatisticsFile = 147;
inline constexpr int kCoSysopBitmapFile = 183;
// A display file's base name holds a period or more than 8 characters.
inline constexpr int kDisplayFileNames = 188;

// The conference screen.
inline constexpr int kConferenceName = 96;
inline constexpr int kMessageBase = 101;
inline constexpr int kReadSecurity = 97;
inline constexpr int kReplySecurity = 99;
inline constexpr int kWriteSecurity = 100;
// The three public upload topics and the three private ones below keep the same order, 34 apart:
// 87, 85, 86 against 121, 119, 120.
inline constexpr int kPublicUploadLevel = 87;
inline constexpr int kPublicUploadList = 85;
inline constexpr int kPublicUploadDirectory = 86;
inline constexpr int kPrivateUploadLevel = 121;
inline constexpr int kPrivateUploadList = 119;
inline constexpr int kPrivateUploadDirectory = 120;
inline constexpr int kBulletinMenuFile = 125;
inline constexpr int kBulletinListFile = 126;
inline constexpr int kDoorsMenuFile = 127;
// This belongs to the field that names the list; the cells inside the list have topics 107 to 113.
// RunListEditor puts the field's topic back after the list editor returns, so F1 does not go on
// showing a cell's topic.
inline constexpr int kDoorsListFile = 128;
// The bulletin and door pairs have adjacent numbers for menu and list (125 and 126, 127 and 128),
// but the directory pair does not: 72 and 102.
inline constexpr int kDirectoriesMenuFile = 72;
inline constexpr int kDirectoryListFile = 102;
inline constexpr int kDownloadPathListFile = 105;
inline constexpr int kDirectoryIndexFile = 122;
inline constexpr int kEcho = 103;
inline constexpr int kPublicConference = 104;
inline constexpr int kMessageBlocks = 98;
inline constexpr int kPrivateMailOnly = 148;

// The cells of the list-file editors.
inline constexpr int kDoorFileName = 107;
// The door cells run from 107 to 113 in the order of the columns on a door's line.
inline constexpr int kDoorPassword = 108;
inline constexpr int kDoorSecurityLevel = 109;
inline constexpr int kDoorLogin = 110;
inline constexpr int kDoorSys = 111;
inline constexpr int kDoorShell = 112;
inline constexpr int kDoorPath = 113;
inline constexpr int kDownloadPathLevel = 114;
inline constexpr int kDirectoryTextFile = 115;
inline constexpr int kDirectorySubdirectory = 116;
inline constexpr int kDirectoryLevel = 117;
inline constexpr int kDirectoryCategory = 118;
// The path cell is 123 although its level cell is 114, because 115 to 118 belong to the directory
// list.
inline constexpr int kDownloadPath = 123;
inline constexpr int kBulletinPath = 129;

// General Information (1).
inline constexpr int kBbsName = 1;
inline constexpr int kSysopName = 2;
inline constexpr int kTodayEnabled = 5;
inline constexpr int kScriptQuestEnabled = 10;
inline constexpr int kScriptQuestCount = 11;
inline constexpr int kEventBatchFile = 13;
inline constexpr int kEventTime = 14;
// Used with a two-digit number field whose rule accepts 0 to 60: 75 is not stored, and the field
// is edited again from the setting.
inline constexpr int kEventWarnMins = 179;
inline constexpr int kZipCommentsText = 17;
inline constexpr int kMinUploadSpaceKb = 18;
inline constexpr int kMaxCaptureMsgs = 21;
inline constexpr int kUploadedByDesc = 32;
inline constexpr int kRecycleMins = 35;
inline constexpr int kLocalGraphics = 40;
inline constexpr int kUploadTimeCredit = 42;
inline constexpr int kLimitSysopChat = 67;
inline constexpr int kPageStartTime = 62;
inline constexpr int kPageStopTime = 63;

// General Information (2).
inline constexpr int kPreloadText = 189;
inline constexpr int kWarnFlagsAtLogoff = 44;
inline constexpr int kAskMsgPointers = 45;
inline constexpr int kSwapOnShell = 50;
inline constexpr int kPrivateTransfers = 53;
inline constexpr int kSplitScreenChat = 57;
inline constexpr int kForceProtocol = 58;
inline constexpr int kColorQuestionDefault = 184;
inline constexpr int kAutoAnsiDetect = 60;
inline constexpr int kAllowAliases = 64;
inline constexpr int kAllowRemoteSysop = 65;
inline constexpr int kArchiveMaxLines = 73;
inline constexpr int kForceBulletinMenu = 178;

// Modem and node information.
inline constexpr int kCommPort = 28;
inline constexpr int kModemInit = 6;
inline constexpr int kOpenBaud = 7;
inline constexpr int kLockCommPort = 8;
inline constexpr int kAnswerRing = 185;
inline constexpr int kConnectWaitSecs = 12;
inline constexpr int kMinBaud = 15;
inline constexpr int kConnectPause = 55;
inline constexpr int kSubscriptionMode = 22;
inline constexpr int kNewUserSubsDays = 61;
inline constexpr int kSubsWarnDays = 23;
inline constexpr int kSubsExpiredLevel = 24;
inline constexpr int kRingBackMode = 25;
inline constexpr int kRingBackWaitSecs = 26;
inline constexpr int kNodeNumber = 27;
// Not next to kNodeNumber, which is 27; 28 is the comm port.
inline constexpr int kNodeCount = 59;
inline constexpr int kFilterHighAscii = 33;
inline constexpr int kFrontEndLoad = 30;

// Security levels.
inline constexpr int kLevelArchiveMail = 56;
// Two runs alternate through much of this group, one from 149 to 163 and one from 164 to 177, with
// lower numbers in between.
inline constexpr int kLevelScripts = 164;
inline constexpr int kLevelBulletins = 149;
inline constexpr int kLevelQuickScan = 165;
inline constexpr int kLevelComment = 150;
inline constexpr int kLevelGlobalScan = 166;
inline constexpr int kLevelDownload = 37;
inline constexpr int kLevelGraphicsMode = 167;
inline constexpr int kLevelDoors = 151;
inline constexpr int kLevelTodayCallers = 52;
inline constexpr int kLevelFileArea = 39;
inline constexpr int kLevelProtocol = 168;
inline constexpr int kLevelHelp = 152;
inline constexpr int kLevelListUsers = 51;
inline constexpr int kLevelUserInfo = 153;
inline constexpr int kLevelUpload = 38;
inline constexpr int kLevelJoinConf = 154;
inline constexpr int kLevelStats = 169;
inline constexpr int kLevelKillMsg = 106;
inline constexpr int kLevelArchiveView = 170;
inline constexpr int kLevelLoggedDir = 155;
inline constexpr int kLevelWelcome = 171;
inline constexpr int kLevelNewFiles = 156;
inline constexpr int kLevelExpert = 172;
inline constexpr int kLevelPageSysop = 157;
inline constexpr int kLevelZippy = 173;
inline constexpr int kLevelPageLength = 158;
inline constexpr int kLevelGlobalRead = 174;
inline constexpr int kLevelCallerLog = 159;
inline constexpr int kLevelVersion = 175;
inline constexpr int kLevelAtVars = 160;
inline constexpr int kLevelCarbonCopy = 124;
inline constexpr int kLevelReadAllMail = 161;
inline constexpr int kLevelKillAnyMsg = 176;
inline constexpr int kLevelEditOwnMsg = 162;
inline constexpr int kLevelEditAnyMsg = 177;
inline constexpr int kLevelZeroTime = 163;
inline constexpr int kNewUserLevel = 9;

// Other screens.
inline constexpr int kConferenceChooser = 93;
inline constexpr int kFunctionKeys = 66;

}  // namespace lumora::lmcfg_topic
