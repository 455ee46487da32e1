#pragma once
// The steps of the save that follow the writing of SRCONFIG: the Userdate
// conversion, the rebuilding of lmconf.sec, the verification (and creation)
// of every directory the configuration names, the co-sysop file extension
// and the user-file update. SaveConfiguration runs them in order through
// RunSaveSteps; each step is also callable on its own.
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_table.h"
#include "common/dos_path.h"
#include "common/services.h"
#include "common/settings.h"
#include "ui/edit_context.h"

namespace lumora {

struct SaveContext {
  Dos& dos;
  const ScreenColours& colours;
  Settings& settings;
  ConferenceTable& conferences;
  // The files a step failed to write, in order; the save then ends with a
  // message naming the first and a non-zero exit code.
  std::vector<std::string> failed = {};
  // The user-file update could not run: another job held the user files.
  bool userFilesBusy = false;
};

// MainDir + "\Userdate" in its older text form (above 13 bytes and not a
// multiple of 18) becomes one 18-byte UserDateRecord per text line. The new
// file is written completely as Userdate.xxx and then takes the old one's
// place in one step; when it cannot be written, the text file stays and the
// result is false.
[[nodiscard]] bool ConvertUserdate(Dos& dos, const Settings& settings);

// NodeHomeDir + "\lmconf.sec": 4 bytes per conference (ReadLevel, Public as
// int16). A stale "lmconf.sec" in the current directory is deleted first;
// with no conferences the file is removed. The new file replaces the old
// in one step; false when it could not be written (the old one stays).
[[nodiscard]] bool RebuildConfSec(Dos& dos, const Settings& settings, ConferenceTable& conferences);

// Writes the line "Configuration Information saved. ". True when the paths are to be
// verified; for the quick save ("Q") an empty line follows and the result
// is false.
bool ReportConfigurationSaved(Dos& dos, std::string_view answer);

// "Verifying/Creating Conference Information: " and, for every conference,
// its upload directories, upload list files, and the directories named in
// its directory list and download path list (each list only when it differs
// from the previous conference's). Every path checked is shown after the
// heading, over the one before.
void VerifyConferencePaths(SaveContext& save);

// The directories of the settings, in order: NodeHomeDir, HelpDir,
// SecLevelDir, UserIndexDir, WorkDir, the co-sysop file's directory (then
// the co-sysop file extension), HoldDir and, with private transfers on,
// PrivateDir (NodeHomeDir + "\PRIV\" when empty, in memory only).
void VerifySettingsPaths(SaveContext& save);

// Appends blocks of 128 zero bytes to the co-sysop file until it holds (as
// far as whole blocks reach) one 128-byte record per user record of USERS.
// A file that is long enough is not touched. False when a write failed
// (the file then ends at its last whole record).
[[nodiscard]] bool ExtendCoSysopFile(Dos& dos, const Settings& settings);

// Makes MainDir's drive current and MainDir its current directory, creating
// it when it is missing.
void EnterMainDir(SaveContext& save);

// The whole verification: conferences, settings, then MainDir.
void VerifyAndCreatePaths(SaveContext& save);

// Everything the save does between writing SRCONFIG and its closing
// message, in order, for the sysop's answer ("Q" skips the verification;
// the user-file update runs for both kinds of save, holding the lock of the
// user files). False when a step failed to write a file (save.failed names
// them) or another job held the user files (save.userFilesBusy; the reason
// is on screen).
[[nodiscard]] bool RunSaveSteps(SaveContext& save, std::string_view answer);

// The user-file update as the save runs it: only when it has something to
// do (conferences added, or lmextusr narrower than the count), under the
// lock of the user files. False as for RunSaveSteps.
[[nodiscard]] bool BringUserFilesUpToDate(SaveContext& save);

}  // namespace lumora
