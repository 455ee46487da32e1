/*
 * Edits a fixed set of file names from a single table, in which each row ties a screen line and
 * its label to one string of Settings, a help topic and a kind of prompt. FileField turns a row
 * into a field bound to that string, FileFields does so for the whole table in order, and
 * EditFileLocations2 takes the labels from the same table and passes both to RunSettingsScreen.
 * The fields refer to the Settings object they were built from, so it has to outlive them.
 */
#include "config/screen_file_locations2.h"

#include <string>
#include <vector>

#include "config/field_keys.h"
#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 40;
constexpr int kWidth = 40;

// What is offered on row 24 while a field is edited.
enum class Prompt {
  kDisplay,  // F2 text version, F3 graphics version; base-name rule
  kSingle,   // F2 edits the file
  kNone,     // no file editing
};

struct FileRow {
  int row;
  const char* label;
  // A pointer to member names the string without naming an object, so the table stays constant and
  // works for whichever Settings the caller passes.
  std::string Settings::*setting;
  int helpTopic;
  Prompt prompt;
};

using S = Settings;
namespace topic = lmcfg_topic;
constexpr Prompt kDisplay = Prompt::kDisplay;

// The table order is the order of the fields. MainMenuFile has to stay the first row, because
// FileFields applies the extra backslash rule to the front field without looking at its name.
const FileRow kRows[] = {
    {4, "Loc/name of MAIN MENU File         :", &S::MainMenuFile, topic::kMainMenuFile, kDisplay},
    {5, "Loc/name of CONFERENCE Command MENU:", &S::ConfCmdMenuFile, topic::kConferenceCommandMenu, kDisplay},
    {6, "Loc/name of CONFERENCE Join Menu   :", &S::ConfJoinMenuFile, topic::kConferenceJoinMenu, kDisplay},
    {7, "Loc/name of FILE TRANSFER MENU File:", &S::XferMenuFile, topic::kTransferMenuFile, kDisplay},
    {8, "Loc/name of SCRIPT QUESTION MENU   :", &S::ScriptMenuFile, topic::kScriptMenuFile, kDisplay},
    {9, "Loc/name of LOGON File             :", &S::LogonFile, topic::kLogonFile, kDisplay},
    {10, "Loc/name of NEWS File              :", &S::NewsFile, topic::kNewsFile, kDisplay},
    {11, "Loc/name of WELCOME File           :", &S::WelcomeFile, topic::kWelcomeFile, kDisplay},
    {12, "Loc/name of NEWUSER File           :", &S::NewUserFile, topic::kNewUserFile, kDisplay},
    {13, "Loc/name of CLOSED BBS File        :", &S::ClosedFile, topic::kClosedFile, kDisplay},
    {14, "Loc/name of CALLER LOG File        :", &S::CallerLogFile, topic::kCallerLogFile, Prompt::kNone},
    {15, "Loc/name of EXPIRED Warning File   :", &S::ExpiredWarnFile, topic::kExpiredWarningFile, kDisplay},
    {16, "Loc/name of EXPIRED File           :", &S::ExpiredFile, topic::kExpiredFile, kDisplay},
    {17, "Loc/name of New User Script File   :", &S::NewUserScriptFile, topic::kNewUserScriptFile, Prompt::kSingle},
    {18, "Loc/name of LOGOFF File            :", &S::LogoffFile, topic::kLogoffFile, kDisplay},
    {19, "Loc/name of 'TODAY' File (if used) :", &S::TodayFile, topic::kTodayFile, Prompt::kNone},
    {20, "Loc/name of DOWNLOAD Warning File  :", &S::DownloadWarnFile, topic::kDownloadWarningFile, kDisplay},
    {21, "Loc/name of UPLOAD Warning File    :", &S::UploadWarnFile, topic::kUploadWarningFile, kDisplay},
    {22, "Loc/name of USER Statistics File   :", &S::UserStatsFile, topic::kUserStatisticsFile, kDisplay},
    {23, "Loc/name of Co-SYSOP Bitmap File   :", &S::CoSysopFile, topic::kCoSysopBitmapFile, Prompt::kNone},
};

FieldRow FileField(Settings& s, const FileRow& r) {
  // Binds the string inside `s`, not a copy: for row 17 this is s.NewUserScriptFile itself.
  std::string& setting = s.*r.setting;
  FieldRow field = TextField(r.row, kValueColumn, r.helpTopic, kWidth, setting).Upper().ItemLine();
  switch (r.prompt) {
    case Prompt::kDisplay:
      // The result of the chained calls is dropped here, so they must act on `field` itself, which
      // is returned after the switch.
      field.Keys(WithKeys({.fileEdit = FileEdit::kDisplayFile, .baseNameRule = true}))
          .Before([](FieldStep& step) { ShowDisplayFilePrompt(step.ctx); });
      break;
    case Prompt::kSingle:
      // Capturing `setting` by reference reaches the string in Settings, not this function's local
      // name, so the prompt can still read the current file name after FileField has returned.
      field.Keys(WithKeys({.fileEdit = FileEdit::kTextFile}))
          .Before([&setting](FieldStep& step) { ShowEditFilePrompt(step.ctx, setting); });
      break;
    case Prompt::kNone:
      break;
  }
  return field;
}

std::vector<FieldRow> FileFields(Settings& s) {
  std::vector<FieldRow> fields;
  for (const FileRow& r : kRows) fields.push_back(FileField(s, r));
  // The main menu loses a second trailing backslash besides the one the
  // field editor removes.
  fields.front().After([](FieldValue& v, FieldStep&) {
    if (!v.text.empty() && v.text.back() == '\\') v.text.pop_back();
    return Verdict::Store();
  });
  return fields;
}

}  // namespace

std::vector<FieldRow> FileLocations2Rows(Settings& s) { return FileFields(s); }

void EditFileLocations2(EditContext& ctx, Settings& s) {
  std::vector<ScreenLabel> labels;
  // The label texts are string literals of the table, so no separate storage has to be kept alive
  // for them.
  for (const FileRow& r : kRows) labels.push_back({r.row, 3, r.label});
  RunSettingsScreen(ctx, labels, FileFields(s));
}

}  // namespace lumora
