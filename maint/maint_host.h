#pragma once
// What the maintenance utility's menu functions (the user editor, the index
// rebuild, pack and purge, the editor definitions) use of the program that
// runs them: its state, the screen services and the screen conventions
// every function screen shares. LmrasmApp is the one implementation; the
// functions take this interface, so they do not depend on the program
// object that calls them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/help_viewer.h"
#include "common/job_lock.h"
#include "common/board.h"
#include "common/services.h"
#include "common/user_files.h"

namespace lumora {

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
  // The board's files, from HomeDir, MainDir, UserIndexDir and CoSysopFile.
  BoardPaths Paths() const { return BoardPaths::Of(HomeDir, MainDir, UserIndexDir, CoSysopFile); }
  std::string TextEditorCommand;      // LMRASM.CFG line 1
  std::string GraphicsEditorCommand;  // LMRASM.CFG line 2
  // Backup sets the pack and the purge make first, keeping so many
  // (backups_kept of lumora.toml; 0: none).
  int BackupsKept = 0;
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

class MaintHost {
 public:
  virtual Dos& GetDos() = 0;
  virtual LmrasmState& State() = 0;
  virtual int ConfCount() const = 0;

  // The colour rule: a monochrome display turns every pair into 15 on 0.
  virtual void SetColour(int foreground, int background) = 0;
  virtual std::uint8_t ColourAttr(int foreground, int background) const = 0;
  // Clears rows 2..24 in 11 on 1, puts the title centred on the red row 25
  // and draws the frame around rows 2..24; rows 2..24 become the text area.
  // keepContents only rewrites row 25 and the frame.
  virtual void ShowFrame(std::string_view title, bool keepContents = false) = 0;
  // An empty line, "Press <ENTER> to Continue..." at column 5, any key, and
  // the prompt erased with the cursor back at column 5.
  virtual void WaitKey() = 0;
  // Six tones of one tick, 200 Hz up to 6400 Hz.
  virtual void WarningTune() = 0;
  // OpenUserFiles, and on failure the failure screen, after which the
  // program ends (LmrasmApp::End() says kUserFilesFailed); false then.
  virtual bool OpenUserFilesOrFail() = 0;
  // F1 help in this program's window: its own title, one page.
  virtual void ShowHelpTopic(int topic) = 0;
  // The name of a user index file: UserIndexDir + "pcbndx." + letter.
  virtual std::string IndexFileName(char letter) const = 0;

 protected:
  ~MaintHost() = default;
};

}  // namespace lumora
