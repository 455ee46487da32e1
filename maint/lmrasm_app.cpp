/*
 * Runs the full-screen maintenance program. Run calls StartUp once, then loops: EnterMenu opens
 * the user files and draws the menu, ChooseItem waits for a choice and Dispatch carries it out,
 * returning true to come back to the menu. The methods share state_ (paths, open files, colours,
 * selection), while end_ records why the program stops and decides the exit code. Since the loop
 * passes through EnterMenu after each function, a function may leave the user files closed. The
 * drawing helpers at the end are also used by the index rebuild screens.
 */
#include "maint/lmrasm_app.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "common/board.h"
#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/job_lock.h"
#include "common/dos_path.h"
#include "common/editor_commands.h"
#include "common/settings.h"
#include "common/text.h"
#include "maint/editor_definitions.h"
#include "maint/job_leftovers.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "maint/script_commands.h"
#include "maint/user_editor.h"
#include "maint/index_screen.h"
#include "maint/user_index.h"
#include "ui/menu_mouse.h"
#include "platform/keys.h"
#include "platform/process.h"

namespace lumora {
namespace {

// The position gives the item number that Dispatch switches on: entry 0 is item 1. The count of
// eight is repeated in DrawMenuItems, ChooseItem and the mouse area, so a new item means changing
// those too.
constexpr std::array<std::string_view, 8> kMenuItems{
    "[1] Edit Users",
    "[2] Make User Index Files",
    "[3] Pack USERS File",
    "[4] Purge Users by Call Date",
    "[5] Define Text and Graphics Editors",
    "[6] Lumora Configuration (LMCFG)",
    "[7] File Directory Utility (LMFILER)",
    "[8] Exit Sysop Utility Program",
};
// Drawing and mouse clicks use the same position and width, so the clickable area stays on the
// items: rows 7 to 14, from column 25, 36 columns wide.
constexpr int kMenuTopRow = 7;
constexpr int kMenuCol = 25;
constexpr int kMenuItemWidth = 36;
// The two control codes are the up and down arrows in the PC character set.
constexpr std::string_view kMenuHint = "Use \x18 \x19  or press # key to select. Press ENTER when Done";

}  // namespace

// These are the defaults; whoever passes the options can replace a function or empty it, and
// Dispatch then shows the "not available" screen instead of calling it.
MaintFunctions::MaintFunctions()
    : editUsers([](LmrasmApp& app) { EditUsers(app); }),
      packUsers([](LmrasmApp& app) { PackUserFile(app); }),
      purgeUsers([](LmrasmApp& app) { PurgeUsers(app); }) {}

// ---- Console device -----------------------------------------------------------

void AnsiConsoleDevice::Write(Dos& dos, std::string_view bytes) {
  // Bytes sent while the device is closed are dropped: they neither reach written_ nor change the
  // colour.
  if (!open_) return;
  written_.append(bytes);
  // Only complete SGR sequences ("ESC [ params m") change anything.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    const std::size_t end = bytes.find('m', i + 2);
    // A sequence without its closing "m" ends the scan, and nothing is carried over, so a sequence
    // has to arrive whole in one call.
    if (end == std::string_view::npos) break;
    ApplySgr(dos, bytes.substr(i + 2, end - i - 2));
    // The loop's own increment then steps past the "m".
    i = end;
  }
}

