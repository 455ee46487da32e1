#pragma once
// The save as the screens and the import run it: SRCONFIG with its backups,
// the Userdate conversion, lmconf.sec (and LMCONF.@@@ for the import) and
// the user-file update replaced in one transaction (config/
// configuration_file.h), with the verification (and creation) of every
// directory the configuration names and the co-sysop file extension
// between the writing of the new files and their commit. SaveConfiguration
// and the import run it through RunSaveSteps; each step is also callable
// on its own.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_table.h"
#include "common/dos_path.h"
#include "common/services.h"
#include "common/settings.h"
#include "config/configuration_file.h"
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
  // Why the save failed, naming the file and the cause; empty while it has
  // not.
  std::string failure = {};
  // The transaction committed: every file the save replaces is new.
  bool saved = false;
  // The program named in the lock of the user files, and the job a later
  // start names when it finds the save interrupted.
  std::string_view program = "lmcfg";
  std::string_view job = "configuration save";
  // Called while another job holds the user files, with the line that
  // names it: true to try again, false to give up. Without it the save
  // gives up after the usual wait.
  std::function<bool(const std::string& holder)> waitForUserFiles = {};
  // The caller holds the lock of the user files already.
  bool userFilesLocked = false;
  // Nobody reads the screen: a root path met by the verification is noted
  // in `notes` instead of shown in the refusal box.
  bool quiet = false;
  std::vector<std::string> notes = {};
  // The conferences the save writes (the import); null: those of
  // `conferences`, which the screens have written already.
  const SavePlan* plan = nullptr;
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

// Everything the save does before its closing message, in order, for the
// sysop's answer ("Q" skips the verification; the user-file update runs
// for both kinds of save), all under the lock of the user files: a job a
// crash interrupted is finished or undone first, then the new files are
// written, the paths verified and the user files built, then everything is
// replaced in one step. False when the save failed (save.failure says why;
// save.saved tells whether the files were replaced before a later step
// failed, which save.failed names) or another job held the user files
// (save.userFilesBusy).
[[nodiscard]] bool RunSaveSteps(SaveContext& save, std::string_view answer);

// The conferences of the table, in order.
std::vector<ConferenceRecord> ConferencesOf(ConferenceTable& conferences);

// The user-file update as the save runs it: only when it has something to
// do (conferences added, or lmextusr narrower than the count), under the
// lock of the user files. False as for RunSaveSteps.
[[nodiscard]] bool BringUserFilesUpToDate(SaveContext& save);

}  // namespace lumora
