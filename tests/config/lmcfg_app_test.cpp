// The configuration utility from start to end on the headless console: the
// main menu and its keys, the screens [B]-[H] with their frames and the
// moves between neighbours, the answer field, the quit dialogue and the save
// with its backups and farewell.
#include "config/lmcfg_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/job_lock.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "platform/keys.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

constexpr std::uint8_t kMarkerAttr = 0x5a;
// The backup copy discards the type-ahead: keys meant for the farewell arrive
// after this pause.
constexpr Millis kPastTheBackups{1};

class LmcfgAppTest : public BoardTest {
 protected:
  LmcfgAppTest() {
    std::filesystem::create_directories(root.Path() / "BBS");
    std::filesystem::create_directories(root.Path() / "LMCFG");
    dos.ChangeDir("C:\\BBS");
    dos.SetProgramPath("C:\\LMCFG\\LMCFG.EXE");
  }

  // Leaves the program from the menu without saving: Esc, Enter at
  // "Quit?", "N" at the save question, a key at the farewell.
  void QuitWithoutSaving() { console.Keys({key::kEscape, key::kEnter, 'N', key::kEnter}); }
  void QuitAndSave(char answer) {
    console.Keys({key::kEscape, key::kEnter, answer}).Pause(kPastTheBackups).Key(key::kEnter);
  }

  int RunApp(LmcfgApp& app) {
    try {
      return app.Run();
    } catch (const HeadlessKeysExhausted&) {
      ADD_FAILURE() << "the program waited for more keys\n" << console.Dump();
      return -1;
    }
  }

  // Screen procedures that note which screen ran, and the chooser of [A].
  void RecordVisits(LmcfgApp& app, std::string& visits) {
    for (char item = 'B'; item <= 'H'; ++item) {
      app.SetScreenProcedure(item, [&visits, item] { visits.push_back(item); });
    }
    app.SetConferenceChooser([&visits] { visits.push_back('A'); });
  }

  // The highlighted menu item, 1 = [A] ... 8 = [H]; 0 when none is.
  int Highlighted(LmcfgApp& app) const {
    int found = 0;
    for (int i = 0; i < 8; ++i) {
      if (console.Attr(10 + i, 25) == app.State().colours.editColour) {
        if (found != 0) return 0;
        found = i + 1;
      }
    }
    return found;
  }

  int FindRow(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (console.Row(row).find(text) != std::string::npos) return row;
    return 0;
  }

  // SRCONFIG of a first run's defaults in C:\BBS; the settings written.
  Settings DefaultSrconfig() const {
    Settings settings;
    ApplyDefaults(settings, "C:\\BBS");
    root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
    return settings;
  }

  std::set<std::string> FilesIn(const std::string& dir) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / dir))
      names.insert(entry.path().filename().string());
    return names;
  }
};

std::vector<std::string> SplitCrLf(const std::string& text, bool* allEnded) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  *allEnded = true;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      *allEnded = false;
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// ---- Start-up and the main menu ---------------------------------------------

TEST_F(LmcfgAppTest, FirstStartShowsTheTitleFrameWithAHighlighted) {
  LmcfgApp app(dos);
  console
      .Then([&] {
        EXPECT_EQ(Highlighted(app), 1) << console.Dump();
        EXPECT_EQ(console.Text(2, 3, 1), "\xc9");
        EXPECT_EQ(console.Text(2, 78, 1), "\xbb");
        EXPECT_EQ(console.Text(3, 19, 43), std::string(kLmcfgTitle));
        EXPECT_EQ(console.Attr(3, 19), 0x4f);
        EXPECT_EQ(console.Text(3, 78, 1), "\xba");
        EXPECT_EQ(console.Text(4, 3, 1), "\xcc");
        EXPECT_EQ(console.Text(22, 78, 1), "\xb9");
        EXPECT_EQ(console.Text(24, 3, 1), "\xc8");
        EXPECT_EQ(console.Text(24, 78, 1), "\xbc");
        EXPECT_NE(console.Row(23).find(std::string(kLmcfgMakerNotice)), std::string::npos);
        EXPECT_EQ(console.Text(10, 25, 26), "[A] Conference Information");
        EXPECT_EQ(console.Text(17, 25, 36), "[H] SHIFTED Function Key Assignments");
        EXPECT_EQ(console.Text(19, 14, 59),
                  "Use \x18 \x19  to select, THEN press <ENTER>.  ESC exits program!");
        EXPECT_EQ(dos.CursorRow(), 2);
        EXPECT_EQ(dos.CursorCol(), 4);
      });
  QuitWithoutSaving();
  EXPECT_EQ(RunApp(app), 0);
}

TEST_F(LmcfgAppTest, MenuKeysDispatch) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string visits;
  };
  const Case cases[] = {
      {"a lower-case letter dispatches at once", {'c'}, "C"},
      {"an upper-case letter too", {'H'}, "H"},
      {"Enter opens the highlighted item", {key::kEnter}, "A"},
      {"Down twice then Enter", {key::kDown, key::kDown, key::kEnter}, "C"},
      {"Up on [A] wraps to [H]", {key::kUp, key::kEnter}, "H"},
      {"Down on [H] wraps to [A]", {key::kUp, key::kDown, key::kEnter}, "A"},
      {"other extended keys move up", {key::kF1, key::kPgDn, key::kEnter}, "G"},
      {"other ordinary keys are ignored", {'x', '1', 'i', ' ', key::kEnter}, "A"},
  };
  for (const Case& c : cases) {
    LmcfgApp app(dos);
    std::string visits;
    RecordVisits(app, visits);
    for (int code : c.keys) console.Key(code);
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0) << c.what;
    EXPECT_EQ(visits, c.visits) << c.what;
  }
}

TEST_F(LmcfgAppTest, MenuHighlightsTheItemAfterTheScreenLeft) {
  struct Case {
    char item;
    int highlighted;
  };
  for (const Case& c : {Case{'b', 2}, Case{'g', 7}, Case{'h', 1}, Case{'a', 2}, Case{'c', 3}}) {
    LmcfgApp app(dos);
    std::string visits;
    RecordVisits(app, visits);
    console.Key(c.item).Then([&] { EXPECT_EQ(Highlighted(app), c.highlighted) << c.item; });
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
  }
}

