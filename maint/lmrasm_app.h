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
// Functions built elsewhere plug in through MaintFunctions; each gets the
// app and returns to the menu when it returns. Run() returns the exit code
// instead of ending the process, so tests run it on the headless console.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/version.h"
#include "common/help_viewer.h"
#include "common/job_lock.h"
#include "common/services.h"
#include "common/user_files.h"

namespace lumora {

inline constexpr std::string_view kLmrasmTitle = "Lumora v" LUMORA_VERSION " Sysop Maintenance Utility";
inline constexpr std::string_view kLmrasmNotice = "Lumora sysop tools for POSIX terminals";
inline constexpr std::string_view kLmrasmHelpTitle = " User File Editor ";

// The colour sequences written to the console device.
inline constexpr std::string_view kAnsiPromptColour = "\x1b[1;37;44m";
inline constexpr std::string_view kAnsiIndexColour = "\x1b[1;44m";
inline constexpr std::string_view kAnsiMonoColour = "\x1b[0;1;37;40m";
inline constexpr std::string_view kAnsiExit = "\x1b[0m\x1b[0m\x1b[1;37;40m";

// The console device: what the program writes there for the console driver
// to interpret. There is no separate driver on the host; the SGR sequences
// are interpreted here and set the teletype colour of the screen services,
// which is the "current colour" the driver would keep. Everything written is
// also kept, so tests can see the exact bytes.
class AnsiConsoleDevice {
 public:
  void Open() { open_ = true; }
  bool IsOpen() const { return open_; }
  void Close() { open_ = false; }
  // Written only while open, as to a closed DOS device nothing arrives.
  void Write(Dos& dos, std::string_view bytes);
  const std::string& Written() const { return written_; }

 private:
  void ApplySgr(Dos& dos, std::string_view parameters);
  bool open_ = false;
  std::string written_;
};

// Everything the program keeps for its run.
struct LmrasmState {
  std::string HomeDir;       // no trailing backslash
  std::string ProgramDir;    // DOS form, up to and including the last "\"
  std::string MainDir;       // SRCONFIG line 3
  std::string UserIndexDir;  // SRCONFIG line 135, used as a prefix
  std::string CoSysopFile;   // SRCONFIG line 138
  std::vector<ConferenceInfo> Conferences;  // ConfCount = Conferences.size()
  std::string TextEditorCommand;      // LMRASM.CFG line 1
  std::string GraphicsEditorCommand;  // LMRASM.CFG line 2
  bool Monochrome = false;
  std::uint8_t NormalAttr = 0x1F;     // menu items
  std::uint8_t HighlightAttr = 0x4F;  // the selected item, "Press F1 for Help"
  int Selection = 1;
  // Set by the user editor when a user was added or a name was changed;
  // the next menu entry rebuilds the index files first.
  bool IndexNeeded = false;
  // First letters of the names of users added since the last rebuild (the
  // user editor's record; the rebuild clears it).
  std::string AddedInitials;
  // The user editor's record position, reset before every dispatch.
  std::int32_t EditorRecord = 0;
  // A key was waiting when the program started; it acts on the first menu.
  bool StartedWithTypeAhead = false;
  int FunctionsRun = 0;  // dispatches so far
  UserFiles users;
  // The lock of the user files while a job runs, and how many jobs (one
  // inside another) share it.
  UserFilesLock jobLock;
  int jobLockDepth = 0;
  HelpFiles help;
  AnsiConsoleDevice console;
};

class LmrasmApp;

// The menu functions that other parts of the program provide. An empty one
// shows "... is not available yet" and returns to the menu.
struct MaintFunctions {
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
  MaintFunctions functions;
};

// What Run() ended with.
enum class LmrasmEnd {
  kExit,            // the exit sequence (item 8 or F1)
  kReplaced,        // items 6/7: replaceProgram returned (tests only)
  kUserFilesFailed, // the user files could not be opened
  kAfterEditorDefinitions,  // item 5 chosen by type-ahead at start-up
};

class LmrasmApp {
 public:
  LmrasmApp(Dos& dos, LmrasmOptions options);
  LmrasmApp(const LmrasmApp&) = delete;
  LmrasmApp& operator=(const LmrasmApp&) = delete;

  // The whole program; returns the exit code.
  int Run();
  LmrasmEnd End() const { return end_; }
  // A message for the terminal once it is given back (empty: none).
  const std::string& FinalMessage() const { return finalMessage_; }

  Dos& GetDos() { return dos_; }
  LmrasmState& State() { return state_; }
  int ConfCount() const { return static_cast<int>(state_.Conferences.size()); }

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

  // ---- Screen conventions shared by every function screen ------------------
  // The colour rule: a monochrome display turns every pair into 15 on 0.
  void SetColour(int foreground, int background);
  std::uint8_t ColourAttr(int foreground, int background) const;
  // Clears rows 2..24 in 11 on 1, puts the title centred on the red row 25
  // and draws the frame around rows 2..24; rows 2..24 become the text area.
  // keepContents only rewrites row 25 and the frame.
  void ShowFrame(std::string_view title, bool keepContents = false);
  // An empty line, "Press <ENTER> to Continue..." at column 5, any key, and
  // the prompt erased with the cursor back at column 5.
  void WaitKey();
  // Six tones of one tick, 200 Hz up to 6400 Hz.
  void WarningTune();
  // OpenUserFiles, and on failure the failure screen; false then.
  bool OpenUserFilesOrFail();
  // F1 help in this program's window: its own title, one page.
  void ShowHelpTopic(int topic);
  // The name of a user index file: UserIndexDir + "pcbndx." + letter.
  std::string IndexFileName(char letter) const;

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

  Dos& dos_;
  LmrasmOptions options_;
  LmrasmState state_;
  LmrasmEnd end_ = LmrasmEnd::kExit;
  std::string finalMessage_;
  bool firstMenu_ = true;
};

}  // namespace lumora