void AnsiConsoleDevice::ApplySgr(Dos& dos, std::string_view parameters) {
  // The attribute byte holds the foreground in bits 0-3 (8 is the bright bit), the background in
  // bits 4-6 and blinking in bit 7. Starting from the current value keeps whatever the parameters
  // do not mention.
  std::uint8_t attr = dos.TextAttribute();
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool blink = (attr & 0x80) != 0;
  auto apply = [&](int p) {
    if (p == 0) {
      fg = 7;
      bg = 0;
      blink = false;
    } else if (p == 1) {
      fg |= 8;
    } else if (p == 5) {
      blink = true;
    } else if (p >= 30 && p <= 37) {
      // ANSI colour order (red = 1) to the PC palette (blue = 1).
      static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      // Keeps the bright bit, so "1;33" works in sequence: from 0x07 the 1 gives foreground 15,
      // then 33 maps to 6 and with the bright bit becomes 14, yellow.
      fg = (fg & 8) | kPc[p - 30];
    } else if (p >= 40 && p <= 47) {
      static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      bg = kPc[p - 40];
    }
  };
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      // An empty parameter before a semicolon is applied as 0, a reset, because value is still 0.
      apply(value);
      value = 0;
      any = false;
    }
  }
  // The last parameter has no semicolon after it and is applied here. An empty list counts as 0,
  // so "ESC[m" resets the colours.
  if (any || parameters.empty()) apply(value);
  dos.SetTextAttribute(static_cast<std::uint8_t>(fg | bg << 4 | (blink ? 0x80 : 0)));
}

// ---- The program --------------------------------------------------------------

LmrasmApp::LmrasmApp(Dos& dos, LmrasmOptions options) : dos_(dos), options_(std::move(options)) {
  state_.BackupsKept = options_.backupsKept;
  // A function given in the options is kept. The default one captures this, so the object must
  // stay where it is once built.
  if (!options_.replaceProgram) {
    options_.replaceProgram = [this](const std::vector<std::string>& argv) {
      return ExecProgram(dos_.GetConsole(), argv);
    };
  }
}

// Returns 1 when the user files could not be opened, whether on entering the menu or after a
// rebuild, and 0 for the other ways out.
int LmrasmApp::Run() {
  StartUp();
  for (;;) {
    if (!EnterMenu()) return 1;
    const int item = ChooseItem();
    if (!Dispatch(item)) return end_ == LmrasmEnd::kUserFilesFailed ? 1 : 0;
  }
}

void LmrasmApp::StartUp() {
  // Home directory: the command tail, else where the program was started.
  state_.HomeDir = HomeDirFromTail(dos_, options_.commandTail);
  state_.ProgramDir = DirectoryWithBackslash(dos_.ProgramPath());

  // The paths come first because the steps below depend on them: the main directory for the drive
  // change, editor definitions and recovery, the index prefix for the leftover names.
  ReadConfiguration();
  if (state_.MainDir.size() >= 2 && state_.MainDir[1] == ':') {
    dos_.ChangeDrive(state_.MainDir.substr(0, 1));
  }
  if (!state_.MainDir.empty()) dos_.ChangeDir(state_.MainDir);

  state_.Conferences = ReadConferenceInfo(dos_, ConferenceFileName(state_.HomeDir));
  ReadEditorDefinitions();
  // What a killed job left is finished, undone or removed before anything
  // reads the user files.
  recovery_ = RecoverUnlessBusy(dos_, state_.MainDir, "lmrasm",
                                JobTemporaries(dos_, state_.MainDir, state_.CoSysopFile, state_.UserIndexDir));

  state_.help.OpenProgramHelp(dos_, state_.ProgramDir, "lmrasm", options_.helpIndexPath,
                              options_.helpTextPath);

  // Has to be known before the first SetColour or ColourAttr, which choose their colours by it.
  state_.Monochrome = IsMonochromeAdapter(dos_.DetectDisplay());
  state_.NormalAttr = state_.Monochrome ? 0x07 : 0x1F;
  state_.HighlightAttr = state_.Monochrome ? 0x70 : 0x4F;

  dos_.ViewPrint(1, 25);
  dos_.Color(11, 1);
  dos_.Cls();
  dos_.QuickPrint(kLmrasmTitle, 1, 19, ColourAttr(15, 4));
  SetColour(15, 3);
  if (recovery_.outcome != RecoveryOutcome::kNothing) {
    // A job a crash interrupted was finished or undone before anything
    // read the user files (or left alone, while another program runs it);
    // the sysop learns which.
    dos_.PrintAt(recovery_.message.substr(0, 78), 12, 2, ColourAttr(14, 1));
    // WaitKey prints its prompt on the row after the cursor, so this puts it below the message.
    dos_.Locate(14, 1);
    WaitKey();
  }

  // Looking for a waiting key takes it out, so it is put back for the menu to read. The flag keeps
  // EnterMenu from discarding it and changes how item 5 ends.
  if (const int waiting = dos_.ReadKeyNoWait(); waiting != 0) {
    dos_.StuffKey(waiting);
    state_.StartedWithTypeAhead = true;
  }
  dos_.ClearError();
}

