/*
 * Numbers the help topics from 1 to 25, with no gap or repeat, so that an edit field can carry its
 * topic as a plain int.
 */
#pragma once
// The maintenance utility's help topics (help/lmrasm.txt), by what they
// explain.
namespace lumora::lmrasm_topic {

inline constexpr int kUserName = 1;
inline constexpr int kCityState = 2;
inline constexpr int kPassword = 3;
inline constexpr int kDataPhone = 4;
inline constexpr int kVoicePhone = 5;
inline constexpr int kSecurityLevel = 6;
inline constexpr int kTimeUsed = 7;
inline constexpr int kDeleted = 8;
inline constexpr int kLastCalled = 9;
inline constexpr int kUploads = 10;
inline constexpr int kDownloads = 11;
inline constexpr int kBytesUploaded = 12;
inline constexpr int kBytesDownloaded = 13;
inline constexpr int kTimesCalled = 14;
inline constexpr int kScreenLines = 15;
inline constexpr int kProtocol = 16;
inline constexpr int kExpireDate = 17;
inline constexpr int kRegistration = 18;
inline constexpr int kPrivateFilesOk = 19;
inline constexpr int kPrivateFilesAvailable = 20;
inline constexpr int kDownloadedToday = 21;
inline constexpr int kCoSysop = 22;
// DefineEditors gives this and the next number to its two text fields; its showHelp hook then
// passes the field state's HelpTopic to ShowHelpTopic.
inline constexpr int kTextEditor = 23;
inline constexpr int kGraphicsEditor = 24;
inline constexpr int kFindingAUser = 25;

}  // namespace lumora::lmrasm_topic
