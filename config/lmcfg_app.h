#pragma once
// The configuration utility LMCFG as one object owned by the running
// program: its state, the start-up, the main menu with its eight items, the
// chain of configuration screens with their moves to the previous and next
// screen, the short answer field, the quit dialogue and the save.
//
// Run() is the whole program: it returns the exit code instead of ending the
// process, so that tests can run it on the headless console.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/conference_table.h"
#include "common/help_viewer.h"
#include "common/services.h"
#include "common/settings.h"
#include "config/conference_chooser.h"
#include "config/configuration_file.h"
#include "config/external_editor.h"
#include "config/field_keys.h"
#include "config/line_list_editor.h"
#include "config/lmcfg_texts.h"
#include "ui/edit_context.h"

namespace lumora {

struct SaveContext;

// Everything the program keeps for its run.
struct LmcfgState {
  // Directory of the program's executable (DOS form) up to its last
  // backslash; empty when the program lies outside every mapped drive.
  std::string ProgramDir;
  int StartupRow = 1;
  ScreenArea SavedScreen;      // the screen found at start, given back at the end
  ScreenArea RootRefusalSave;  // beneath the root-path refusal box
  ScreenArea ConferenceSave;   // beneath the conference screen's editors
  ScreenColours colours;
  int MenuChoice = 0;          // 1 = [A] ... 8 = [H]; 0 = quit
  int LastScreen = 0;          // 0 at start; 1 = [B] ... 7 = [H] (or [A] chosen)
  int LastKey = 0;             // last key read in the menu
  std::string Answer;          // result of LineInput
  int AnswerWidth = 1;
  bool AnswerUpperCase = false;
  FieldEditState edit;         // HelpTopic, ExitCommand, LastKey, ...
  FieldKeyRun fieldKeys;       // copy slots and the F2/F3 editors
  ListEditing lists;           // the directory list editor's view
  EditorCommands editors;      // the sysop's editors for F2 and F3 (LMRASM.CFG)
  Settings settings;
  HelpFiles help;
  // LMCONF.@@@, open from the loading of the configuration to the end.
  ConferenceTable conferences;
};

struct LmcfgOptions {
  // Host paths of the help index and text (lmcfg.ndx and lmcfg.hlp beside
  // the program). Empty: ProgramDir + the file names, through the drives.
  std::string helpIndexPath;
  std::string helpTextPath;
};

// How a screen was reached.
enum class Arrival { kMenu, kUp, kDown };

class LmcfgApp : public ChooserHost {
 public:
  // A configuration screen: edits the settings and returns with
  // ExitCommand kPageUp, kPageDown or anything else.
  using ScreenProcedure = std::function<void()>;

  explicit LmcfgApp(Dos& dos, LmcfgOptions options = {});
  LmcfgApp(const LmcfgApp&) = delete;
  LmcfgApp& operator=(const LmcfgApp&) = delete;

  // The whole program: start-up, the menu loop, the quit dialogue and the
  // save. Returns the exit code.
  int Run();
  // Set when the program had to stop because of a start-up fault; main
  // reports it once the terminal is given back.
  const std::string& FatalMessage() const { return fatalMessage_; }

  LmcfgState& State() { return state_; }
  EditContext& Context() { return context_; }
  // Item [A]: the conference chooser and editor.
  ConferenceChooser& Conferences() { return chooser_; }
  Dos& GetDos() { return dos_; }

  // Replaces the procedure of screen [B]..[H] (item letter). A screen given
  // no procedure shows only its frame and title and goes back to the menu.
  void SetScreenProcedure(char item, ScreenProcedure procedure);
  // Replaces item [A].
  void SetConferenceChooser(std::function<void()> chooser);

  // ---- Pieces of the program, in the order they run -----------------------
  // False when the program cannot go on (FatalMessage() says why).
  bool StartUp();
  bool LoadConfiguration();
  // Draws the menu and reads keys until a choice is made; MenuChoice holds it.
  void MainMenu();
  void DrawTitleFrame();
  // The screens from [B]..[H] (1..7) on, following the moves between
  // neighbours until one goes back to the menu.
  void RunScreens(int screen);
  void DrawScreenFrame(int frameTop) override;
  // The short answer field at the cursor: AnswerWidth, AnswerUpperCase in,
  // Answer out.
  void LineInput(AnswerMouseHandler mouse = {});
  // LineInput with the width and upper-casing given; the answer.
  std::string ShortAnswer(int width, bool upperCase,
                          AnswerMouseHandler mouse = {}) override;
  void PrepareAnswerField();
  void ReadAnswer(AnswerMouseHandler mouse = {});
  // Quit? and the save question. nullopt: back to the menu; otherwise the
  // program ends with that exit code.
  std::optional<int> QuitDialogue();
  int SaveConfiguration(std::string_view answer);
  // A failed save: the file that could not be written and why (or the job
  // that held the user files), whether anything was saved, the farewell,
  // exit code 1.
  int SaveFailed(const SaveContext& save);
  // Finishes or undoes a job a crash interrupted, and says which; true when
  // it changed files (which may be SRCONFIG and LMCONF.@@@).
  bool ShowRecovery();
  // F1: the help window for FieldEditState::HelpTopic.
  void ShowHelpTopic();

 private:
  void EnterScreen(int screen, Arrival arrival);
  void DrawMenuItems();
  void DrawMenuHint();
  bool WorkDirLacksDrive() const;
  void RefreshKeyStatus();
  void DrawBottomRow();
  int Farewell(int exitCode);

  // ---- The conference data and the save ------------------------------------
  // Opens the conference data file for the run and reads its header, the
  // conference count and conference 0; false (FatalMessage() says why) when
  // it cannot be opened or its header is damaged.
  bool OpenConferenceData();
  // What the save's steps work on (RunSaveSteps runs them).
  SaveContext SaveSteps();
  // When SRCONFIG or LMCONF.@@@ changed on disk since the loading (another
  // LMCFG saved, or an import ran), the sysop is asked whether to write
  // over them; true to save.
  bool OverwriteAllowed();
  // While another job holds the user files: says which and waits about a
  // second; false when the sysop gives up with Esc.
  bool WaitForUserFiles(const std::string& holder);

  Dos& dos_;
  LmcfgOptions options_;
  LmcfgState state_;
  ConfigFieldKeys keys_;
  EditContext context_;
  std::array<ScreenProcedure, 7> screens_;
  ConferenceChooser chooser_;
  std::function<void()> conferenceChooser_;
  std::string fatalMessage_;
  // SRCONFIG and LMCONF.@@@ as this run last knew them on disk.
  FileStamp settingsStamp_;
  FileStamp conferenceStamp_;
  bool answerInterrupted_ = false;  // the last answer ended with Ctrl-C or Ctrl-Break
  int answerRow_ = 1;
  int answerCol_ = 1;
};

}  // namespace lumora