void LmrasmApp::ReadConfiguration() {
  const BoardSettings board = ReadBoardSettings(dos_, state_.HomeDir);
  state_.MainDir = board.MainDir;
  state_.UserIndexDir = board.UserIndexDir;
  state_.CoSysopFile = board.CoSysopFile;
}

void LmrasmApp::ReadEditorDefinitions() {
  EditorCommands commands = ReadEditorCommands(dos_, state_.MainDir);
  state_.TextEditorCommand = std::move(commands.text);
  state_.GraphicsEditorCommand = std::move(commands.graphics);
}

bool LmrasmApp::EnterMenu() {
  dos_.ShowCursor(false);
  dos_.ClearError();
  // The rebuild runs before the menu opens the files. If it could not get the lock, IndexNeeded is
  // still set and the next entry tries again.
  if (state_.IndexNeeded) {
    RebuildUserIndex(*this);
    // Finish has already shown the failure screen, so leave at once instead of trying the files a
    // second time.
    if (end_ == LmrasmEnd::kUserFilesFailed) return false;
  }
  state_.console.Open();
  state_.users.SetPaths(state_.MainDir, state_.CoSysopFile);
  if (!OpenUserFilesOrFail()) return false;

  ShowFrame(kLmrasmNotice);
  dos_.ShowCursor(true);
  // Keys typed before the program started are spared on the first menu; later entries drop what
  // was typed while a function ran.
  if (!(firstMenu_ && state_.StartedWithTypeAhead)) dos_.DiscardKeys();
  firstMenu_ = false;
  state_.Selection = 1;
  DrawMenu();
  return true;
}

void LmrasmApp::DrawMenu() {
  ShowFrame(kLmrasmNotice, /*keepContents=*/true);
  DrawMenuItems();
  dos_.PrintAt(kMenuHint, 16, 14, ColourAttr(15, 4));
  if (state_.Monochrome) {
    dos_.Locate(2, 2);
  } else {
    // Leaves the cursor just after the hint: 56 characters from column 14 put it in column 70.
    dos_.Locate(16, 14 + static_cast<int>(kMenuHint.size()));
  }
}

void LmrasmApp::DrawMenuItems() {
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t attr = i + 1 == state_.Selection ? state_.HighlightAttr : state_.NormalAttr;
    // Padding to the full width makes the highlight an even bar. Drawing all the items each time
    // also clears the bar from the old selection.
    dos_.PrintAt(Padded(kMenuItems[static_cast<std::size_t>(i)], kMenuItemWidth), kMenuTopRow + i,
                 kMenuCol, attr);
  }
}

int LmrasmApp::ChooseItem() {
  // Mouse input is accepted while this object lives, that is, until a choice is returned.
  const AcceptInput mouse(dos_, AcceptInput::kMouse);
  for (;;) {
    int key = dos_.WaitKey();
    if (key::IsMouse(key)) {
      // A click on an item chooses it; the wheel moves the highlight.
      const MenuMouse m = MenuMouseOf(key, {kMenuTopRow, kMenuCol, kMenuItemWidth, 8});
      if (m.item != 0) return m.item;
      // No item was clicked, so the key the mouse event stands for, such as a wheel step, goes
      // through the tests below like a typed one.
      key = m.key;
    }
    if (key >= '1' && key <= '8') return key - '0';
    if (key == key::kF1) return 8;
    if (key == key::kEnter) return state_.Selection;
    if (key == key::kDown || key == key::kUp) {
      // Both directions wrap within 1-8. Down from 8 gives 8 % 8 + 1 = 1; up from 1 gives (1 + 6)
      // % 8 + 1 = 8, and up from 5 gives 11 % 8 + 1 = 4.
      state_.Selection = key == key::kDown ? state_.Selection % 8 + 1 : (state_.Selection + 6) % 8 + 1;
      DrawMenuItems();
    }
  }
}

