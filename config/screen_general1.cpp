#include "config/screen_general1.h"

#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 38;

constexpr ScreenLabel kLabels[] = {
    {4, 3, " Name of Your BBS                :"},
    {5, 3, " Sysop's name                    :"},
    {6, 3, " Enable the \x60TODAY' function     :"},
    {7, 3, " Enable Script Questionaires     :"},
    {8, 3, " Number of Questionaires         :"},
    {10, 3, " EVENT bat file (Blank if none)  :"},
    {11, 3, " Time to run event (HH:MM)       :"},
    {12, 3, " Minutes prior to stop callers   :"},
    {15, 3, " Add CUSTOM Zip Comments to U/L  :"},
    {16, 3, " Min U/L Drive Space (KBytes)    :"},
    {17, 3, " Maximum Msgs to capture         :"},
    {18, 3, " Add 'Uploaded by' to desc.      :"},
    {19, 3, " Mins before recycling to dos    :"},
    {20, 3, " Use graphics in local logon     :"},
    {21, 3, " Time credit for uploads         :"},
    {22, 3, " Limit Sysop Chat Availability   :"},
    {23, 12, "Sysop Page Start Time:         Sysop Page Stop Time:", LabelStyle::kHighlight},
};

// Indices of the fields other rows refer to.
constexpr int kQuestionnaireCount = 4;

std::vector<FieldRow> Fields(EditContext& ctx, Settings& s) {
  const int c = kValueColumn;
  auto questionnaires = [&s] { return s.ScriptQuestEnabled == 1; };
  auto chatLimited = [&s] { return s.LimitSysopChat == 1; };

  return {
      TextField(4, c, 1, 40, s.BbsName),
      TextField(5, c, 2, 25, s.SysopName).Upper(),
      YesNoField(6, c, 5, s.TodayEnabled, YesWhen::kNonZero),
      YesNoField(7, c, 10, s.ScriptQuestEnabled).After([&s](FieldValue& v, FieldStep& step) {
        if (!IsYes(v)) {
          s.ScriptQuestCount = 0;
          step.chain.DrawValue(kQuestionnaireCount);
        }
        return Verdict::Store();
      }),
      NumberField(8, c, 11, 2, s.ScriptQuestCount).When(questionnaires),
      TextField(10, c, 13, 8, s.EventBatchFile).Upper(),
      TextField(11, c, 14, 5, s.EventTime).Upper(),
      NumberField(12, c, 179, 2, s.EventWarnMins).After([](FieldValue& v, FieldStep&) {
        return (v.number >= 0 && v.number <= 60) ? Verdict::Store() : Verdict::RepeatFromSetting();
      }),
      YesNoTextField(15, c, 17, s.ZipCommentsText).StoreWith([&s](const FieldValue& v) {
        s.ZipComments = IsYes(v) ? 1 : 0;
        s.ZipCommentsText = IsYes(v) ? "Y" : "N";
      }),
      NumberField(16, c, 18, 5, s.MinUploadSpaceKb).After([](FieldValue& v, FieldStep&) {
        return v.number > 32767 ? Verdict::RepeatFromSetting(2) : Verdict::Store();
      }),
      NumberField(17, c, 21, 4, s.MaxCaptureMsgs).After([](FieldValue& v, FieldStep&) {
        if (v.number == 0) v.number = 25;
        return Verdict::Store();
      }),
      YesNoField(18, c, 32, s.UploadedByDesc),
      NumberField(19, c, 35, 3, s.RecycleMins),
      YesNoField(20, c, 40, s.LocalGraphics),
      NumberField(21, c, 42, 2, s.UploadTimeCredit)
          .Decimals(2)
          .After([&ctx](FieldValue&, FieldStep&) {
            // The value as first drawn may be longer than the picture.
            ctx.dos.PrintAt("      ", 21, kValueColumn + 5, ctx.colours.valueColour);
            return Verdict::Store();
          }),
      YesNoField(22, c, 67, s.LimitSysopChat),
      TextField(23, 35, 62, 5, s.PageStartTime).Upper().ItemLine().When(chatLimited),
      TextField(23, 65, 63, 5, s.PageStopTime).Upper().ItemLine().When(chatLimited),
  };
}

}  // namespace

std::vector<FieldRow> GeneralInfo1Rows(EditContext& ctx, Settings& s) { return Fields(ctx, s); }

void EditGeneralInfo1(EditContext& ctx, Settings& settings) {
  if (settings.BbsName.empty()) settings.BbsName = kDefaultBbsName;
  if (settings.ScriptQuestEnabled == 0) settings.ScriptQuestCount = 0;

  RunSettingsScreen(ctx, kLabels, Fields(ctx, settings));
}

}  // namespace lumora
