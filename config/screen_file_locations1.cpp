#include "config/screen_file_locations1.h"

#include <string>
#include <vector>

#include "common/dos_path.h"
#include "config/field_keys.h"
#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 40;
constexpr int kPrivateDirRow = 12;

constexpr ScreenLabel kLabels[] = {
    {5, 3, "Location of MAIN BBS directory     :"},
    {6, 3, "Location of Work Directory         :"},
    {7, 3, "Node Home Directory                :"},
    {9, 3, "Location of security lvl files     :"},
    {10, 3, "Duplicate u/l 'hold' directory     :"},
    {11, 3, "File to run before/after transfer  :"},
    {kPrivateDirRow, 3, "(P)rivate Files Directory Path     :"},
    {14, 3, "Location/Name of 'LMRATEXT' file   :"},
    {15, 3, "Location of user index files       :"},
    {16, 3, "Location of HELP files             :"},
    {17, 3, "Location/Name of PWRD file         :"},
    {18, 3, "Location/Name of RATIO file        :"},
};

bool SameDirectory(const std::string& a, const std::string& b) {
  return UpperCaseAscii(WithoutTrailingBackslashes(a)) == UpperCaseAscii(WithoutTrailingBackslashes(b));
}

// The main and node home directories are stored without a trailing
// backslash; the board adds its own.
Verdict NoTrailingBackslash(FieldValue& v, FieldStep&) {
  v.text = WithoutTrailingBackslashes(v.text);
  return Verdict::Store();
}

// A directory the board opens by drive and path: one without a drive is
// emptied and must be entered again.
Verdict NeedsDrive(FieldValue& v, FieldStep&) {
  if (v.text.find(':') != std::string::npos) return Verdict::Store();
  v.text.clear();
  return Verdict::StoreAndRepeat();
}

// The password and ratio files: F2 edits the named file, and the field
// cannot be left empty. An emptied name is stored and edited again, so the
// prompt then names no file, as F2 would edit none.
FieldRow SingleFileField(int row, int helpTopic, std::string& setting) {
  return TextField(row, kValueColumn, helpTopic, 40, setting)
      .Upper()
      .ItemLine()
      .Keys(WithKeys({.fileEdit = FileEdit::kTextFile}))
      .Before([&setting](FieldStep& step) { ShowEditFilePrompt(step.ctx, setting); })
      .After([](FieldValue& v, FieldStep&) {
        return v.text.empty() ? Verdict::StoreAndRepeat() : Verdict::Store();
      });
}

std::vector<FieldRow> FileLocationFields(Settings& s) {
  namespace topic = lmcfg_topic;
  const int c = kValueColumn;
  return {
      TextField(5, c, topic::kMainBbsDirectory, 40, s.MainDir).Upper().After(NoTrailingBackslash),
      // The work directory must be a directory of its own with a drive:
      // anything else is replaced by one below the node home directory.
      TextField(6, c, topic::kWorkDirectory, 40, s.WorkDir)
          .Upper()
          .Directory()
          .After([&s](FieldValue& v, FieldStep&) {
            const bool usable = v.text.size() >= 4 && v.text[1] == ':' &&
                                !SameDirectory(v.text, s.MainDir) &&
                                !SameDirectory(v.text, s.NodeHomeDir);
            if (usable) return Verdict::Store();
            v.text = s.NodeHomeDir + "\\WORK\\";
            return Verdict::StoreAndRepeat();
          }),
      TextField(7, c, topic::kNodeHomeDirectory, 40, s.NodeHomeDir).Upper().After(NoTrailingBackslash),
      TextField(9, c, topic::kSecurityLevelFiles, 40, s.SecLevelDir).Upper().Directory(),
      TextField(10, c, topic::kHoldDirectory, 40, s.HoldDir).Upper().Directory(),
      TextField(11, c, topic::kTransferHookFile, 40, s.TransferHookFile).Upper().ItemLine(),
      TextField(kPrivateDirRow, c, topic::kPrivateFilesDirectory, 35, s.PrivateDir)
          .Upper()
          .Directory()
          .ItemLine()
          .When([&s] { return s.PrivateTransfers == 1; })
          .After(NeedsDrive),
      TextField(14, c, topic::kRateTextFile, 35, s.TextFile)
          .Upper()
          .ItemLine()
          .After([](FieldValue& v, FieldStep&) {
            return v.text.find('\\') != std::string::npos ? Verdict::Store()
                                                          : Verdict::RefuseAndRepeat();
          }),
      TextField(15, c, topic::kUserIndexDirectory, 40, s.UserIndexDir)
          .Upper()
          .Directory()
          .ItemLine()
          .After(NeedsDrive),
      TextField(16, c, topic::kHelpDirectory, 40, s.HelpDir)
          .Upper()
          .Directory()
          .ItemLine()
          .After(NeedsDrive),
      SingleFileField(17, topic::kPasswordFile, s.PwrdFile),
      SingleFileField(18, topic::kRatioFile, s.RatioFile),
  };
}

}  // namespace

std::vector<FieldRow> FileLocations1Rows(Settings& s) { return FileLocationFields(s); }

void EditFileLocations1(EditContext& ctx, Settings& s) {
  std::vector<ScreenLabel> labels;
  for (const ScreenLabel& label : kLabels) {
    if (label.row != kPrivateDirRow || s.PrivateTransfers == 1) labels.push_back(label);
  }
  DrawLabels(ctx, labels);
  FieldChain chain(ctx, FileLocationFields(s));
  chain.DrawValues(/*onlyActive=*/true);
  chain.Run();
}

}  // namespace lumora