bool LmrasmApp::Dispatch(int item) {
  state_.EditorRecord = 0;
  // Counted before the switch, so the first function chosen sees 1; item 5 relies on that.
  ++state_.FunctionsRun;
  // Editing, packing and purging need the extended file at the right width. On a mismatch the
  // sysop has seen the warning and goes back to the menu; the index rebuild is not held back.
  if ((item == 1 || item == 3 || item == 4) && !ExtendedFileFits()) return true;
  switch (item) {
    case 1:
      // Stuffed before the editor starts, so that it finds the keys waiting as its first input.
      dos_.StuffKeys("SYSOP\r");
      if (options_.functions.editUsers) {
        options_.functions.editUsers(*this);
      } else {
        NotAvailable("The user editor");
      }
      return true;
    case 2:
      RebuildUserIndex(*this);
      return end_ != LmrasmEnd::kUserFilesFailed;
    case 3:
      if (options_.functions.packUsers) options_.functions.packUsers(*this);
      else NotAvailable("Packing the USERS file");
      return true;
    case 4:
      if (options_.functions.purgeUsers) options_.functions.purgeUsers(*this);
      else NotAvailable("Purging users");
      return true;
    case 5: {
      // Tells a start made just to define the editors from normal use: a key was waiting at the
      // start and this is the first function run. The program then ends instead of showing the
      // menu.
      const bool chosenByTypeAhead = state_.StartedWithTypeAhead && state_.FunctionsRun == 1;
      DefineEditors(*this);
      if (chosenByTypeAhead) {
        end_ = LmrasmEnd::kAfterEditorDefinitions;
        return false;
      }
      return true;
    }
    case 6:
      // Comes back when the program was not found or could not be started, and the menu follows.
      return ReplaceWith("LMCFG");
    case 7:
      return ReplaceWith("LMFILER");
    default:
      ExitSequence();
      return false;
  }
}

bool LmrasmApp::ExtendedFileFits() {
  const ExtUserLayout layout = ExtUserLayoutFor(ConfCount());
  const std::optional<std::size_t> width = ExtendedWidthOnDisk(dos_, state_.MainDir);
  // Passes when the conference count needs no extended file, when no width could be read from
  // disk, or when the width matches the layout.
  if (!layout.Present() || !width || *width == layout.L) return true;
  // Read with the wrong width every user's conference flags would come out
  // shifted; nothing touches a user until the file is mended.
  dos_.DiscardKeys();
  ShowFrame(kLmrasmNotice);
  WarningTune();
  dos_.PrintAt("lmextusr holds " + std::to_string(*width) + "-byte records, but " + std::to_string(ConfCount()) +
                   " conferences need " + std::to_string(layout.L) + ".",
               9, 5, ColourAttr(15, 4));
  dos_.PrintAt("No user is touched until it fits: run LMCFG and save to widen it.", 10, 5, ColourAttr(15, 4));
  SetColour(11, 1);
  dos_.Locate(12, 1);
  WaitKey();
  return false;
}

void LmrasmApp::NotAvailable(std::string_view what) {
  // Drops waiting keys, among them the ones Dispatch stuffs for the editor, which would otherwise
  // answer WaitKey before the message could be read.
  dos_.DiscardKeys();
  ShowFrame(kLmrasmNotice);
  SetColour(14, 1);
  dos_.Locate(10, 5);
  dos_.Print(std::string(what) + " is not available yet.");
  SetColour(11, 1);
  dos_.Locate(12, 1);
  WaitKey();
}

