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
inline constexpr int kPrivateFilesDirectory = 54;
inline constexpr int kRateTextFile = 69;
inline constexpr int kUserIndexDirectory = 180;
inline constexpr int kHelpDirectory = 182;
inline constexpr int kPasswordFile = 186;
inline constexpr int kRatioFile = 187;

// File Locations (2).
inline constexpr int kMainMenuFile = 130;
inline constexpr int kConferenceCommandMenu = 131;
inline constexpr int kConferenceJoinMenu = 181;
inline constexpr int kTransferMenuFile = 132;
inline constexpr int kScriptMenuFile = 133;
inline constexpr int kLogonFile = 134;
inline constexpr int kNewsFile = 135;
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
inline constexpr int kPublicUploadLevel = 87;
inline constexpr int kPublicUploadList = 85;
inline constexpr int kPublicUploadDirectory = 86;
inline constexpr int kPrivateUploadLevel = 121;
inline constexpr int kPrivateUploadList = 119;
inline constexpr int kPrivateUploadDirectory = 120;
inline constexpr int kBulletinMenuFile = 125;
inline constexpr int kBulletinListFile = 126;
inline constexpr int kDoorsMenuFile = 127;
inline constexpr int kDoorsListFile = 128;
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
inline constexpr int kDownloadPath = 123;
inline constexpr int kBulletinPath = 129;

}  // namespace lumora::lmcfg_topic