TEST_F(LmcfgAppTest, WorkDirWithoutDriveLeadsBackToScreenC) {
  Settings settings;
  ApplyDefaults(settings, "C:\\BBS");
  settings.WorkDir = "WORK\\";
  root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));

  LmcfgApp app(dos);
  std::string visits;
  int screenCVisits = 0;
  app.SetScreenProcedure('C', [&] {
    visits.push_back('C');
    // Twice back to the menu, then on with the next-screen moves.
    if (++screenCVisits == 3) app.State().edit.ExitCommand = Command::kPageDown;
  });
  app.SetScreenProcedure('D', [&] {
    visits.push_back('D');
    app.State().edit.ExitCommand = Command::kPageDown;
  });
  app.SetScreenProcedure('E', [&] {
    visits.push_back('E');
    app.State().settings.WorkDir = "C:\\BBS\\WORK\\";
  });
  console.Then([&] { EXPECT_EQ(Highlighted(app), 5) << "the menu is back, on [E]"; });
  QuitWithoutSaving();
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(visits, "CCCDE");
}

TEST_F(LmcfgAppTest, MonochromeDisplayUsesTheMonochromeColours) {
  HeadlessConsole monoConsole(true);
  Dos monoDos(monoConsole, drives);
  LmcfgApp app(monoDos);
  monoConsole
      .Then([&] {
        EXPECT_EQ(monoConsole.Attr(10, 25), 0x70) << "highlighted item in black on light grey";
        EXPECT_EQ(monoConsole.Attr(11, 25), 0x0f);
        EXPECT_EQ(monoConsole.Attr(3, 19), 0x0f) << "label colour falls back to bright white";
        EXPECT_EQ(monoConsole.Attr(2, 3), 0x07) << "value colour falls back to light grey";
      })
      .Keys({key::kEscape, key::kEnter, 'N', key::kEnter});
  try {
    EXPECT_EQ(app.Run(), 0);
  } catch (const HeadlessKeysExhausted&) {
    ADD_FAILURE() << monoConsole.Dump();
  }
  EXPECT_TRUE(app.State().colours.monochrome);
}

// ---- Screens [B] to [H] -------------------------------------------------------

TEST_F(LmcfgAppTest, ScreenFramesAndTitles) {
  struct Case {
    char item;
    std::string title;
    int row, col, frameTop, lastScreen;
  };
  const Case cases[] = {
      {'B', "General Information #1", 2, 29, 1, 1},
      {'C', "General Information #2", 3, 29, 2, 2},
      {'D', "Modem / Node / Subscription Information", 3, 21, 2, 3},
      {'E', "File Locations (1)", 3, 31, 2, 4},
      {'F', "File Locations (2)", 2, 31, 1, 5},
      {'G', "User Security Levels", 3, 30, 2, 6},
      {'H', "Function Key Programming", 3, 28, 2, 7},
  };
  for (const Case& c : cases) {
    LmcfgApp app(dos);
    bool ran = false;
    app.SetScreenProcedure(c.item, [&] {
      ran = true;
      const ScreenColours& colours = app.State().colours;
      SCOPED_TRACE(std::string("screen ") + c.item + "\n" + console.Dump());
      EXPECT_EQ(console.Text(c.row, c.col, static_cast<int>(c.title.size())), c.title);
      EXPECT_EQ(console.Attr(c.row, c.col), colours.editColour);
      EXPECT_EQ(console.Text(c.frameTop, 1, 1), "\xd5");
      EXPECT_EQ(console.Text(c.frameTop, 80, 1), "\xb8");
      EXPECT_EQ(console.Text(25, 1, 1), "\xd4");
      EXPECT_EQ(console.Text(25, 80, 1), "\xbe");
      EXPECT_EQ(console.Text(12, 1, 1), "\xb3");
      EXPECT_EQ(console.Attr(12, 1), colours.editColour);
      if (c.frameTop == 2) {
        EXPECT_EQ(console.Text(1, 15, 43), std::string(kLmcfgTitle));
        EXPECT_EQ(console.Attr(1, 15), colours.screenColour);
      }
      EXPECT_EQ(console.Text(25, 34, 12), " F1 = help! ");
      EXPECT_EQ(console.Attr(25, 34), colours.screenColour);
      EXPECT_EQ(console.Text(25, 50, 4), "ins:") << "the key status line is drawn";
      EXPECT_EQ(console.Text(25, 60, 5), "caps:");
      EXPECT_EQ(console.Text(25, 71, 4), "num:");
      EXPECT_EQ(app.State().LastScreen, c.lastScreen);
      EXPECT_EQ(app.State().edit.ExitCommand, Command::kNone);
    });
    console.Key(c.item);
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_TRUE(ran) << c.item;
  }
}

// How a screen found the frame when it was reached by a move.
enum class Found { kFullFrame, kBlankedInside, kFileLocationsFrame };

TEST_F(LmcfgAppTest, MovesBetweenNeighbours) {
  struct Case {
    char from;
    Command command;
    char to;
    Found found;
  };
  const Case cases[] = {
      {'B', Command::kPageDown, 'C', Found::kFullFrame},        {'C', Command::kPageUp, 'B', Found::kFullFrame},
      {'C', Command::kPageDown, 'D', Found::kBlankedInside},    {'D', Command::kPageUp, 'C', Found::kBlankedInside},
      {'D', Command::kPageDown, 'E', Found::kBlankedInside},    {'E', Command::kPageUp, 'D', Found::kBlankedInside},
      {'E', Command::kPageDown, 'F', Found::kFileLocationsFrame}, {'F', Command::kPageUp, 'E', Found::kBlankedInside},
      {'F', Command::kPageDown, 'G', Found::kBlankedInside},    {'G', Command::kPageUp, 'F', Found::kFileLocationsFrame},
      {'G', Command::kPageDown, 'H', Found::kBlankedInside},    {'H', Command::kPageUp, 'G', Found::kBlankedInside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.from) + (c.command == Command::kPageUp ? " up" : " dn") + " -> " +
                 c.to);
    LmcfgApp app(dos);
    std::string visits;
    RecordVisits(app, visits);
    app.SetScreenProcedure(c.from, [&] {
      visits.push_back(c.from);
      // Marks inside and outside the area a move blanks, and on row 3 where
      // the screen title is blanked after the procedure.
      dos.PrintAt("M", 1, 2, kMarkerAttr);
      dos.PrintAt("X", 10, 40, kMarkerAttr);
      dos.PrintAt("T", 3, 65, kMarkerAttr);
      app.State().edit.ExitCommand = c.command;
    });
    app.SetScreenProcedure(c.to, [&] {
      visits.push_back(c.to);
      const ScreenColours& colours = app.State().colours;
      SCOPED_TRACE(console.Dump());
      EXPECT_EQ(console.Text(10, 40, 1), " ");
      // Whatever frame was redrawn, the bottom row keeps its help hint and
      // the key status line.
      EXPECT_EQ(console.Text(25, 34, 12), " F1 = help! ");
      EXPECT_EQ(console.Text(25, 50, 4), "ins:");
      EXPECT_EQ(console.Text(25, 60, 5), "caps:");
      EXPECT_EQ(console.Text(25, 71, 4), "num:");
      switch (c.found) {
        case Found::kFullFrame:
          EXPECT_NE(console.Attr(10, 40), kMarkerAttr);
          EXPECT_NE(console.Text(1, 2, 1), "M");
          break;
        case Found::kBlankedInside:
          EXPECT_EQ(console.Attr(10, 40), kMarkerAttr) << "characters only";
          // [F] gives its neighbours row 1 back blank.
          EXPECT_EQ(console.Text(1, 2, 1), c.from == 'F' ? " " : "M") << "outside the blanked area";
          EXPECT_EQ(console.Attr(3, 65), colours.screenColour) << "title row blanked";
          EXPECT_EQ(console.Text(1, 15, 43), std::string(kLmcfgTitle));
          EXPECT_EQ(console.Text(2, 1, 1), "\xd5") << "the usual frame over rows 2-25";
          break;
        case Found::kFileLocationsFrame:
          EXPECT_EQ(console.Attr(10, 40), kMarkerAttr);
          EXPECT_EQ(console.Text(1, 1, 1), "\xd5") << "box over rows 1-25";
          EXPECT_EQ(console.Text(1, 15, 1), "\xcd");
          EXPECT_EQ(console.Text(2, 2, 1), " ");
          EXPECT_EQ(console.Attr(2, 2), colours.screenColour);
          EXPECT_EQ(console.Text(2, 1, 1), "\xb3");
          break;
      }
      app.State().edit.ExitCommand = Command::kNone;
    });
    console.Key(c.from);
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_EQ(visits, (std::string{c.from, c.to}));
  }
}