bool LmrasmApp::ReplaceWith(std::string_view program) {
  // An empty home directory stands for the root of the current drive.
  const std::optional<std::string> homeHost = dos_.GetDrives().ToHost(state_.HomeDir.empty()
                                                                          ? std::string_view("\\")
                                                                          : state_.HomeDir);
  const std::optional<std::string> found =
      FindProgram(program, homeHost ? *homeHost : std::string());
  int error = ENOENT;
  if (found) {
    if (state_.HomeDir.size() >= 2 && state_.HomeDir[1] == ':') {
      dos_.ChangeDrive(state_.HomeDir.substr(0, 1));
    }
    // In DOS "C:" alone means the current directory of that drive; the added backslash makes it
    // the root.
    dos_.ChangeDir(state_.HomeDir.size() == 2 ? state_.HomeDir + "\\" : state_.HomeDir);
    dos_.Color(7, 0);
    dos_.ViewPrint(1, 25);
    dos_.Cls();
    // Closed while this program still has control, because a successful start does not return. The
    // blank screen is presented for the same reason.
    state_.users.Close();
    state_.help.Close();
    state_.console.Close();
    dos_.GetConsole().Present();
    error = options_.replaceProgram({*found});
    // Still here: the program could not be started. Back to the menu in
    // the main directory, with the files open again.
    end_ = LmrasmEnd::kReplaced;
    // Undoes the preparations above: help, drive, directory and screen. The user files are left to
    // EnterMenu, which opens them on the way back to the menu.
    state_.help.OpenProgramHelp(dos_, state_.ProgramDir, "lmrasm", options_.helpIndexPath,
                                options_.helpTextPath);
    if (state_.MainDir.size() >= 2 && state_.MainDir[1] == ':') {
      dos_.ChangeDrive(state_.MainDir.substr(0, 1));
    }
    if (!state_.MainDir.empty()) dos_.ChangeDir(state_.MainDir);
    dos_.Color(11, 1);
    dos_.ViewPrint(1, 25);
    dos_.Cls();
    dos_.QuickPrint(kLmrasmTitle, 1, 19, ColourAttr(15, 4));
  }
  end_ = LmrasmEnd::kExit;
  state_.console.Open();
  ShowFrame(kLmrasmNotice);
  SetColour(14, 1);
  dos_.Locate(10, 5);
  if (!found) {
    dos_.Print(std::string(program) + " was not found in " + state_.HomeDir +
               ", beside LMRASM or on the PATH.");
  } else {
    dos_.Print(std::string(program) + " could not be started: " + std::strerror(error) + ".");
  }
  SetColour(11, 1);
  dos_.Locate(12, 1);
  WaitKey();
  return true;
}

void LmrasmApp::ExitSequence() {
  // Written before the device is closed, since a closed one drops its bytes.
  state_.console.Write(dos_, std::string(kAnsiExit) + "\r\n");
  dos_.Color(15, 0);
  dos_.Print(" ");
  state_.users.Close();
  state_.help.Close();
  state_.console.Close();
  dos_.ViewPrint(1, 25);
  dos_.Cls();
  dos_.Locate(3, 1);
  end_ = LmrasmEnd::kExit;
}

// ---- Screen conventions ---------------------------------------------------------

void LmrasmApp::SetColour(int foreground, int background) {
  // Monochrome screens get white on black whatever was asked for; ColourAttr makes the same swap
  // for text printed with its own attribute.
  if (state_.Monochrome) dos_.Color(15, 0); else dos_.Color(foreground, background);
}

std::uint8_t LmrasmApp::ColourAttr(int foreground, int background) const {
  return state_.Monochrome ? Dos::MakeColour(15, 0) : Dos::MakeColour(foreground, background);
}

