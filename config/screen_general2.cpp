/*
 * Builds one table of labelled fields over the given Settings and hands it either to the screen
 * runner for editing or, without its labels, to code that needs just the field rules. Both paths
 * start from the same table, so a changed line changes both. Some rows keep a reference to the
 * Settings object, so it must outlive them.
 */
#include "config/screen_general2.h"

#include <vector>

#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 46;

// Each line of the screen: its label and its field.
std::vector<LabelledField> GeneralInfo2Lines(Settings& s) {
  const int c = kValueColumn;
  return {
      // The board takes any non-zero value as yes; this screen writes -1.
      {" Preload LMRATEXT file (Uses More Memory):",
       YesNoField(5, c, lmcfg_topic::kPreloadText, s.PreloadText, YesWhen::kNonZero, -1, 0)},
      {" Warn callers at logoff if 'flags' set   :", YesNoField(6, c, lmcfg_topic::kWarnFlagsAtLogoff, s.WarnFlagsAtLogoff)},
      {" Ask to set message pointers at logoff   :", YesNoField(7, c, lmcfg_topic::kAskMsgPointers, s.AskMsgPointers)},
      {" Swap out Lumora when Shelling       :", YesNoTextField(9, c, lmcfg_topic::kSwapOnShell, s.SwapOnShell)},
      {" Allow (P)rivate File Transfers          :",
       YesNoField(11, c, lmcfg_topic::kPrivateTransfers, s.PrivateTransfers, YesWhen::kNonZero)},
      {" Allow Split Screen Chat to be used      :", YesNoField(13, c, lmcfg_topic::kSplitScreenChat, s.SplitScreenChat)},
      {" Always Force Users to Select Protocol   :", YesNoField(15, c, lmcfg_topic::kForceProtocol, s.ForceProtocol)},
      {" Default to 'Y' or 'N' for Color Ques.   :",
       YesNoField(16, c, lmcfg_topic::kColorQuestionDefault, s.ColorQuestionDefault, YesWhen::kNonZero).Show([&s] {
         // The letter is worked out from the number: 1 shows Y and 0 shows N.
         return s.ColorQuestionDefault == 1 ? "Y" : "N";
       })},
      // The question asks about disabling the detection: "Y" turns it off.
      {" Disable the auto ANSI detect at logon   :",
       YesNoField(17, c, lmcfg_topic::kAutoAnsiDetect, s.AutoAnsiDetect, YesWhen::kZero, 0, 1).Show([&s] {
         // The number means the opposite of the answer: 1 leaves detection on and shows N, 0 turns
         // it off and shows Y. The kZero, 0, 1 arguments follow the same reversal, so they must
         // change together with this line.
         return s.AutoAnsiDetect == 1 ? "N" : "Y";
       })},
      {" Allow 'Aliases' or Single-Word names    :", YesNoField(19, c, lmcfg_topic::kAllowAliases, s.AllowAliases)},
      {" Allow 'SYSOP' to logon from Remote      :", YesNoField(20, c, lmcfg_topic::kAllowRemoteSysop, s.AllowRemoteSysop)},
      {" Max lines allowed read from archive     :", NumberField(21, c, lmcfg_topic::kArchiveMaxLines, 5, s.ArchiveMaxLines)},
      {" Force Users to Bltn Menu if New Bltns   :",
       YesNoField(23, c, lmcfg_topic::kForceBulletinMenu, s.ForceBulletinMenu, YesWhen::kNonZero)},
  };
}

}  // namespace

std::vector<FieldRow> GeneralInfo2Rows(Settings& s) { return FieldsOf(GeneralInfo2Lines(s)); }

void EditGeneralInfo2(EditContext& ctx, Settings& s) {
  // Anything but exactly "Y", including an empty string or a lower-case "y", becomes "N" before
  // the lines are built, so opening the screen can change this setting without an edit.
  if (s.SwapOnShell != "Y") s.SwapOnShell.assign(1, 'N');
  RunSettingsScreen(ctx, GeneralInfo2Lines(s));
}

}  // namespace lumora
