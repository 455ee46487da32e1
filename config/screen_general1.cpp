#include "config/screen_general1.h"

#include <vector>

#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 38;

// Each line of the screen: its label and its field.
std::vector<LabelledField> Lines(EditContext& ctx, Settings& s) {
  const int c = kValueColumn;
  auto questionnaires = [&s] { return s.ScriptQuestEnabled == 1; };
  auto chatLimited = [&s] { return s.LimitSysopChat == 1; };

  return {
      {" Name of Your BBS                :",
       TextField(4, c, 1, 40, s.BbsName)},
      {" Sysop's name                    :",
       TextField(5, c, 2, 25, s.SysopName).Upper()},
      {" Enable the \x60TODAY' function     :",
       YesNoField(6, c, 5, s.TodayEnabled, YesWhen::kNonZero)},
      {" Enable Script Questionaires     :",
       YesNoField(7, c, 10, s.ScriptQuestEnabled).After([&s](FieldValue& v, FieldStep& step) {
         if (!IsYes(v)) {
           s.ScriptQuestCount = 0;
           step.chain.DrawValueOf(s.ScriptQuestCount);
         }
         return Verdict::Store();
       })},
      {" Number of Questionaires         :",
       NumberField(8, c, 11, 2, s.ScriptQuestCount).When(questionnaires)},
      {" EVENT bat file (Blank if none)  :",
       TextField(10, c, 13, 8, s.EventBatchFile).Upper()},
      {" Time to run event (HH:MM)       :",
       TextField(11, c, 14, 5, s.EventTime).Upper()},
      {" Minutes prior to stop callers   :",
       NumberField(12, c, 179, 2, s.EventWarnMins).After([](FieldValue& v, FieldStep&) {
         return (v.number >= 0 && v.number <= 60) ? Verdict::Store() : Verdict::RepeatFromSetting();
       })},
      {" Add CUSTOM Zip Comments to U/L  :",
       YesNoTextField(15, c, 17, s.ZipCommentsText).StoreWith([&s](const FieldValue& v) {
         s.ZipComments = IsYes(v) ? 1 : 0;
         s.ZipCommentsText = IsYes(v) ? "Y" : "N";
       })},
      {" Min U/L Drive Space (KBytes)    :",
       NumberField(16, c, 18, 5, s.MinUploadSpaceKb).After([](FieldValue& v, FieldStep&) {
         return v.number > 32767 ? Verdict::RepeatFromSetting(2) : Verdict::Store();
       })},
      {" Maximum Msgs to capture         :",
       NumberField(17, c, 21, 4, s.MaxCaptureMsgs).After([](FieldValue& v, FieldStep&) {
         if (v.number == 0) v.number = 25;
         return Verdict::Store();
       })},
      {" Add 'Uploaded by' to desc.      :",
       YesNoField(18, c, 32, s.UploadedByDesc)},
      {" Mins before recycling to dos    :",
       NumberField(19, c, 35, 3, s.RecycleMins)},
      {" Use graphics in local logon     :",
       YesNoField(20, c, 40, s.LocalGraphics)},
      {" Time credit for uploads         :",
       NumberField(21, c, 42, 2, s.UploadTimeCredit)
           .Decimals(2)
           .After([&ctx](FieldValue&, FieldStep&) {
             // The value as first drawn may be longer than the picture.
             ctx.dos.PrintAt("      ", 21, kValueColumn + 5, ctx.colours.valueColour);
             return Verdict::Store();
           })},
      {" Limit Sysop Chat Availability   :",
       YesNoField(22, c, 67, s.LimitSysopChat)},
      // The two page times share one highlighted label from column 12.
      {"Sysop Page Start Time:         Sysop Page Stop Time:",
       TextField(23, 35, 62, 5, s.PageStartTime).Upper().ItemLine().When(chatLimited), 12,
       LabelStyle::kHighlight},
      {"",
       TextField(23, 65, 63, 5, s.PageStopTime).Upper().ItemLine().When(chatLimited)},
  };
}

}  // namespace

std::vector<FieldRow> GeneralInfo1Rows(EditContext& ctx, Settings& s) {
  return FieldsOf(Lines(ctx, s));
}

void EditGeneralInfo1(EditContext& ctx, Settings& settings) {
  if (settings.BbsName.empty()) settings.BbsName = kDefaultBbsName;
  if (settings.ScriptQuestEnabled == 0) settings.ScriptQuestCount = 0;

  RunSettingsScreen(ctx, Lines(ctx, settings));
}

}  // namespace lumora