TEST_F(LmcfgAppTest, NoPreviousScreenBeforeBAndNoNextAfterH) {
  struct Case {
    char item;
    Command command;
    int highlighted;
  };
  for (const Case& c : {Case{'b', Command::kPageUp, 2}, Case{'h', Command::kPageDown, 1}}) {
    LmcfgApp app(dos);
    std::string visits;
    app.SetScreenProcedure(c.item, [&] {
      visits.push_back(c.item);
      app.State().edit.ExitCommand = c.command;
    });
    console.Key(c.item).Then([&] { EXPECT_EQ(Highlighted(app), c.highlighted); });
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_EQ(visits, std::string(1, c.item));
  }
}

TEST_F(LmcfgAppTest, ItemBOpensGeneralInformation1WithHelpOnF1) {
  root.WriteFile("LMCFG/LMCFG.NDX", std::string("\x01\x00\x02", 3));
  root.WriteFile("LMCFG/LMCFG.HLP", std::string("Name of your BBS") + std::string(44, ' ') +
                                        "The name callers see." + std::string(39, ' '));
  LmcfgApp app(dos);
  console.Key('b')
      .Then([&] {
        EXPECT_EQ(console.Text(2, 29, 22), "General Information #1");
        EXPECT_EQ(console.Text(4, 3, 17), " Name of Your BBS") << console.Dump();
      })
      .Key(key::kF1)
      .Then([&] {
        EXPECT_EQ(console.Text(4, 30, 20), " Configuration Help ");
        EXPECT_EQ(TrimRight(console.Text(8, 10, 60)), "The name callers see.");
      })
      .Keys({key::kEscape, key::kPgDn})  // leave the help, then on to [C]
      .Then([&] { EXPECT_EQ(console.Text(3, 29, 22), "General Information #2"); })
      .Key(key::kEscape)  // [C] back to the menu
      .Then([&] { EXPECT_EQ(Highlighted(app), 3) << "the menu highlights [C] after [C]"; });
  QuitWithoutSaving();
  EXPECT_EQ(RunApp(app), 0);
}

// ---- LineInput ----------------------------------------------------------------

TEST_F(LmcfgAppTest, LineInputWidthsKeysAndBell) {
  struct Case {
    const char* what;
    int width;
    bool upper;
    std::vector<int> keys;
    std::string answer;
    std::size_t bells;
    bool endedWithEnter;
  };
  const Case cases[] = {
      {"width 1 returns without Enter", 1, false, {'q'}, "q", 0, false},
      {"upper-cased", 1, true, {'q'}, "Q", 0, false},
      {"width 3 refuses a fourth character", 3, false, {'a', 'b', 'c', 'd', key::kEnter}, "abc", 1,
       true},
      {"Backspace on an empty answer does nothing",
       3, false, {key::kBackspace, key::kBackspace, 'a', 'b', key::kBackspace, 'c', key::kEnter},
       "ac", 0, true},
      {"Left is Backspace, Right a blank",
       3, false, {key::kLeft, 'a', key::kRight, 'b', key::kLeft, key::kEnter}, "a ", 0, true},
      {"other extended keys are ignored", 3, false, {key::kDown, key::kF5, 'a', key::kEnter}, "a",
       0, true},
      {"full answer refuses Right too", 3, true, {'x', 'y', 'z', key::kRight, key::kEnter}, "XYZ",
       1, true},
      {"Enter alone", 3, false, {key::kEnter}, "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LmcfgApp app(dos);
    LmcfgState& state = app.State();
    console.ClearTones();
    dos.ClearBox(1, 1, 25, 80, 7);
    dos.Locate(5, 10);
    state.AnswerWidth = c.width;
    state.AnswerUpperCase = c.upper;
    for (int code : c.keys) console.Key(code);
    app.LineInput();
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(state.Answer, c.answer);
    EXPECT_EQ(console.Tones(), std::vector<int>(c.bells, 4));
    std::string shown = c.answer;
    shown.resize(static_cast<std::size_t>(c.width), ' ');
    EXPECT_EQ(console.Text(5, 10, c.width), shown);
    EXPECT_EQ(console.Attr(5, 10), state.colours.editColour);
    EXPECT_EQ(dos.CursorCol(), 10 + static_cast<int>(c.answer.size()));
    EXPECT_EQ(dos.GetCursor().visible, !c.endedWithEnter);
    EXPECT_EQ(state.AnswerUpperCase, c.upper && !c.endedWithEnter);
  }
}

TEST_F(LmcfgAppTest, F1InLineInputShowsHelpAndTheFieldComesBack) {
  std::string index = std::string("\x01\x00\x02", 3);
  std::string text = std::string("Quitting") + std::string(52, ' ') + "Answer Y or N" +
                     std::string(47, ' ');
  root.WriteFile("LMCFG/LMCFG.NDX", index);
  root.WriteFile("LMCFG/LMCFG.HLP", text);
  LmcfgApp app(dos);
  LmcfgState& state = app.State();
  state.help.Open(dos, "C:\\LMCFG\\lmcfg.ndx", "C:\\LMCFG\\lmcfg.hlp");
  state.edit.HelpTopic = 1;
  state.AnswerWidth = 3;
  dos.Locate(5, 10);
  console.Key('a')
      .Key(key::kF1)
      .Then([&] {
        EXPECT_EQ(console.Text(4, 30, 20), " Configuration Help ");
        EXPECT_EQ(TrimRight(console.Text(8, 10, 60)), "Answer Y or N");
      })
      .Keys({key::kEscape, 'b', key::kEnter});
  app.LineInput();
  EXPECT_EQ(state.Answer, "ab");
  EXPECT_EQ(console.Text(5, 10, 3), "ab ");
}

// ---- Quit dialogue and save ---------------------------------------------------

TEST_F(LmcfgAppTest, EnterAtQuitAsksToSaveAndNWritesNothing) {
  LmcfgApp app(dos);
  const std::uint8_t edit = app.State().colours.editColour;
  console.Key(key::kEscape)
      .Then([&] {
        EXPECT_EQ(console.Text(12, 32, 14), "Quit? (Y/N) :Y");
        EXPECT_EQ(console.Attr(12, 45), edit);
      })
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(TrimRight(console.Text(12, 1, 80)), "") << "the question is erased";
        EXPECT_EQ(console.Text(14, 1, 70),
                  "Save configuration? (Y)es, (N)o, (Q)uick save (Do not verify paths)? Y");
      })
      .Key('n')
      .Then([&] {
        const int notSaved = FindRow("Configuration information was not saved!");
        const int enjoy = FindRow("Enjoy Lumora!");
        const int press = FindRow("Press a Key to terminate LMCFG");
        EXPECT_GT(notSaved, 0) << console.Dump();
        EXPECT_EQ(enjoy, notSaved + 2);
        EXPECT_EQ(press, enjoy + 2);
        EXPECT_EQ(console.Attr(press, 1), 0x4f);
        EXPECT_TRUE(dos.GetCursor().visible);
      })
      .Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 0);
  // Only the conference file, created with its header at start-up.
  EXPECT_EQ(FilesIn("BBS"), std::set<std::string>{"LMCONF.@@@"});
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), std::string("\xF4\x01\x00\x00", 4));
}

