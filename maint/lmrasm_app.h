#pragma once
// The maintenance utility LMRASM as one object owned by the running program:
// the start-up from its home directory, the eight-item main menu and its
// dispatch, the screen conventions every function screen reuses (ShowFrame,
// WaitKey, the colour rule, the warning tune), the colour sequences for the
// console driver, and the two ways of leaving (the exit sequence, or
// replacing the program with LMCFG or LMFILER).
//
// Error policy: the file services never stop the program; a failing one sets
// the DOS error state and the statement after it runs, so "resume at the
// next statement" is how every service already behaves. Functions that care
// test DosError() themselves; the menu entry clears the error state.
//
// The menu's functions are the program's own (MaintFunctions); each works
// through the MaintHost interface the app implements and returns to the
// menu when it returns. Tests replace them through the options. Run()
// returns the exit code instead of ending the process, so tests run it on
// the headless console.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "maint/maint_host.h"
#include "platform/version.h"
#include "common/file_transaction.h"

namespace lumora {

inline constexpr std::string_view kLmrasmTitle = "Lumora v" LUMORA_VERSION " Sysop Maintenance Utility";
inline constexpr std::string_view kLmrasmNotice = "Lumora sysop tools for POSIX terminals";
inline constexpr std::string_view kLmrasmHelpTitle = " User File Editor ";

class LmrasmApp;

// The functions of menu items 1, 3 and 4. A test may replace one, or empty
// it: an empty one shows that the function is not available and returns to
// the menu.
struct MaintFunctions {
  MaintFunctions();  // the program's own: EditUsers, PackUserFile, PurgeUsers
  std::function<void(LmrasmApp&)> editUsers;   // item 1
  std::function<void(LmrasmApp&)> packUsers;   // item 3
  std::function<void(LmrasmApp&)> purgeUsers;  // item 4
};

struct LmrasmOptions {
  // The command tail (the home directory as a DOS path); empty: the
  // current drive and directory.
  std::string commandTail;
  // Host paths of lmrasm.ndx and lmrasm.hlp; empty: ProgramDir + the names.
  std::string helpIndexPath;
  std::string helpTextPath;
  // Replaces the running program with argv (argv[0] a host path). Returns
  // only when that fails, with errno. Default: ExecProgram on the console.
  std::function<int(const std::vector<std::string>& argv)> replaceProgram;
  // The pack and the purge make a backup set first, keeping so many
  // (backups_kept of lumora.toml; 0: none).
  int backupsKept = 0;
  MaintFunctions functions;
};

// What Run() ended with.
enum class LmrasmEnd {
  kExit,            // the exit sequence (item 8 or F1)
  kReplaced,        // items 6/7: replaceProgram returned (tests only)
  kUserFilesFailed, // the user files could not be opened
  kAfterEditorDefinitions,  // item 5 chosen by type-ahead at start-up
};

class LmrasmApp : public MaintHost {
 public:
  LmrasmApp(Dos& dos, LmrasmOptions options);
  LmrasmApp(const LmrasmApp&) = delete;
  LmrasmApp& operator=(const LmrasmApp&) = delete;

  // The whole program; returns the exit code.
  int Run();
  LmrasmEnd End() const { return end_; }
  // A message for the terminal once it is given back (empty: none).
  const std::string& FinalMessage() const { return finalMessage_; }

  Dos& GetDos() override { return dos_; }
  LmrasmState& State() override { return state_; }
  int ConfCount() const override { return static_cast<int>(state_.Conferences.size()); }

  // ---- Pieces of the program, in the order they run -----------------------
  void StartUp();
  // Menu entry up to the drawn menu: the pending index rebuild, the user
  // files, the frame and the items. False when the user files cannot be
  // opened (the failure screen has been shown; Run ends).
  bool EnterMenu();
  // Reads keys until an item is chosen; returns 1..8. F1 returns 8.
  int ChooseItem();
  // Runs item 1..8; false when the program ends.
  bool Dispatch(int item);
  void ExitSequence();

  // ---- Screen conventions shared by every function screen (MaintHost) ------
  void SetColour(int foreground, int background) override;
  std::uint8_t ColourAttr(int foreground, int background) const override;
  void ShowFrame(std::string_view title, bool keepContents = false) override;
  void WaitKey() override;
  void WarningTune() override;
  bool OpenUserFilesOrFail() override;
  void ShowHelpTopic(int topic) override;
  std::string IndexFileName(char letter) const override;

 private:
  void ReadConfiguration();
  void ReadEditorDefinitions();
  void DrawMenu();
  void DrawMenuItems();
  void NotAvailable(std::string_view what);
  void UserFilesFailure();
  // Items 6 and 7: false when the program was not found or could not be
  // started (a message has been shown and the menu comes back).
  bool ReplaceWith(std::string_view program);
  // False, with a message and a key, when lmextusr's records are not as
  // wide as the conference count needs.
  bool ExtendedFileFits();

  Dos& dos_;
  LmrasmOptions options_;
  LmrasmState state_;
  LmrasmEnd end_ = LmrasmEnd::kExit;
  std::string finalMessage_;
  bool firstMenu_ = true;
  RecoveryReport recovery_;
};

}  // namespace lumora
