/*
 * Describes a screen of general settings as a list in which label and field stand together, so
 * that one list serves both the drawing and the bare field rows. The fields write into the
 * Settings passed in, and some of them act on others: a yes/no answer decides whether a dependent
 * field takes part, and switching questionnaires off clears their count. EditGeneralInfo1 first
 * puts two settings in order, then builds the list and runs it.
 */
#include "config/screen_general1.h"

#include <vector>

#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 38;

// Each line of the screen: its label and its field.
std::vector<LabelledField> Lines(EditContext& ctx, Settings& s) {
  const int c = kValueColumn;
  // Both conditions read the setting when they are called, not when the list is built, so an
  // answer changed during the visit counts at once.
  auto questionnaires = [&s] { return s.ScriptQuestEnabled == 1; };
  auto chatLimited = [&s] { return s.LimitSysopChat == 1; };

  return {
      {" Name of Your BBS                :",
       TextField(4, c, lmcfg_topic::kBbsName, 40, s.BbsName)},
      {" Sysop's name                    :",
       TextField(5, c, lmcfg_topic::kSysopName, 25, s.SysopName).Upper()},
      {" Enable the \x60TODAY' function     :",
       YesNoField(6, c, lmcfg_topic::kTodayEnabled, s.TodayEnabled, YesWhen::kNonZero)},
      {" Enable Script Questionaires     :",
       YesNoField(7, c, lmcfg_topic::kScriptQuestEnabled, s.ScriptQuestEnabled).After([&s](FieldValue& v, FieldStep& step) {
         // The count belongs to another field that is already on the screen, so after it is zeroed
         // it has to be drawn again. The test uses the entered value, since the setting is only
         // stored by the verdict returned below.
         if (!IsYes(v)) {
           s.ScriptQuestCount = 0;
           step.chain.DrawValueOf(s.ScriptQuestCount);
         }
         return Verdict::Store();
       })},
      {" Number of Questionaires         :",
       NumberField(8, c, lmcfg_topic::kScriptQuestCount, 2, s.ScriptQuestCount).When(questionnaires)},
      {" EVENT bat file (Blank if none)  :",
       TextField(10, c, lmcfg_topic::kEventBatchFile, 8, s.EventBatchFile).Upper()},
      {" Time to run event (HH:MM)       :",
       TextField(11, c, lmcfg_topic::kEventTime, 5, s.EventTime).Upper()},
      {" Minutes prior to stop callers   :",
       NumberField(12, c, lmcfg_topic::kEventWarnMins, 2, s.EventWarnMins).After([](FieldValue& v, FieldStep&) {
         // Both ends count as valid: 0 and 60 are stored, while 61, which the two-digit field can
         // hold, is dropped and editing resumes from the stored value.
         return (v.number >= 0 && v.number <= 60) ? Verdict::Store() : Verdict::RepeatFromSetting();
       })},
      {" Add CUSTOM Zip Comments to U/L  :",
       YesNoTextField(15, c, lmcfg_topic::kZipCommentsText, s.ZipCommentsText).StoreWith([&s](const FieldValue& v) {
         // One answer fills two settings, the number and the letter, so they are written together
         // and cannot disagree after an edit.
         s.ZipComments = IsYes(v) ? 1 : 0;
         s.ZipCommentsText = IsYes(v) ? "Y" : "N";
       })},
      {" Min U/L Drive Space (KBytes)    :",
       NumberField(16, c, lmcfg_topic::kMinUploadSpaceKb, 5, s.MinUploadSpaceKb).After([](FieldValue& v, FieldStep&) {
         // Five digits allow entries up to 99999, but 32767 is the largest signed 16-bit number:
         // 32767 is stored, 32768 is not.
         return v.number > 32767 ? Verdict::RepeatFromSetting(2) : Verdict::Store();
       })},
      {" Maximum Msgs to capture         :",
       NumberField(17, c, lmcfg_topic::kMaxCaptureMsgs, 4, s.MaxCaptureMsgs).After([](FieldValue& v, FieldStep&) {
         // Zero is not kept as a value of its own here: it is replaced by 25 before the field is
         // stored.
         if (v.number == 0) v.number = 25;
         return Verdict::Store();
       })},
      {" Add 'Uploaded by' to desc.      :",
       YesNoField(18, c, lmcfg_topic::kUploadedByDesc, s.UploadedByDesc)},
      {" Mins before recycling to dos    :",
       NumberField(19, c, lmcfg_topic::kRecycleMins, 3, s.RecycleMins)},
      {" Use graphics in local logon     :",
       YesNoField(20, c, lmcfg_topic::kLocalGraphics, s.LocalGraphics)},
      {" Time credit for uploads         :",
       NumberField(21, c, lmcfg_topic::kUploadTimeCredit, 2, s.UploadTimeCredit)
           .Decimals(2)
           .After([&ctx](FieldValue&, FieldStep&) {
             // The value as first drawn may be longer than the picture.
             ctx.dos.PrintAt("      ", 21, kValueColumn + 5, ctx.colours.valueColour);
             // The blanks cover columns 43 to 48; a value such as 12.50 fills columns 38 to 42 and
             // stays untouched.
             return Verdict::Store();
           })},
      {" Limit Sysop Chat Availability   :",
       YesNoField(22, c, lmcfg_topic::kLimitSysopChat, s.LimitSysopChat)},
      // The two page times share one highlighted label from column 12.
      {"Sysop Page Start Time:         Sysop Page Stop Time:",
       TextField(23, 35, lmcfg_topic::kPageStartTime, 5, s.PageStartTime).Upper().ItemLine().When(chatLimited), 12,
       LabelStyle::kHighlight},
      {"",
       TextField(23, 65, lmcfg_topic::kPageStopTime, 5, s.PageStopTime).Upper().ItemLine().When(chatLimited)},
  };
}

}  // namespace

// The context is needed even without drawing, because the time credit field keeps a reference to
// it for its blanking step; it must outlive the rows.
std::vector<FieldRow> GeneralInfo1Rows(EditContext& ctx, Settings& s) {
  return FieldsOf(Lines(ctx, s));
}

void EditGeneralInfo1(EditContext& ctx, Settings& settings) {
  // Both corrections come before the list is built and drawn, so the screen shows the corrected
  // values. They change the settings even when the sysop edits nothing.
  if (settings.BbsName.empty()) settings.BbsName = kDefaultBbsName;
  if (settings.ScriptQuestEnabled == 0) settings.ScriptQuestCount = 0;

  RunSettingsScreen(ctx, Lines(ctx, settings));
}

}  // namespace lumora