TEST_F(LmcfgAppTest, NoAtQuitGoesBackToTheMenu) {
  LmcfgApp app(dos);
  std::string visits;
  RecordVisits(app, visits);
  console.Keys({key::kEscape, 'n'})
      .Then([&] { EXPECT_EQ(Highlighted(app), 1) << console.Dump(); })
      .Key('d');
  QuitWithoutSaving();
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(visits, "D");
}

// Ctrl-C or Ctrl-Break at either question writes nothing: back to the
// menu, from where the run goes on as usual.
TEST_F(LmcfgAppTest, InterruptAtTheQuitQuestionsGoesBackToTheMenu) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // from the menu
  };
  const Case cases[] = {
      {"Ctrl-C at Quit?", {key::kEscape, key::kCtrlC}},
      {"Ctrl-Break at Quit?", {key::kEscape, key::kCtrlBreak}},
      {"Ctrl-C at Save?", {key::kEscape, key::kEnter, key::kCtrlC}},
      {"Ctrl-Break at Save?", {key::kEscape, 'y', key::kCtrlBreak}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LmcfgApp app(dos);
    std::string visits;
    RecordVisits(app, visits);
    for (int code : c.keys) console.Key(code);
    console.Then([&] { EXPECT_EQ(Highlighted(app), 1) << console.Dump(); }).Key('d');
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_EQ(visits, "D");
    EXPECT_EQ(FilesIn("BBS"), std::set<std::string>{"LMCONF.@@@"}) << "nothing saved";
  }
}

// Esc is no answer of its own at either question: at "Quit?" it is an
// answer other than N (on to the save question, whose shown default is Y),
// and at "Save configuration?" an answer other than N or Q (a save with the
// paths verified). Esc, Esc, Enter from the menu therefore saves, as the
// questions say; only N at the save question leaves SRCONFIG unwritten.
TEST_F(LmcfgAppTest, EscAtTheQuitQuestionsIsAnAnswerLikeAnyOther) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // from the menu
    bool saved;
  };
  const Case cases[] = {
      {"Esc, Esc, Enter", {key::kEscape, key::kEscape, key::kEnter}, true},
      {"Esc, Esc, Esc", {key::kEscape, key::kEscape, key::kEscape}, true},
      {"Esc, Esc, N", {key::kEscape, key::kEscape, 'N'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root.Path() / "BBS");
    std::filesystem::create_directories(root.Path() / "BBS");
    LmcfgApp app(dos);
    console.Keys({c.keys[0], c.keys[1]})
        .Then([&] { EXPECT_GT(FindRow("Save configuration?"), 0) << console.Dump(); })
        .Key(c.keys[2])
        .Pause(kPastTheBackups)
        .Then([&] {
          EXPECT_EQ(FindRow("all file paths verified or created!") > 0, c.saved) << console.Dump();
        })
        .Key(key::kEnter);
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_EQ(FilesIn("BBS").count("srconfig"), c.saved ? 1u : 0u);
  }
}

// A click on a menu item opens it; the wheel moves the highlight; a click
// beside the items does nothing.
TEST_F(LmcfgAppTest, TheMouseOnTheMenu) {
  LmcfgApp app(dos);
  std::string visits;
  RecordVisits(app, visits);
  console.Key(key::Mouse(key::MouseEvent::kClick, 13, 30))  // [D]
      .Then([&] { EXPECT_EQ(Highlighted(app), 4) << "back on [D]"; })
      .Key(key::Mouse(key::MouseEvent::kClick, 5, 30))      // no item there
      .Key(key::Mouse(key::MouseEvent::kWheelDown, 1, 1))
      .Then([&] { EXPECT_EQ(Highlighted(app), 5) << console.Dump(); })
      .Key(key::kEnter);
  QuitWithoutSaving();
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(visits, "DE");
}