void LmrasmApp::ShowFrame(std::string_view title, bool keepContents) {
  if (!keepContents) {
    SetColour(11, 1);
    // Clearing works on the current window, so the title in row 1 and the bottom line survive.
    dos_.ViewPrint(2, 24);
    dos_.Cls();
  }
  dos_.ViewPrint(25, 25);
  SetColour(15, 4);
  dos_.Cls();
  // Centres the title in 80 columns: "Make User Index Files" has 21 characters and gets (80 - 21)
  // / 2 = 29 spaces in front.
  const int lead = (80 - static_cast<int>(title.size())) / 2;
  dos_.Print(Repeat(' ', lead) + std::string(title));
  SetColour(11, 1);
  // Callers rely on the window being rows 2-24 again, so that their output stays off the title and
  // the bottom line.
  dos_.ViewPrint(2, 24);
  dos_.DrawBox(2, 1, 24, 80, 3, 0x4F);
}

void LmrasmApp::WaitKey() {
  // The prompt goes on the line after the cursor, so callers place the cursor one row higher
  // first. The row is read back after the move and kept for wiping the prompt.
  dos_.NewLine();
  dos_.Locate(dos_.CursorRow(), 5);
  const int row = dos_.CursorRow();
  constexpr std::string_view kPrompt = "Press <ENTER> to Continue...";
  dos_.Print(kPrompt);
  SetColour(15, 1);
  state_.console.Write(dos_, state_.Monochrome ? kAnsiMonoColour : kAnsiPromptColour);
  dos_.ShowCursor(true);
  // The key's value is not looked at.
  dos_.WaitKey();
  // Overwrites the prompt with as many spaces and returns the cursor to its start, so the caller's
  // screen is left without it.
  dos_.PrintAt(std::string(kPrompt.size(), ' '), row, 5, 255);
  dos_.Locate(row, 5);
}

void LmrasmApp::WarningTune() { dos_.PlayTone(9); }

bool LmrasmApp::OpenUserFilesOrFail() {
  if (state_.users.OpenUserFiles(dos_)) {
    // Clears an error state left behind, so that a later DosError() check does not report it for
    // another call.
    dos_.ClearError();
    return true;
  }
  UserFilesFailure();
  return false;
}

void LmrasmApp::UserFilesFailure() {
  // Background 7, grey, in the high half and foreground 4, red, in the low half.
  constexpr std::uint8_t kRedOnGrey = 0x74;
  dos_.ViewPrint(1, 25);
  dos_.ClearBox(5, 1, 25, 80, kRedOnGrey);
  dos_.PrintAt("Unable to open user file!  Ensure no other programs are accessing it", 12, 10,
               kRedOnGrey);
  dos_.PrintAt("at this time and run LMRASM again.", 13, 10, kRedOnGrey);
  WarningTune();
  dos_.ClearBox(16, 1, 25, 80, 0x07);
  dos_.Locate(15, 1);
  // Closes whatever part of the user files did open. Setting end_ afterwards is what EnterMenu,
  // Dispatch and Run test to stop the program.
  state_.users.Close();
  end_ = LmrasmEnd::kUserFilesFailed;
  finalMessage_ = "lmrasm: unable to open the user file " + state_.users.UsersName() +
                  " or the co-sysop file " +
                  (state_.CoSysopFile.empty() ? std::string("(none configured)") : state_.CoSysopFile);
}

void LmrasmApp::ShowHelpTopic(int topic) {
  HelpWindowStyle style;
  style.title = kLmrasmHelpTitle;
  style.monochrome = state_.Monochrome;
  style.onePage = true;
  ShowHelp(dos_, state_.help, topic, style);
}

std::string LmrasmApp::IndexFileName(char letter) const {
  // The namespace is needed: inside the class the plain name would find this member, not the free
  // function that takes the prefix.
  return lumora::IndexFileName(state_.UserIndexDir, letter);
}

}  // namespace lumora
