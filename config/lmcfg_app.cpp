#include "config/lmcfg_app.h"

#include <algorithm>
#include <vector>
#include <utility>

#include "common/job_lock.h"
#include "common/dos_path.h"
#include "common/text.h"
#include "config/configuration_file.h"
#include "config/external_editor.h"
#include "ui/answer_line.h"
#include "ui/menu_mouse.h"
#include "ui/key_status.h"
#include "config/list_editors.h"
#include "config/save_steps.h"
#include "config/screen_file_locations1.h"
#include "config/screen_file_locations2.h"
#include "config/screen_function_keys.h"
#include "config/screen_general1.h"
#include "config/screen_general2.h"
#include "config/screen_modem_node.h"
#include "config/screen_security_levels.h"
#include "platform/keys.h"

namespace lumora {
namespace {

constexpr int kScreenCount = 7;  // [B] .. [H]

// What a screen does with its frame when it is reached by a move from a
// neighbour instead of from the menu.
enum class FramePrep {
  kFull,          // the whole screen frame
  kBlankInside,   // only rows 3-24, columns 3-78 are blanked (characters only)
  kFileLocations, // [F]'s own frame over rows 1-25 drawn on the neighbours' frame
};

struct ScreenEntry {
  char item;
  std::string_view title;
  int titleRow;
  int titleCol;
  int frameTop;
  FramePrep onUp;    // arriving from the next screen (PgUp)
  FramePrep onDown;  // arriving from the previous screen (PgDn)
};

constexpr std::array<ScreenEntry, kScreenCount> kScreens{{
    {'B', "General Information #1", 2, 29, 1, FramePrep::kFull, FramePrep::kFull},
    {'C', "General Information #2", 3, 29, 2, FramePrep::kBlankInside, FramePrep::kFull},
    {'D', "Modem / Node / Subscription Information", 3, 21, 2, FramePrep::kBlankInside,
     FramePrep::kBlankInside},
    {'E', "File Locations (1)", 3, 31, 2, FramePrep::kBlankInside, FramePrep::kBlankInside},
    {'F', "File Locations (2)", 2, 31, 1, FramePrep::kFileLocations,
     FramePrep::kFileLocations},
    {'G', "User Security Levels", 3, 30, 2, FramePrep::kBlankInside, FramePrep::kBlankInside},
    {'H', "Function Key Programming", 3, 28, 2, FramePrep::kFull, FramePrep::kBlankInside},
}};

constexpr std::array<std::string_view, 8> kMenuItems{
    "[A] Conference Information",
    "[B] General Information #1",
    "[C] General Information #2",
    "[D] Modem / Node / Subscription Information",
    "[E] File Locations (1)",
    "[F] File Locations (2)",
    "[G] Security Levels",
    "[H] SHIFTED Function Key Assignments",
};

// Where the items are drawn (DrawMenuItems), for the mouse.
constexpr MenuLines kMenuLines{10, 25, 44, 8};

constexpr std::string_view kMenuHint =
    "Use \x18 \x19  to select, THEN press <ENTER>.  ESC exits program!";
constexpr std::string_view kSaveQuestion =
    "Save configuration? (Y)es, (N)o, (Q)uick save (Do not verify paths)? ";

// Waits at most this many times 8 timer ticks for the farewell key.
constexpr int kFarewellPolls = 121;
constexpr int kFarewellPollTicks = 8;

}  // namespace

LmcfgApp::LmcfgApp(Dos& dos, LmcfgOptions options)
    : dos_(dos),
      options_(std::move(options)),
      keys_(state_.fieldKeys),
      context_{dos_, state_.colours, state_.edit, EditorHooks{}, &keys_},
      chooser_(context_, state_.conferences, *this) {
  context_.hooks.showHelp = [this] { ShowHelpTopic(); };
  state_.fieldKeys.hooks.editWithExternalEditor = [this](int key, const std::string& file) {
    EditWithExternalEditor(context_, state_.editors, key, file);
  };
  state_.fieldKeys.hooks.editListFile = [this](ListKind kind, const std::string& file) {
    EditListFile(context_, state_.lists, kind, file);
  };
  conferenceChooser_ = [this] { chooser_.Run(); };
  screens_[0] = [this] { EditGeneralInfo1(context_, state_.settings); };
  screens_[1] = [this] { EditGeneralInfo2(context_, state_.settings); };
  screens_[2] = [this] { EditModemNode(context_, state_.settings); };
  screens_[3] = [this] { EditFileLocations1(context_, state_.settings); };
  screens_[4] = [this] { EditFileLocations2(context_, state_.settings); };
  screens_[5] = [this] { EditSecurityLevels(context_, state_.settings); };
  screens_[6] = [this] { EditFunctionKeys(context_, state_.settings); };
}

void LmcfgApp::SetScreenProcedure(char item, ScreenProcedure procedure) {
  if (item >= 'b' && item <= 'h') item = static_cast<char>(item - 32);
  if (item < 'B' || item > 'H') return;
  screens_[static_cast<std::size_t>(item - 'B')] = std::move(procedure);
}

void LmcfgApp::SetConferenceChooser(std::function<void()> chooser) {
  conferenceChooser_ = std::move(chooser);
}

int LmcfgApp::Run() {
  if (!StartUp()) return 1;
  for (;;) {
    MainMenu();
    // Dispatch.
    state_.LastScreen = state_.MenuChoice;
    state_.edit.ExitCommand = Command::kNone;
    if (state_.MenuChoice == 0) {
      if (const std::optional<int> code = QuitDialogue()) return *code;
    } else if (state_.MenuChoice == 1) {
      // The chooser writes LMCONF.@@@ as conferences are left: what it
      // leaves on disk is this run's own, unless another program had
      // changed the file before.
      const bool current = StampOf(dos_, state_.conferences.FileName()) == conferenceStamp_;
      if (conferenceChooser_) conferenceChooser_();
      if (current) conferenceStamp_ = StampOf(dos_, state_.conferences.FileName());
    } else {
      RunScreens(state_.MenuChoice - 1);
    }
  }
}

// ---- Start-up ---------------------------------------------------------------

bool LmcfgApp::StartUp() {
  state_.SavedScreen.reserve(CellScreen::kRows * CellScreen::kCols);
  state_.RootRefusalSave.reserve(CellScreen::kRows * CellScreen::kCols);
  state_.ConferenceSave.reserve(CellScreen::kRows * CellScreen::kCols);

  state_.ProgramDir = DirectoryWithBackslash(dos_.ProgramPath());

  state_.StartupRow = dos_.CursorRow();
  dos_.SaveScreenArea(1, 1, 25, 80, state_.SavedScreen);

  state_.colours = ScreenColours::For(IsMonochromeAdapter(dos_.DetectDisplay()));

  state_.colours.SetValueColour(dos_, 11, 1);
  state_.help.OpenProgramHelp(dos_, state_.ProgramDir, "lmcfg", options_.helpIndexPath,
                              options_.helpTextPath);

  dos_.ViewPrint(1, 25);
  dos_.Cls();

  state_.LastScreen = 0;
  if (!LoadConfiguration()) {
    dos_.RestoreScreenArea(1, 1, 25, 80, state_.SavedScreen);
    return false;
  }
  // A job that a crash interrupted (a save, a pack) is finished or undone
  // before anything reads the user files. A save or an import replaces
  // SRCONFIG and LMCONF.@@@ too: after one, both are loaded again.
  if (ShowRecovery()) {
    state_.conferences.Close();
    state_.settings = Settings{};
    if (!LoadConfiguration()) {
      dos_.RestoreScreenArea(1, 1, 25, 80, state_.SavedScreen);
      return false;
    }
  }
  state_.edit.TypingState = 0;
  return true;
}

bool LmcfgApp::LoadConfiguration() {
  Settings& settings = state_.settings;
  state_.colours.SetValueColour(dos_, 15, 1);
  std::string why;
  if (!LoadSettings(dos_, settings, &why)) {
    // Going on with defaults would overwrite the sysop's configuration at
    // the save; stop instead.
    fatalMessage_ = "lmcfg: " + why;
    return false;
  }
  settingsStamp_ = StampOf(dos_, kConfigurationFileName);
  state_.editors = {settings.TextEditorCommand, settings.GraphicsEditorCommand};

  if (!OpenConferenceData()) return false;
  conferenceStamp_ = StampOf(dos_, state_.conferences.FileName());
  dos_.ClearError();
  return true;
}

// ---- Main menu --------------------------------------------------------------

void LmcfgApp::DrawTitleFrame() {
  const ScreenColours& c = state_.colours;
  dos_.ViewPrint(1, 25);
  dos_.Cls();
  const std::uint8_t frame = c.ValueAttr(11, 1);
  const std::uint8_t label = c.LabelAttr(15, 4);
  const std::string top = "\xc9" + Repeat('\xcd', 74) + "\xbb";
  const std::string junction = "\xcc" + Repeat('\xcd', 74) + "\xb9";
  const std::string bottom = "\xc8" + Repeat('\xcd', 74) + "\xbc";
  const std::string side = "\xba" + Repeat(' ', 74) + "\xba";

  dos_.PrintAt(top, 2, 3, frame);
  dos_.PrintAt(side, 3, 3, frame);
  dos_.PrintAt(kLmcfgTitle, 3, 19, label);
  dos_.PrintAt(junction, 4, 3, frame);
  for (int row = 5; row <= 21; ++row) dos_.PrintAt(side, row, 3, frame);
  dos_.PrintAt(junction, 22, 3, frame);
  dos_.PrintAt(side, 23, 3, frame);
  std::string notice(74, ' ');
  const std::size_t at = (notice.size() - kLmcfgMakerNotice.size()) / 2;
  notice.replace(at, kLmcfgMakerNotice.size(), kLmcfgMakerNotice);
  dos_.PrintAt(notice, 23, 4, label);
  dos_.PrintAt(bottom, 24, 3, frame);
}

void LmcfgApp::DrawMenuItems() {
  for (int i = 0; i < static_cast<int>(kMenuItems.size()); ++i) {
    const int colour =
        (i + 1 == state_.MenuChoice) ? state_.colours.editColour : state_.colours.screenColour;
    dos_.PrintAt(kMenuItems[static_cast<std::size_t>(i)], kMenuLines.top + i, kMenuLines.left, colour);
  }
}

void LmcfgApp::DrawMenuHint() {
  state_.colours.SetValueColour(dos_, 11, 1);
  dos_.Locate(19, 14);
  state_.colours.SetLabelColour(dos_, 15, 4);
  dos_.Print(kMenuHint);
  dos_.Locate(2, 4);
  state_.colours.SetValueColour(dos_, 11, 1);
}

// A work directory without a drive cannot be used by the board; the menu
// keeps sending the sysop to [C] until it has one (the value itself is
// edited on [E], reached from [C] with the next-screen moves).
bool LmcfgApp::WorkDirLacksDrive() const {
  const std::string& workDir = state_.settings.WorkDir;
  return workDir.size() < 2 || workDir[1] != ':';
}

void LmcfgApp::MainMenu() {
  state_.colours.SetLabelColour(dos_, 11, 1);
  DrawTitleFrame();
  state_.MenuChoice = state_.LastScreen + 1;
  if (state_.MenuChoice > 7) state_.MenuChoice = 1;
  state_.LastKey = 0;
  DrawMenuItems();
  const AcceptInput mouse(dos_, AcceptInput::kMouse);
  for (;;) {
    DrawMenuHint();
    if (WorkDirLacksDrive()) {
      state_.MenuChoice = 3;
      return;
    }
    bool redraw = false;
    while (!redraw) {
      if (state_.LastKey == key::kEnter) return;
      int code = dos_.WaitKey();
      if (key::IsMouse(code)) {
        // A click on an item opens it; the wheel moves the highlight.
        const MenuMouse m = MenuMouseOf(code, kMenuLines);
        code = m.item != 0 ? 'A' + m.item - 1 : m.key;
        if (code == 0) continue;
      }
      state_.LastKey = code;
      if (code == key::kEscape) {
        state_.MenuChoice = 0;
        return;
      }
      if (code > 96 && code < 256) code -= 32;
      if (code >= 'A' && code <= 'H') {
        state_.MenuChoice = code - 'A' + 1;
        return;
      }
      if (key::IsExtended(code)) {
        if (code == key::kDown) {
          state_.MenuChoice = state_.MenuChoice == 8 ? 1 : state_.MenuChoice + 1;
        } else {
          state_.MenuChoice = state_.MenuChoice == 1 ? 8 : state_.MenuChoice - 1;
        }
        DrawMenuItems();
        redraw = true;
      }
      // Enter dispatches on the next pass; other keys are ignored.
    }
  }
}

// ---- Screens [B] to [H] -----------------------------------------------------

void LmcfgApp::RunScreens(int screen) {
  Arrival arrival = Arrival::kMenu;
  for (;;) {
    EnterScreen(screen, arrival);
    const Command command = state_.edit.ExitCommand;
    if (command == Command::kPageUp && screen > 1) {
      --screen;
      arrival = Arrival::kUp;
    } else if (command == Command::kPageDown && screen < kScreenCount) {
      ++screen;
      arrival = Arrival::kDown;
    } else {
      return;
    }
  }
}

void LmcfgApp::EnterScreen(int screen, Arrival arrival) {
  const ScreenEntry& entry = kScreens[static_cast<std::size_t>(screen - 1)];
  const ScreenColours& c = state_.colours;
  const FramePrep prep = arrival == Arrival::kMenu ? FramePrep::kFull
                         : arrival == Arrival::kUp ? entry.onUp
                                                   : entry.onDown;
  switch (prep) {
    case FramePrep::kFull:
      DrawScreenFrame(entry.frameTop);
      break;
    case FramePrep::kBlankInside:
      dos_.ClearBox(3, 3, 24, 78, 255);
      break;
    case FramePrep::kFileLocations:
      dos_.ClearBox(2, 1, 2, 80, c.screenColour);
      dos_.DrawBox(1, 1, 25, 80, 3, c.editColour);
      dos_.ClearBox(3, 3, 24, 78, 255);
      // The box's bottom line went over row 25.
      DrawBottomRow();
      break;
  }
  state_.LastScreen = screen;
  state_.edit.ExitCommand = Command::kNone;
  dos_.PrintAt(entry.title, entry.titleRow, entry.titleCol, c.editColour);

  if (const ScreenProcedure& procedure = screens_[static_cast<std::size_t>(screen - 1)]) {
    procedure();
  }

  dos_.ClearBox(3, 21, 3, 70, c.screenColour);
  if (entry.item == 'F') {
    // Give the neighbours their usual frame back.
    dos_.ClearBox(1, 1, 1, 80, c.screenColour);
    dos_.PrintAt(kLmcfgTitle, 1, 15, c.screenColour);
    dos_.DrawBox(2, 1, 25, 80, 3, c.editColour);
    DrawBottomRow();
  }
}

void LmcfgApp::DrawScreenFrame(int frameTop) {
  const ScreenColours& c = state_.colours;
  dos_.ViewPrint(1, 25);
  dos_.Cls();
  dos_.ViewPrint(1, 3);
  dos_.PrintAt(kLmcfgTitle, 1, 15, c.screenColour);
  c.SetValueColour(dos_, 11, 1);
  dos_.ViewPrint(2, 25);
  dos_.DrawBox(frameTop, 1, 25, 80, 3, c.editColour);
  DrawBottomRow();
}

// What a screen shows on row 25 over its frame: the help hint and every key
// status indicator (the field editors redraw an indicator only when its
// state changes, so a redrawn frame needs them all written again).
void LmcfgApp::DrawBottomRow() {
  dos_.PrintAt(" F1 = help! ", 25, 34, state_.colours.screenColour);
  RefreshKeyStatus();
}

void LmcfgApp::RefreshKeyStatus() {
  ForceKeyStatusRedraw(state_.edit);
  ShowKeyStatus(context_);
}

// ---- LineInput ----------------------------------------------------------------

void LmcfgApp::PrepareAnswerField() {
  const std::uint8_t edit = state_.colours.editColour;
  dos_.ShowCursor(true);
  dos_.Color(edit & 15, (edit >> 4) & 7);
  answerRow_ = dos_.CursorRow();
  answerCol_ = dos_.CursorCol();
  dos_.Print(Repeat(' ', state_.AnswerWidth));
  dos_.Locate(answerRow_, answerCol_);
}

void LmcfgApp::ReadAnswer(AnswerMouseHandler mouse) {
  AnswerLineOptions options;
  options.width = state_.AnswerWidth;
  options.upperCase = state_.AnswerUpperCase;
  options.endWhenFull = state_.AnswerWidth == 1;
  options.bellWhenFull = true;
  options.cursorKeysEdit = true;
  options.printableOnly = false;
  options.help = [this] { ShowHelpTopic(); };
  options.mouse = std::move(mouse);
  const Answer answer = ReadAnswerLine(dos_, options);
  state_.Answer = answer.text;
  answerInterrupted_ = answer.Interrupted();
  // A one-key answer returns at once, leaving the cursor and colours.
  if (options.endWhenFull && !answer.text.empty()) return;
  dos_.ShowCursor(false);
  state_.colours.SetValueColour(dos_, 11, 1);
  state_.AnswerUpperCase = false;
}

void LmcfgApp::LineInput(AnswerMouseHandler mouse) {
  PrepareAnswerField();
  ReadAnswer(std::move(mouse));
}

std::string LmcfgApp::ShortAnswer(int width, bool upperCase,
                                  AnswerMouseHandler mouse) {
  state_.AnswerWidth = width;
  state_.AnswerUpperCase = upperCase;
  LineInput(std::move(mouse));
  return state_.Answer;
}

void LmcfgApp::ShowHelpTopic() {
  HelpWindowStyle style;
  style.title = kLmcfgHelpTitle;
  style.monochrome = state_.colours.monochrome;
  ShowHelp(dos_, state_.help, state_.edit.HelpTopic, style);
}

// ---- Quit dialogue ------------------------------------------------------------

std::optional<int> LmcfgApp::QuitDialogue() {
  ScreenColours& c = state_.colours;
  c.SetLabelColour(dos_, 11, 1);
  dos_.Cls();
  dos_.Locate(12, 32);
  dos_.Print("Quit? (Y/N) :");
  state_.AnswerWidth = 1;
  PrepareAnswerField();
  // The "Y" is only shown: Enter alone gives an empty answer.
  dos_.Print("Y");
  dos_.Locate(answerRow_, answerCol_);
  state_.AnswerUpperCase = true;
  ReadAnswer();

  c.SetValueColour(dos_, 11, 1);
  dos_.Locate(answerRow_, std::max(1, answerCol_ - 20));
  dos_.Print(Repeat(' ', 25));
  dos_.NewLine();
  dos_.ShowCursor(false);
  // Ctrl-C or Ctrl-Break at either question means "do nothing": back to
  // the menu, nothing written.
  if (state_.Answer == "N" || answerInterrupted_) return std::nullopt;

  c.SetLabelColour(dos_, 15, 1);
  dos_.NewLine();
  dos_.Print(kSaveQuestion);
  state_.AnswerWidth = 1;
  PrepareAnswerField();
  dos_.Print("Y");
  dos_.Locate(answerRow_, answerCol_);
  state_.AnswerUpperCase = true;
  ReadAnswer();
  if (answerInterrupted_) {
    state_.AnswerUpperCase = false;
    return std::nullopt;
  }
  return SaveConfiguration(state_.Answer);
}

// ---- Save ---------------------------------------------------------------------

int LmcfgApp::SaveConfiguration(std::string_view answer) {
  state_.colours.SetValueColour(dos_, 11, 1);
  dos_.Cls();
  state_.help.Close();

  if (answer != "N" && !OverwriteAllowed()) answer = "N";
  if (answer == "N") {
    dos_.Color(14, 1);
    dos_.NewLine();
    dos_.PrintLine("Configuration information was not saved!");
    // Conferences added during the run are in LMCONF.@@@ already (each is
    // written when the chooser shows again): the user files are brought up
    // to them even so, so that the extended records always fit the count.
    SaveContext save = SaveSteps();
    if (!BringUserFilesUpToDate(save)) return SaveFailed(save);
    return Farewell(0);
  }

  dos_.PrintLine("Saving Configuration");
  SaveContext save = SaveSteps();
  save.waitForUserFiles = [this](const std::string& holder) { return WaitForUserFiles(holder); };
  if (!RunSaveSteps(save, answer)) return SaveFailed(save);
  dos_.Color(14, 1);
  dos_.NewLine();
  dos_.PrintLine("Configuration information saved and all file paths verified or created!");
  return Farewell(0);
}

bool LmcfgApp::OverwriteAllowed() {
  std::vector<std::string> changed;
  if (StampOf(dos_, kConfigurationFileName) != settingsStamp_) {
    changed.push_back(StartDirOf(dos_) + "\\" + std::string(kConfigurationFileName));
  }
  if (StampOf(dos_, state_.conferences.FileName()) != conferenceStamp_) {
    changed.push_back(state_.conferences.FileName());
  }
  if (changed.empty()) return true;
  dos_.Color(14, 1);
  dos_.NewLine();
  dos_.PrintLine("Changed on disk since LMCFG loaded it (another LMCFG or a script?):");
  for (const std::string& name : changed) dos_.PrintLine("  " + name.substr(0, 77));
  dos_.NewLine();
  dos_.Print("Overwrite with this configuration? (Y/N) ");
  const bool overwrite = ShortAnswer(1, true) == "Y";
  state_.colours.SetValueColour(dos_, 11, 1);
  dos_.Cls();
  return overwrite;
}

bool LmcfgApp::WaitForUserFiles(const std::string& holder) {
  dos_.Color(14, 1);
  dos_.NewLine();
  dos_.PrintLine(holder.substr(0, 79));
  dos_.PrintLine("Waiting for it to finish; Esc leaves without saving.");
  dos_.GetConsole().Present();
  // A second's worth of keys; the lock is tried again after it.
  const std::int64_t start = dos_.Ticks();
  while (dos_.Ticks() - start < 18) {
    const int key = dos_.ReadKeyNoWait();
    if (key == key::kEscape) return false;
    if (key == 0) dos_.WaitTicks(2);
  }
  return true;
}

int LmcfgApp::SaveFailed(const SaveContext& save) {
  dos_.Color(14, 1);
  dos_.NewLine();
  if (!save.failed.empty()) dos_.PrintLine("Unable to write " + save.failed.front().substr(0, 50) + "!");
  if (!save.failure.empty()) {
    std::string failure = save.failure;
    failure[0] = static_cast<char>(UpperCaseAscii(failure.substr(0, 1))[0]);
    dos_.PrintLine(failure.substr(0, 79));
    if (failure.size() > 79) dos_.PrintLine(failure.substr(79, 79));
  }
  if (!save.saved) {
    dos_.PrintLine("The configuration was NOT saved: every file is as it was.");
  } else {
    dos_.PrintLine("The save is incomplete: make room on the disk and save again.");
  }
  return Farewell(1);
}

bool LmcfgApp::ShowRecovery() {
  // The temporaries of a killed save of one file, which had no record,
  // are removed with those of the user files.
  const RecoveryReport report =
      RecoverUnlessBusy(dos_, state_.settings.MainDir, "lmcfg", SaveTemporaries(state_.settings));
  if (report.outcome == RecoveryOutcome::kNothing) return false;
  state_.colours.SetValueColour(dos_, 14, 1);
  dos_.Cls();
  dos_.Locate(11, 1);
  dos_.PrintLine(report.message.substr(0, 79));
  dos_.NewLine();
  dos_.Print("Press a key to continue");
  dos_.WaitKey();
  state_.colours.SetValueColour(dos_, 11, 1);
  dos_.Cls();
  return report.outcome == RecoveryOutcome::kFinished || report.outcome == RecoveryOutcome::kUndone;
}

int LmcfgApp::Farewell(int exitCode) {
  dos_.NewLine();
  dos_.PrintLine("Enjoy Lumora!");
  dos_.NewLine();
  dos_.Color(15, 4);
  dos_.Print("Press a Key to terminate LMCFG");
  dos_.ShowCursor(true);
  // Ends by itself after about 53 seconds.
  const std::int64_t start = dos_.Ticks();
  for (int poll = 0; poll < kFarewellPolls; ++poll) {
    if (dos_.ReadKeyNoWait() != 0) break;
    if (dos_.Ticks() - start >= std::int64_t{kFarewellPolls} * kFarewellPollTicks) break;
    dos_.WaitTicks(kFarewellPollTicks);
  }

  const std::string& home = state_.settings.NodeHomeDir;
  dos_.ChangeDrive(home);
  dos_.ChangeDir(home);
  dos_.RestoreScreenArea(1, 1, 25, 80, state_.SavedScreen);
  const int row = std::clamp(state_.StartupRow, 2, 25);
  dos_.Locate(row - 1, 1);
  dos_.ShowCursor(true);
  dos_.DiscardKeys();
  if (!home.empty()) dos_.KillFile(home + "\\!$!.BAT");
  dos_.ClearError();
  return exitCode;
}

// ---- Seams ----------------------------------------------------------------------

bool LmcfgApp::OpenConferenceData() {
  std::string error;
  if (!state_.conferences.Open(dos_, state_.settings.NodeHomeDir, &error)) {
    fatalMessage_ = "lmcfg: " + error;
    return false;
  }
  return true;
}

SaveContext LmcfgApp::SaveSteps() {
  return SaveContext{dos_, state_.colours, state_.settings, state_.conferences};
}

}  // namespace lumora