TEST_F(LmcfgAppTest, SaveWritesSrconfigAndTheSecondRunKeepsBackups) {
  {
    LmcfgApp app(dos);
    console.Keys({key::kEscape, 'y'})
        .Then([&] { EXPECT_GT(FindRow("Save configuration?"), 0); })
        .Key('y')
        .Pause(kPastTheBackups)
        .Then([&] {
          EXPECT_GT(FindRow("Saving Configuration"), 0) << console.Dump();
          EXPECT_GT(FindRow("Configuration Information saved. "), 0);
          EXPECT_GT(FindRow("Configuration information saved and all file paths verified or "
                            "created!"),
                    0);
        })
        .Key(key::kEnter);
    EXPECT_EQ(RunApp(app), 0);
  }
  // The default directories were verified and created.
  // The save runs under the lock of the board's files, as every job does.
  const std::set<std::string> made = {"LMCONF.@@@", "HELP", "HOLD", "SECMSG", "WORK", "lumora.lck"};
  std::set<std::string> expectedFiles = made;
  expectedFiles.insert("srconfig");
  EXPECT_EQ(FilesIn("BBS"), expectedFiles);
  const std::string first = root.ReadFile("BBS/srconfig");
  bool allEnded = false;
  const std::vector<std::string> lines = SplitCrLf(first, &allEnded);
  EXPECT_EQ(lines.size(), 143u);
  EXPECT_TRUE(allEnded);
  Settings expected;
  ApplyDefaults(expected, "C:\\BBS");
  EXPECT_EQ(first, WriteSettingsText(expected));

  {
    LmcfgApp app(dos);
    app.SetScreenProcedure('B', [&] { app.State().settings.BbsName = "Second Run BBS"; });
    console.Key('b');
    QuitAndSave('Y');
    EXPECT_EQ(RunApp(app), 0);
  }
  expectedFiles.insert({"SRCONFIG.OLD", "srconfig.bak"});
  EXPECT_EQ(FilesIn("BBS"), expectedFiles);
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG.OLD"), first);
  EXPECT_EQ(root.ReadFile("BBS/srconfig.bak"), first);
  const std::string second = root.ReadFile("BBS/srconfig");
  EXPECT_EQ(second.substr(0, 16), "Second Run BBS\r\n");
  EXPECT_EQ(SplitCrLf(second, &allEnded).size(), 143u);
}

TEST_F(LmcfgAppTest, QuickSaveWritesAndSaysSo) {
  LmcfgApp app(dos);
  console.Keys({key::kEscape, key::kEnter, 'q'})
      .Pause(kPastTheBackups)
      .Then([&] {
        EXPECT_EQ(FindRow("Verifying/Creating Conference Information: "), 0);
        EXPECT_GT(FindRow("Configuration information saved and all file paths verified or "
                          "created!"),
                  0);
      })
      .Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_TRUE(root.Exists("BBS/srconfig"));
}

TEST_F(LmcfgAppTest, SaveIntoANewHomeDirectoryCreatesIt) {
  Settings settings;
  ApplyDefaults(settings, "C:\\BBS");
  root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
  LmcfgApp app(dos);
  // The home directory must exist at start-up (it holds the conference
  // file); the sysop then sets up a new one on screen [E].
  app.SetScreenProcedure('B', [&app] { app.State().settings.NodeHomeDir = "C:\\BBS\\NODE2"; });
  console.Key('b').Keys({key::kEscape, key::kEnter, 'Y'}).Pause(kPastTheBackups).Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_TRUE(root.Exists("BBS/NODE2/srconfig"));
}

TEST_F(LmcfgAppTest, SaveIntoAnUnreachableHomeDirectoryReportsAndFails) {
  Settings settings;
  ApplyDefaults(settings, "C:\\BBS");
  root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
  LmcfgApp app(dos);
  // Drive Q: is not mapped: the home cannot be made, so nothing is written.
  app.SetScreenProcedure('B', [&app] { app.State().settings.NodeHomeDir = "Q:\\NO\\SUCH"; });
  console.Key('b').Keys({key::kEscape, key::kEnter, 'Y'})
      .Pause(kPastTheBackups)
      .Then([&] {
        EXPECT_GT(FindRow("Unable to create Q:\\NO\\SUCH\\srconfig"), 0) << console.Dump();
        EXPECT_EQ(FindRow("Configuration information saved"), 0);
      })
      .Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 1);
  // The old configuration never left its name, so the next start reads it;
  // a save that fails leaves every file as it was, backups included.
  EXPECT_EQ(FilesIn("BBS"), (std::set<std::string>{"SRCONFIG", "LMCONF.@@@", "lumora.lck"}));
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), WriteSettingsText(settings));
}

// Something named srconfig that is not a file (here a directory) is not a
// first run: the start stops as for a file that cannot be read, and nothing
// is moved or written.
TEST_F(LmcfgAppTest, SrconfigThatIsNotAFileStopsTheStart) {
  root.WriteFile("BBS/srconfig/kept", "inside");
  LmcfgApp app(dos);
  EXPECT_FALSE(app.StartUp());
  EXPECT_NE(app.FatalMessage().find("srconfig in C:\\BBS is not a regular file"), std::string::npos)
      << app.FatalMessage();
  EXPECT_EQ(root.ReadFile("BBS/srconfig/kept"), "inside");
  EXPECT_EQ(FilesIn("BBS"), (std::set<std::string>{"srconfig"}));
}

// The save's backups move only a file aside: a directory that has taken the
// name meanwhile stays where it is (and the new configuration cannot be
// written over it, which the save reports).
TEST_F(LmcfgAppTest, SaveNeverRenamesADirectoryNamedSrconfig) {
  LmcfgApp app(dos);
  app.SetScreenProcedure('B', [this] { root.WriteFile("BBS/srconfig/kept", "inside"); });
  console.Key('b').Keys({key::kEscape, key::kEnter, 'Y'}).Pause(kPastTheBackups).Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 1);
  EXPECT_EQ(root.ReadFile("BBS/srconfig/kept"), "inside");
  EXPECT_FALSE(root.Exists("BBS/srconfig.bak"));
}

TEST_F(LmcfgAppTest, FarewellEndsByItselfAndGivesTheScreenBack) {
  for (int row = 1; row <= 25; ++row)
    dos.PrintAt(std::string(80, static_cast<char>('a' + row)), row, 1, row);
  const CellScreen before = console.Screen();
  dos.Locate(10, 7);
  root.WriteFile("BBS/!$!.BAT", "@echo off\r\n");

  LmcfgApp app(dos);
  std::int64_t startTicks = 0;
  console.Keys({key::kEscape, key::kEnter}).Then([&] { startTicks = dos.Ticks(); }).Key('N');
  EXPECT_EQ(RunApp(app), 0);

  const std::int64_t waited = dos.Ticks() - startTicks;
  EXPECT_GE(waited, 121 * 8 - 2);
  EXPECT_LE(waited, 121 * 8 + 20);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(console.Screen().At(row, col), before.At(row, col)) << row << "," << col;
  EXPECT_EQ(dos.CursorRow(), 9);
  EXPECT_EQ(dos.CursorCol(), 1);
  EXPECT_TRUE(dos.GetCursor().visible);
  EXPECT_FALSE(root.Exists("BBS/!$!.BAT"));
}

