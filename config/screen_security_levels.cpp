/*
 * Edits a two-column table of security levels, each checked against its own range. The constant
 * table kRows is the single source: it gives the labels, the settings, the help topics and the
 * ranges, and both the screen and SecurityLevelRows turn it into fields through LevelFields. Its
 * entries name members of Settings rather than addresses, so the same table serves whichever
 * Settings object is passed in.
 */
#include "config/screen_security_levels.h"

#include <cstdint>
#include <vector>

#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

// Labels start at column 3 and their colons are the 25th and 65th characters, at columns 27 and
// 67. The values therefore start at 29 and 69, one blank after each colon. A new label must keep
// its colons at these places.
constexpr int kLeftColumn = 29;
constexpr int kRightColumn = 69;

// The accepted values of a level. Some commands take any level up to 255,
// negatives included, as the board program always has.
enum class Range {
  // For example, -1 is accepted here but refused by k0To255, and 256 is refused by both.
  kUpTo255,  // only above 255 is refused
  k0To255,
  k1To255,   // the new-user level: a new caller needs a level of at least 1
};

struct Level {
  // A pointer to member, which LevelField joins to a Settings object. The type admits 16-bit
  // settings only.
  std::int16_t Settings::*setting;
  int helpTopic;
  Range range;
};

// One screen line with two fields. Both labels sit in one string, so the spacing inside it places
// the right-hand label.
struct LevelRow {
  int row;
  const char* label;  // the left and the right label, from column 3
  Level left;
  Level right;
};

using S = Settings;
constexpr Range k0 = Range::k0To255;
constexpr Range kUp = Range::kUpTo255;

// The order of the entries is also the editing order within each column. Screen row 19 is left
// out, which makes a gap before the last five lines.
const LevelRow kRows[] = {
    {5, "A) Archive Mail         :               Q) Script Questionaires :",
     {&S::LevelArchiveMail, lmcfg_topic::kLevelArchiveMail, k0}, {&S::LevelScripts, lmcfg_topic::kLevelScripts, k0}},
    {6, "B) View Bulletins       :            Q/QQ) Quick Msg Scans      :",
     {&S::LevelBulletins, lmcfg_topic::kLevelBulletins, k0}, {&S::LevelQuickScan, lmcfg_topic::kLevelQuickScan, k0}},
    {7, "C) Comment to Sysop     :               S) Set Global Msg Scans :",
     {&S::LevelComment, lmcfg_topic::kLevelComment, k0}, {&S::LevelGlobalScan, lmcfg_topic::kLevelGlobalScan, k0}},
    {8, "D) Download a File      :               S) Select Graphics Mode :",
     {&S::LevelDownload, lmcfg_topic::kLevelDownload, kUp}, {&S::LevelGraphicsMode, lmcfg_topic::kLevelGraphicsMode, k0}},
    {9, "D) Open a Door          :               T) Today's Callers      :",
     {&S::LevelDoors, lmcfg_topic::kLevelDoors, kUp}, {&S::LevelTodayCallers, lmcfg_topic::kLevelTodayCallers, k0}},
    {10, "F) File Transfer Area   :              TP) Transfer Protocol    :",
     {&S::LevelFileArea, lmcfg_topic::kLevelFileArea, kUp}, {&S::LevelProtocol, lmcfg_topic::kLevelProtocol, k0}},
    {11, "H) View Help Files      :               U) List System Users    :",
     {&S::LevelHelp, lmcfg_topic::kLevelHelp, kUp}, {&S::LevelListUsers, lmcfg_topic::kLevelListUsers, k0}},
    {12, "I) Write/Edit User Info :               U) Upload a File        :",
     {&S::LevelUserInfo, lmcfg_topic::kLevelUserInfo, kUp}, {&S::LevelUpload, lmcfg_topic::kLevelUpload, kUp}},
    {13, "J) Join a Conference    :               V) View Statistics      :",
     {&S::LevelJoinConf, lmcfg_topic::kLevelJoinConf, kUp}, {&S::LevelStats, lmcfg_topic::kLevelStats, kUp}},
    {14, "K) Kill a Message       :               V) View/Manip. Archive  :",
     {&S::LevelKillMsg, lmcfg_topic::kLevelKillMsg, k0}, {&S::LevelArchiveView, lmcfg_topic::kLevelArchiveView, kUp}},
    {15, "L) View Logged Directory:               W) View Welcome File    :",
     {&S::LevelLoggedDir, lmcfg_topic::kLevelLoggedDir, k0}, {&S::LevelWelcome, lmcfg_topic::kLevelWelcome, kUp}},
    {16, "N) New Files Search     :               X) Toggle Expert Mode   :",
     {&S::LevelNewFiles, lmcfg_topic::kLevelNewFiles, k0}, {&S::LevelExpert, lmcfg_topic::kLevelExpert, kUp}},
    {17, "O) Page Sysop           :             S/Z) Zippy DIR Search     :",
     {&S::LevelPageSysop, lmcfg_topic::kLevelPageSysop, k0}, {&S::LevelZippy, lmcfg_topic::kLevelZippy, kUp}},
    {18, "P) Page Length          :               *) Global New Msg Read  :",
     {&S::LevelPageLength, lmcfg_topic::kLevelPageLength, k0}, {&S::LevelGlobalRead, lmcfg_topic::kLevelGlobalRead, kUp}},
    {20, "CALL - View Caller Log  :             VER) Version of Software  :",
     {&S::LevelCallerLog, lmcfg_topic::kLevelCallerLog, k0}, {&S::LevelVersion, lmcfg_topic::kLevelVersion, kUp}},
    {21, "Enter '@' VAR's in Msgs :               Carbon Copy Messages    :",
     {&S::LevelAtVars, lmcfg_topic::kLevelAtVars, k0}, {&S::LevelCarbonCopy, lmcfg_topic::kLevelCarbonCopy, k0}},
    {22, "Read ALL Mail/Comments  :               K)ill any Message       :",
     {&S::LevelReadAllMail, lmcfg_topic::kLevelReadAllMail, k0}, {&S::LevelKillAnyMsg, lmcfg_topic::kLevelKillAnyMsg, k0}},
    {23, "E) Edit Your Messages   :               E)dit any Message       :",
     {&S::LevelEditOwnMsg, lmcfg_topic::kLevelEditOwnMsg, k0}, {&S::LevelEditAnyMsg, lmcfg_topic::kLevelEditAnyMsg, k0}},
    {24, "Zero Time Each Logon    :               Level Given New users   :",
     {&S::LevelZeroTime, lmcfg_topic::kLevelZeroTime, k0}, {&S::NewUserLevel, lmcfg_topic::kNewUserLevel, Range::k1To255}},
};

