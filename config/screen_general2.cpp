#include "config/screen_general2.h"

#include <vector>

#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 46;

constexpr ScreenLabel kLabels[] = {
    {5, 3, " Preload LMRATEXT file (Uses More Memory):"},
    {6, 3, " Warn callers at logoff if 'flags' set   :"},
    {7, 3, " Ask to set message pointers at logoff   :"},
    {9, 3, " Swap out Lumora when Shelling       :"},
    {11, 3, " Allow (P)rivate File Transfers          :"},
    {13, 3, " Allow Split Screen Chat to be used      :"},
    {15, 3, " Always Force Users to Select Protocol   :"},
    {16, 3, " Default to 'Y' or 'N' for Color Ques.   :"},
    {17, 3, " Disable the auto ANSI detect at logon   :"},
    {19, 3, " Allow 'Aliases' or Single-Word names    :"},
    {20, 3, " Allow 'SYSOP' to logon from Remote      :"},
    {21, 3, " Max lines allowed read from archive     :"},
    {23, 3, " Force Users to Bltn Menu if New Bltns   :"},
};

std::vector<FieldRow> GeneralInfo2Fields(Settings& s) {
  const int c = kValueColumn;
  return {
      // The board takes any non-zero value as yes; this screen writes -1.
      YesNoField(5, c, 189, s.PreloadText, YesWhen::kNonZero, -1, 0),
      YesNoField(6, c, 44, s.WarnFlagsAtLogoff),
      YesNoField(7, c, 45, s.AskMsgPointers),
      YesNoTextField(9, c, 50, s.SwapOnShell),
      YesNoField(11, c, 53, s.PrivateTransfers, YesWhen::kNonZero),
      YesNoField(13, c, 57, s.SplitScreenChat),
      YesNoField(15, c, 58, s.ForceProtocol),
      YesNoField(16, c, 184, s.ColorQuestionDefault, YesWhen::kNonZero).Show([&s] {
        return s.ColorQuestionDefault == 1 ? "Y" : "N";
      }),
      // The question asks about disabling the detection: "Y" turns it off.
      YesNoField(17, c, 60, s.AutoAnsiDetect, YesWhen::kZero, 0, 1).Show([&s] {
        return s.AutoAnsiDetect == 1 ? "N" : "Y";
      }),
      YesNoField(19, c, 64, s.AllowAliases),
      YesNoField(20, c, 65, s.AllowRemoteSysop),
      NumberField(21, c, 73, 5, s.ArchiveMaxLines),
      YesNoField(23, c, 178, s.ForceBulletinMenu, YesWhen::kNonZero),
  };
}

}  // namespace

std::vector<FieldRow> GeneralInfo2Rows(Settings& s) { return GeneralInfo2Fields(s); }

void EditGeneralInfo2(EditContext& ctx, Settings& s) {
  if (s.SwapOnShell != "Y") s.SwapOnShell.assign(1, 'N');
  RunSettingsScreen(ctx, kLabels, GeneralInfo2Fields(s));
}

}  // namespace lumora