TEST_F(LmcfgAppTest, StartUpLoadsDefaultsAndTheEditorDefinitions) {
  root.WriteFile("BBS/LMRASM.CFG", "C:\\UTIL\\EDIT.EXE\r\nC:\\UTIL\\PAINT.EXE\r\n");
  LmcfgApp app(dos);
  ASSERT_TRUE(app.StartUp());
  const Settings& settings = app.State().settings;
  EXPECT_EQ(settings.MainDir, "C:\\BBS");
  EXPECT_EQ(settings.NodeHomeDir, "C:\\BBS");
  EXPECT_EQ(settings.WorkDir, "C:\\BBS\\WORK\\");
  EXPECT_EQ(settings.NodeCount, 1);
  EXPECT_EQ(settings.TextEditorCommand, "C:\\UTIL\\EDIT.EXE");
  EXPECT_EQ(settings.GraphicsEditorCommand, "C:\\UTIL\\PAINT.EXE");
  EXPECT_EQ(app.State().editors.text, "C:\\UTIL\\EDIT.EXE");
  EXPECT_EQ(app.State().ProgramDir, "C:\\LMCFG\\");
  EXPECT_EQ(app.State().LastScreen, 0);
  EXPECT_FALSE(app.State().colours.monochrome);
}

TEST_F(LmcfgAppTest, StartUpReadsSrconfigFromTheCurrentDirectory) {
  Settings settings;
  ApplyDefaults(settings, "C:\\BBS");
  settings.BbsName = "The Lumora Board";
  settings.NodeHomeDir = "C:\\BBS\\NODE1";
  root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
  std::filesystem::create_directories(root.Path() / "BBS/NODE1");
  LmcfgApp app(dos);
  ASSERT_TRUE(app.StartUp());
  EXPECT_EQ(app.State().settings.BbsName, "The Lumora Board");
  EXPECT_EQ(app.State().settings.NodeHomeDir, "C:\\BBS\\NODE1");
}

// Values of a hand-written srconfig longer than their fields are drawn cut
// to the field on [B], [D], [F] and [H]: the frame on column 80 stays.
TEST_F(LmcfgAppTest, OverLongSettingsStayInsideTheirFieldsAndTheFrame) {
  Settings settings;
  ApplyDefaults(settings, "C:\\BBS");
  settings.BbsName = std::string(48, 'N');          // line 1, [B] row 4, column 38, width 40
  settings.ModemInit = std::string(53, 'M');        // line 10, [D] row 5, column 38, width 40
  settings.ShiftFKey1 = std::string(60, 'K');       // line 66, [H] row 5, column 22, width 50
  settings.MainMenuFile = "C:";  // line 86, [F] row 4, column 40, width 40
  for (int i = 0; i < 11; ++i) settings.MainMenuFile += "\\DIR";  // 47 characters
  root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
  struct Case {
    char item;
    int row, column, width;
    std::string value;
  };
  const Case cases[] = {
      {'B', 4, 38, 40, settings.BbsName},
      {'D', 5, 38, 40, settings.ModemInit},
      {'F', 4, 40, 40, settings.MainMenuFile},
      {'H', 5, 22, 50, settings.ShiftFKey1},
  };
  for (const Case& c : cases) {
    LmcfgApp app(dos);
    console.Key(c.item);
    console.Then([&] {
      SCOPED_TRACE(std::string("screen ") + c.item + "\n" + console.Dump());
      EXPECT_EQ(console.Text(c.row, c.column, c.width), c.value.substr(0, static_cast<std::size_t>(c.width)));
      EXPECT_EQ(console.Text(c.row, c.column + c.width, 80 - c.column - c.width),
                std::string(static_cast<std::size_t>(80 - c.column - c.width), ' '));
      EXPECT_EQ(console.Text(c.row, 80, 1), "\xb3");
      EXPECT_EQ(console.Text(c.row + 1, 1, 1), "\xb3") << "nothing wraps onto the next row";
    });
    console.Key(key::kEscape);
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
  }
}

// ---- The conference file and the save's steps ------------------------------------

TEST_F(LmcfgAppTest, DamagedConferenceFileStopsTheStartAndStaysAsItWas) {
  const std::string damaged = std::string("\x00\x00", 2) + std::string(1000, 'c');
  root.WriteFile("BBS/LMCONF.@@@", damaged);
  LmcfgApp app(dos);
  EXPECT_FALSE(app.StartUp());
  EXPECT_NE(app.FatalMessage().find("C:\\BBS\\LMCONF.@@@"), std::string::npos) << app.FatalMessage();
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), damaged);
}

TEST_F(LmcfgAppTest, MissingHomeDirectoryStopsTheStartNamingTheConferenceFile) {
  Settings settings;
  ApplyDefaults(settings, "C:\\BBS");
  settings.NodeHomeDir = "C:\\NO\\SUCH";
  root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
  LmcfgApp app(dos);
  EXPECT_FALSE(app.StartUp());
  EXPECT_NE(app.FatalMessage().find("C:\\NO\\SUCH\\LMCONF.@@@"), std::string::npos) << app.FatalMessage();
  EXPECT_FALSE(root.Exists("NO"));
}

TEST_F(LmcfgAppTest, SaveAfterAddingConferencesUpdatesTheCompanionAndUserFiles) {
  std::string user(400, 'u');
  user.replace(193, 15, 15, '\xff');
  root.WriteFile("BBS/USERS", user);
  LmcfgApp app(dos);
  app.SetConferenceChooser([&app] {
    ConferenceRecord conference;
    conference.ReadLevel = 20;
    conference.Public = 1;
    conference.PubUploadDir = "C:\\BBS\\UPLOAD\\";
    app.State().conferences.Append(conference);
    app.State().conferences.Append(conference);
  });
  console.Key('a').Keys({key::kEscape, key::kEnter, 'Y'}).Pause(kPastTheBackups).Then([&] {
    EXPECT_GT(FindRow("Verifying/Creating Conference Information: "), 0) << console.Dump();
    EXPECT_GT(FindRow("Updating User Pointers.  Please wait...."), 0);
  }).Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 0);

  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec"), std::string("\x14\x00\x01\x00\x14\x00\x01\x00", 8));
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "BBS/UPLOAD"));
  // Both conferences are new: every flag of the three sets is cleared.
  std::string expected = user;
  expected.replace(193, 15, 15, '\0');
  EXPECT_EQ(root.ReadFile("BBS/USERS"), expected);
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@").size(), 1002u);
}

// ---- Failures and interrupted jobs -------------------------------------------

TEST_F(LmcfgAppTest, ASaveWhoseUserFileUpdateCannotBeWrittenSaysSoAndEndsWithExitCodeOne) {
  std::string user(400, 'u');
  user.replace(193, 15, 15, '\xff');
  root.WriteFile("BBS/USERS", user);
  std::filesystem::create_directories(root.Path() / "BBS/users.$$$");  // the new USERS cannot be made
  LmcfgApp app(dos);
  app.SetConferenceChooser([&app] { app.State().conferences.Append(ConferenceRecord{}); });
  console.Key('a').Keys({key::kEscape, key::kEnter, 'Q'}).Pause(kPastTheBackups).Then([&] {
    EXPECT_GT(FindRow("Unable to write C:\\BBS\\USERS!"), 0) << console.Dump();
    EXPECT_GT(FindRow("The configuration was NOT saved: every file is as it was."), 0);
    EXPECT_EQ(FindRow("Configuration information saved and all file paths"), 0);
  }).Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 1);
  EXPECT_EQ(root.ReadFile("BBS/USERS"), user);
  EXPECT_FALSE(root.Exists("BBS/LMINTENT.$$$"));
  EXPECT_FALSE(root.Exists("BBS/srconfig"));
}