// The value is compared as the number entered, before it is narrowed to the 16-bit setting, so a
// large number cannot wrap round into the accepted range.
bool Accepts(Range range, double value) {
  switch (range) {
    case Range::kUpTo255: return value <= 255;
    case Range::k0To255: return value >= 0 && value <= 255;
    case Range::k1To255: return value >= 1 && value <= 255;
  }
  // The three cases above all return; this is reached only by a value that is no enumerator, and
  // then refuses the level.
  return false;
}

// A level is stored as typed; one outside its range sounds tone 2 and is
// edited again, showing the refused value.
FieldRow LevelField(Settings& s, int row, int column, const Level& level) {
  // Copied so that the rule below, which lives on in the returned row, holds no reference to the
  // level argument.
  const Range range = level.range;
  return NumberField(row, column, level.helpTopic, 3, s.*level.setting)
      .After([range](FieldValue& v, FieldStep&) {
        return Accepts(range, v.number) ? Verdict::Store() : Verdict::StoreAndRepeat(2);
      });
}

// The left column from top to bottom, then the right column.
std::vector<FieldRow> LevelFields(Settings& s) {
  // Two passes over the table put the whole left column first. With 19 table rows, field 19 is at
  // row 24, column 29, and field 20 is at row 5, column 69. One pass adding both levels would make
  // the cursor zigzag between the columns.
  std::vector<FieldRow> fields;
  for (const LevelRow& r : kRows) fields.push_back(LevelField(s, r.row, kLeftColumn, r.left));
  for (const LevelRow& r : kRows) fields.push_back(LevelField(s, r.row, kRightColumn, r.right));
  return fields;
}

}  // namespace

std::vector<FieldRow> SecurityLevelRows(Settings& s) { return LevelFields(s); }

void EditSecurityLevels(EditContext& ctx, Settings& s) {
  // One label covers two fields here, so labels and fields go to RunSettingsScreen as separate
  // lists instead of label and field pairs.
  std::vector<ScreenLabel> labels;
  for (const LevelRow& r : kRows) labels.push_back({r.row, 3, r.label});
  RunSettingsScreen(ctx, labels, LevelFields(s));
}

}  // namespace lumora