// Two LMCFG on one node: the second save finds SRCONFIG (or LMCONF.@@@)
// written by another program since it loaded them, and asks before it
// writes over them.
TEST_F(LmcfgAppTest, ASaveAsksBeforeOverwritingFilesChangedOnDiskSinceTheLoading) {
  Settings settings = DefaultSrconfig();
  Settings other = settings;
  other.BbsName = "Saved Meanwhile";
  const std::string otherText = WriteSettingsText(other);
  struct Case {
    const char* file;  // what the other program writes
    char answer;
    bool overwritten;
  };
  for (const Case c : {Case{"BBS/SRCONFIG", 'N', false}, Case{"BBS/SRCONFIG", 'Y', true},
                       Case{"BBS/LMCONF.@@@", 'N', false}}) {
    SCOPED_TRACE(std::string(c.file) + " " + c.answer);
    root.WriteFile("BBS/SRCONFIG", WriteSettingsText(settings));
    root.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01\0\0", 4));
    LmcfgApp app(dos);
    app.SetScreenProcedure('B', [&] {
      app.State().settings.BbsName = "This Run";
      const std::string changed = std::string(c.file) == "BBS/SRCONFIG" ? otherText : std::string("\xF4\x01\0\0\0", 5);
      root.WriteFile(c.file, changed);
    });
    console.Key('b').Keys({key::kEscape, key::kEnter, 'Y'}).Then([&] {
      EXPECT_GT(FindRow("Changed on disk since LMCFG loaded it"), 0) << console.Dump();
      EXPECT_GT(FindRow(std::string(c.file) == "BBS/SRCONFIG" ? "C:\\BBS\\srconfig" : "C:\\BBS\\LMCONF.@@@"), 0);
      EXPECT_GT(FindRow("Overwrite with this configuration? (Y/N)"), 0);
    }).Key(c.answer).Pause(kPastTheBackups).Then([&] {
      EXPECT_GT(FindRow(c.overwritten ? "Configuration information saved and all file paths"
                                      : "Configuration information was not saved!"), 0) << console.Dump();
    }).Key(key::kEnter);
    EXPECT_EQ(RunApp(app), 0);
    const std::string now = root.ReadFile("BBS/SRCONFIG");
    if (c.overwritten) {
      EXPECT_EQ(now.substr(0, 10), "This Run\r\n");
    } else {
      EXPECT_EQ(now, std::string(c.file) == "BBS/SRCONFIG" ? otherText : WriteSettingsText(settings));
    }
  }
  // The run's own conference writes are no change by another program.
  root.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01\0\0", 4));
  LmcfgApp app(dos);
  app.SetConferenceChooser([&app] { (void)app.State().conferences.Append(ConferenceRecord{}); });
  console.Key('a');
  QuitAndSave('Y');
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec").size(), 4u);
}

// While a job holds the board's files the save waits, naming it; Esc gives
// up and nothing is written.
TEST_F(LmcfgAppTest, ASaveWhileAJobHoldsTheFilesWaitsNamingItAndEscWritesNothing) {
  Settings settings = DefaultSrconfig();
  const std::string srconfig = WriteSettingsText(settings);
  UserFilesLock job;
  ASSERT_TRUE(job.Acquire(dos, "C:\\BBS", "lmrasm"));
  LmcfgApp app(dos);
  app.SetScreenProcedure('B', [&app] { app.State().settings.BbsName = "Not Saved"; });
  console.Key('b').Keys({key::kEscape, key::kEnter, 'Y'}).Then([&] {
    EXPECT_GT(FindRow("The user files are in use by lmrasm (pid " + std::to_string(::getpid()) + ")"), 0)
        << console.Dump();
    EXPECT_GT(FindRow("Waiting for it to finish; Esc leaves without saving."), 0);
  }).Key(key::kEscape).Then([&] {
    EXPECT_GT(FindRow("The configuration was NOT saved: every file is as it was."), 0) << console.Dump();
  }).Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 1);
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
  EXPECT_FALSE(root.Exists("BBS/SRCONFIG.OLD"));

  // The job ends while the save waits: the save goes ahead.
  LmcfgApp again(dos);
  again.SetScreenProcedure('B', [&again] { again.State().settings.BbsName = "Saved After"; });
  console.Key('b').Keys({key::kEscape, key::kEnter, 'Y'}).Then([&] {
    EXPECT_GT(FindRow("Waiting for it to finish"), 0) << console.Dump();
    job.Release();
  }).Pause(Millis{1500}).Then([&] {
    EXPECT_GT(FindRow("Configuration information saved and all file paths"), 0) << console.Dump();
  }).Key(key::kEnter);
  EXPECT_EQ(RunApp(again), 0);
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG").substr(0, 13), "Saved After\r\n");
}

// A killed update of lmextusr alone or a first save (one file: no job
// record) left its temporary; the next start removes it, unless a record
// names it.
TEST_F(LmcfgAppTest, StartUpRemovesTheTemporaryOfAKilledUpdateOfOneFile) {
  root.WriteFile("BBS/lmextusr.$$$", std::string(5000, 'x'));
  root.WriteFile("BBS/srconfig.$$$", "half a configuration");
  {
    LmcfgApp app(dos);
    console.Then([&] {
      EXPECT_GT(FindRow("Left over from an interrupted job and removed: lmextusr.$$$, srconfig.$$$."), 0)
          << console.Dump();
    }).Key(key::kEnter);
    ASSERT_TRUE(app.StartUp());
  }
  EXPECT_FALSE(root.Exists("BBS/lmextusr.$$$"));
  EXPECT_FALSE(root.Exists("BBS/srconfig.$$$"));
  // A temporary a job record names is the recovery's: a prepared job is
  // undone by it, which removes the temporary too.
  const std::string bbs = (root.Path() / "BBS").string();
  root.WriteFile("BBS/lmextusr.$$$", std::string(5000, 'x'));
  root.WriteFile("BBS/LMINTENT.$$$", "LUMORA INTENT 1\njob configuration save\nstate prepare\n"
                 "file\t1\t" + bbs + "/lmextusr.$$$\t" + bbs + "/lmextusr\t\t\nend 1\n");
  LmcfgApp app(dos);
  console.Key(key::kEnter);  // the recovery's message waits for a key
  ASSERT_TRUE(app.StartUp());
  EXPECT_FALSE(root.Exists("BBS/lmextusr.$$$"));
  EXPECT_FALSE(root.Exists("BBS/LMINTENT.$$$"));
}

// An import a crash interrupted after its commit record: the start
// finishes it and then loads the new SRCONFIG and LMCONF.@@@, not the old.
TEST_F(LmcfgAppTest, StartUpLoadsTheFilesOfAnInterruptedSaveOnceItIsFinished) {
  Settings settings = DefaultSrconfig();
  root.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01\0\0", 4));
  settings.BbsName = "Finished Import";
  root.WriteFile("BBS/srconfig.$$$", WriteSettingsText(settings));
  ConferenceRecord conference;
  conference.ConfName = "ADDED";
  const auto record = EncodeConference(conference);
  root.WriteFile("BBS/LMCONF.@$$", std::string("\xF4\x01", 2) + std::string(record.begin(), record.end()));
  const std::string bbs = (root.Path() / "BBS").string();
  root.WriteFile("BBS/LMINTENT.$$$", "LUMORA INTENT 1\njob configuration import\nstate commit\n"
                 "file\t1\t" + bbs + "/srconfig.$$$\t" + bbs + "/SRCONFIG\t\t\n"
                 "file\t1\t" + bbs + "/LMCONF.@$$\t" + bbs + "/LMCONF.@@@\t\t\nend 2\n");
  LmcfgApp app(dos);
  console.Then([&] {
    EXPECT_GT(FindRow("An interrupted configuration import was finished"), 0) << console.Dump();
  }).Key(key::kEnter);
  ASSERT_TRUE(app.StartUp());
  EXPECT_EQ(app.State().settings.BbsName, "Finished Import");
  EXPECT_EQ(app.State().conferences.ConfCount(), 1);
  ConferenceRecord read;
  ASSERT_TRUE(app.State().conferences.Read(0, read));
  EXPECT_EQ(read.ConfName, "ADDED");
}

TEST_F(LmcfgAppTest, AnsweringNAfterAddingConferencesStillWidensTheExtendedFile) {
  // 41 conferences: 7-byte extended records; two more need 15 bytes.
  root.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01", 2) + std::string(41 * 500, '\0'));
  root.WriteFile("BBS/USERS", std::string(2 * 400, 'u'));
  root.WriteFile("BBS/lmextusr", std::string(2 * 7, 'e'));
  LmcfgApp app(dos);
  app.SetConferenceChooser([&app] {
    app.State().conferences.Append(ConferenceRecord{});
    app.State().conferences.Append(ConferenceRecord{});
  });
  console.Key('a').Keys({key::kEscape, key::kEnter, 'N'}).Then([&] {
    // The widening clears the screen after "Configuration information was
    // not saved!".
    EXPECT_GT(FindRow("LmExtUsr File is Being Updated."), 0) << console.Dump();
  }).Key(key::kEnter);
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(root.ReadFile("BBS/lmextusr").size(), 2 * ExtUserLayoutFor(43).L);
}

TEST_F(LmcfgAppTest, ATooNarrowExtendedFileIsWidenedAtTheNextSave) {
  // A run that added two conferences to 41 ended without its save.
  root.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01", 2) + std::string(43 * 500, '\0'));
  root.WriteFile("BBS/USERS", std::string(3 * 400, 'u'));
  root.WriteFile("BBS/lmextusr", std::string(3 * 7, 'e'));
  LmcfgApp app(dos);
  QuitAndSave('Q');
  EXPECT_EQ(RunApp(app), 0);
  const std::string widened = root.ReadFile("BBS/lmextusr");
  ASSERT_EQ(widened.size(), 3 * ExtUserLayoutFor(43).L);
  EXPECT_EQ(widened.substr(0, 4), "eeee");  // the old value block leads the new one
}

TEST_F(LmcfgAppTest, AJobInterruptedAfterItsIntentRecordIsFinishedAtStartAndSaidSo) {
  // Twice: first while another program holds the lock of the user files
  // (the record is that job's own and is left alone), then with the lock
  // free (the job is finished).
  const std::string bbs = (root.Path() / "BBS").string();
  root.WriteFile("BBS/USERS", "old users");
  root.WriteFile("BBS/users.tmp", "new users");
  root.WriteFile("BBS/COSYSOP", "old cosysop");
  root.WriteFile("BBS/cosys.$$$", "new cosysop");
  root.WriteFile("BBS/LMINTENT.$$$", "LUMORA INTENT 1\njob pack\nstate commit\n"
                 "file\t1\t" + bbs + "/cosys.$$$\t" + bbs + "/COSYSOP\t\t\n"
                 "file\t1\t" + bbs + "/users.tmp\t" + bbs + "/USERS\t\t\nend 2\n");
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\BBS", "lmrasm"));
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "free");
    if (!held) other.Release();
    LmcfgApp app(dos);
    const std::string said = held ? "A pack is running in lmrasm (pid " + std::to_string(::getpid()) +
                                        "); its job record was left alone."
                                  : "An interrupted pack was finished: the new files are in place.";
    console.Then([&] { EXPECT_GT(FindRow(said), 0) << console.Dump(); });
    console.Key(key::kEnter);
    QuitWithoutSaving();
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_EQ(root.ReadFile("BBS/USERS"), held ? "old users" : "new users");
    EXPECT_EQ(root.ReadFile("BBS/COSYSOP"), held ? "old cosysop" : "new cosysop");
    EXPECT_EQ(FilesIn("BBS").count("LMINTENT.$$$"), held ? 1u : 0u);
  }
}

// While another program holds the lock of the user files, the temporaries
// of the user files at lmcfg's start are that job's own: they are left
// alone and the screen says who runs it. (With the lock free the start
// removes them: StartUpRemovesTheTemporaryOfAKilledUpdateOfOneFile.)
TEST_F(LmcfgAppTest, TheTemporariesOfTheUserFilesAreLeftToAJobThatHoldsTheLock) {
  root.WriteFile("BBS/USERS", "old users");
  root.WriteFile("BBS/lmextusr.$$$", std::string(1 << 20, 'x'));
  root.WriteFile("BBS/users.$$$", "half a new USERS");
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\BBS", "lmrasm"));
  LmcfgApp app(dos);
  const std::string said =
      "A job is running in lmrasm (pid " + std::to_string(::getpid()) + "); its files were left alone.";
  console.Then([&] { EXPECT_GT(FindRow(said), 0) << console.Dump(); });
  console.Key(key::kEnter);
  QuitWithoutSaving();
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(FilesIn("BBS").count("lmextusr.$$$"), 1u);
  EXPECT_EQ(FilesIn("BBS").count("users.$$$"), 1u);
  EXPECT_EQ(root.ReadFile("BBS/USERS"), "old users");
}

}  // namespace
}  // namespace lumora
