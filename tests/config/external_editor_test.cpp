// F2/F3 on a file field: the sysop's editor is started with an argument
// vector built from the LMRASM.CFG line and the field's file, through the
// real process start (a small script stands in for the editor), with the
// screen, the cursor and the keyboard as they were afterwards.
#include "config/external_editor.h"
#include "config/field_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/lmcfg_app.h"
#include "ui/text_field_editor.h"
#include "platform/keys.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::BoardTest;

class ExternalEditorTest : public BoardTest {
 protected:
  ExternalEditorTest() {
    fs::create_directories(root.Path() / "BBS");
    // The stand-in editor: records $0 and each argument on a line of its own.
    WriteProgram("TOOLS/ed",
                 "#!/bin/sh\n"
                 "out='" + (root.Path() / "args.txt").string() + "'\n"
                 "printf '%s\\n' \"$0\" > \"$out\"\n"
                 "for a; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n");
    dos.ChangeDir("C:\\BBS");
  }
  void WriteProgram(const std::string& relative, const std::string& text) {
    root.WriteFile(relative, text);
    fs::permissions(root.Path() / relative, fs::perms::owner_all);
  }
  std::string Host(const std::string& relative) const { return (root.Path() / relative).string(); }
  std::string Recorded() const { return root.ReadFile("args.txt"); }
  // The line the stand-in writes for its program name, then its arguments.
  std::string Expected(const std::string& program, const std::vector<std::string>& args) const {
    std::string out = program + "\n";
    for (const std::string& a : args) out += "[" + a + "]\n";
    return out;
  }
  void FillScreen() {
    for (int row = 1; row <= CellScreen::kRows; ++row)
      dos.PrintAt(std::string(80, static_cast<char>('A' + row % 26)), row, 1, 0x10 + row % 16);
    dos.Locate(7, 12);
    dos.SetCursorShape(0, 7);
  }

  ScreenColours colours;
  FieldEditState state;
  EditContext ctx{dos, colours, state, {}};
  EditorCommands editors;
};

TEST_F(ExternalEditorTest, ArgumentVectorFromTheCommandAndTheFile) {
  root.WriteFile("BBS/welcome", "existing, in lower case\n");
  root.WriteFile("TOOLS/ed.ini", "");
  const std::string marker = Host("pwned");
  struct Case {
    std::string command;
    int key;
    std::string file;
    std::vector<std::string> args;  // after the program
  };
  const std::vector<Case> cases = {
      // A DOS program path without its .EXE, found in any case.
      {"C:\\TOOLS\\ED", key::kF2, "C:\\BBS\\WELCOME", {Host("BBS/welcome")}},
      // F3: the graphics version, a file that does not exist yet. DOS reads
      // "WELCOMEG." as WELCOMEG, so that is the host name.
      {"C:\\TOOLS\\ED.EXE", key::kF3, "C:\\BBS\\WELCOMEG.", {Host("BBS/WELCOMEG")}},
      // A name relative to the current directory, trailing blanks dropped.
      {"c:\\tools\\ed", key::kF2, "NEWS   ", {Host("BBS/NEWS")}},
      // Quoted words and DOS path arguments.
      {"C:\\TOOLS\\ED \"-x  y\" -n C:\\TOOLS\\ED.INI", key::kF2, "C:\\BBS\\A",
       {"-x  y", "-n", Host("TOOLS/ed.ini"), Host("BBS/A")}},
      // Shell metacharacters are only characters.
      {"C:\\TOOLS\\ED \";touch " + marker + "\" \"$(touch " + marker + ")\" | && `id`",
       key::kF2, "C:\\BBS\\A;B$(X)`Y`",
       {";touch " + marker, "$(touch " + marker + ")", "|", "&&", "`id`",
        Host("BBS/A;B$(X)`Y`")}},
      // A host path as the program; an empty field opens no file.
      {Host("TOOLS/ed"), key::kF2, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    editors.text = c.key == key::kF2 ? c.command : "";
    editors.graphics = c.key == key::kF3 ? c.command : "";
    const EditorLaunch launch = EditWithExternalEditor(ctx, editors, c.key, c.file);
    EXPECT_EQ(launch.fault, EditorLaunchFault::kNone);
    EXPECT_EQ(Recorded(), Expected(Host("TOOLS/ed"), c.args));
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ExternalEditorTest, ABareNameIsLookedForInTheCurrentDirectoryFirst) {
  dos.ChangeDir("C:\\TOOLS");
  editors.text = "ED.EXE";
  EditWithExternalEditor(ctx, editors, key::kF2, "C:\\BBS\\WELCOME");
  EXPECT_EQ(Recorded(), Expected(Host("TOOLS/ed"), {Host("BBS/WELCOME")}));
}

TEST_F(ExternalEditorTest, ScreenCursorAndKeyboardAreAsBeforeTheRun) {
  FillScreen();
  const CellScreen before = console.Screen();
  const CursorState cursor = dos.GetCursor();
  dos.StuffKey('q');
  bool releasedDuringRun = false;
  console.OnRelease([&] {
    releasedDuringRun = true;
    // What the editor does to the terminal meanwhile, as the cells see it.
    dos.ClearBox(1, 1, 25, 80, 0x07);
    dos.Locate(25, 1);
    dos.ShowCursor(false);
    console.TypedAhead({'x', key::kF2});
  });
  editors.text = "C:\\TOOLS\\ED";
  EditWithExternalEditor(ctx, editors, key::kF2, "C:\\BBS\\WELCOME");

  EXPECT_TRUE(releasedDuringRun);
  EXPECT_EQ(console.ReleaseCount(), 1);
  EXPECT_EQ(console.ReclaimCount(), 1);
  for (int row = 1; row <= CellScreen::kRows; ++row)
    for (int col = 1; col <= CellScreen::kCols; ++col)
      ASSERT_EQ(console.Screen().At(row, col), before.At(row, col)) << row << "," << col;
  EXPECT_EQ(dos.GetCursor(), cursor);
  EXPECT_EQ(dos.ReadKeyNoWait(), 0) << "keys typed ahead or meanwhile are dropped";
}

TEST_F(ExternalEditorTest, TheFieldGoesOnUnchangedAfterTheEditor) {
  editors.text = "C:\\TOOLS\\ED";
  editors.graphics = "C:\\TOOLS\\ED";
  FieldKeyRun run;
  run.hooks.editWithExternalEditor = [this](int k, const std::string& file) {
    EditWithExternalEditor(ctx, editors, k, file);
  };
  ConfigFieldKeys keys(run, {.fileEdit = FileEdit::kDisplayFile, .baseNameRule = true});
  console.OnRelease([this] { console.TypedAhead({'Z', key::kEnter}); });
  console.Keys({key::kF3, 'X', key::kEnter});
  ShowDisplayFilePrompt(ctx);
  dos.Locate(10, 20);
  std::string value = "C:\\BBS\\WELCOME";
  const FieldExit exitCode = EditTextField(
      ctx, value,
      {.width = 30, .upperCase = true, .column = 20, .colour = colours.editColour, .keys = &keys});

  EXPECT_EQ(Recorded(), Expected(Host("TOOLS/ed"), {Host("BBS/WELCOMEG")}));
  EXPECT_EQ(value, "X:\\BBS\\WELCOME") << "only the key typed after the editor reaches the field";
  EXPECT_EQ(exitCode, FieldExit::kNext);
}

TEST_F(ExternalEditorTest, AnEditorThatCannotRunIsNamedOnRow24) {
  WriteProgram("TOOLS/junk", "\x01\x02 not a program\n");
  root.WriteFile("TOOLS/plain", "#!/bin/sh\n");  // not executable
  struct Case {
    std::string command;
    int key;
    EditorLaunchFault fault;
    std::string message;
    int releases;
  };
  const std::vector<Case> cases = {
      {"", key::kF2, EditorLaunchFault::kUndefined,
       " No text editor is defined (lmrasm, item [5]) - press a key ", 0},
      {"   ", key::kF3, EditorLaunchFault::kUndefined,
       " No graphics editor is defined (lmrasm, item [5]) - press a key ", 0},
      {"C:\\TOOLS\\MISSING.EXE", key::kF2, EditorLaunchFault::kNotFound,
       " Text editor not found: C:\\TOOLS\\MISSING.EXE - press a key ", 0},
      {"C:\\TOOLS\\PLAIN", key::kF2, EditorLaunchFault::kNotFound,
       " Text editor not found: C:\\TOOLS\\PLAIN - press a key ", 0},
      // A program named with its directory is not looked for on PATH.
      {"C:\\TOOLS\\SH", key::kF2, EditorLaunchFault::kNotFound,
       " Text editor not found: C:\\TOOLS\\SH - press a key ", 0},
      {"E:\\ED.EXE", key::kF3, EditorLaunchFault::kNotFound,
       " Graphics editor not found: E:\\ED.EXE - press a key ", 0},
      {"C:\\TOOLS\\JUNK", key::kF2, EditorLaunchFault::kNotStarted,
       " Cannot start the text editor: not a runnable program - press a key ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HeadlessConsole fresh;
    Dos freshDos(fresh, drives);
    EditContext freshCtx{freshDos, colours, state, {}};
    const EditorCommands freshEditors{c.command, c.command};
    freshDos.PrintAt(std::string(80, '#'), 24, 1, 0x1e);
    const CellScreen before = fresh.Screen();
    std::string shown;
    std::uint8_t shownAttr = 0;
    fresh.TypedAhead({'a'});
    fresh.Then([&] {
      shown = fresh.Row(24);
      shownAttr = fresh.Attr(24, 40);
    });
    fresh.Keys({key::kEscape, 'b'});

    const EditorLaunch launch = EditWithExternalEditor(freshCtx, freshEditors, c.key, "C:\\BBS\\WELCOME");
    EXPECT_EQ(launch.fault, c.fault);
    const std::size_t at = (74 - c.message.size()) / 2 + 3;
    EXPECT_EQ(shown, "###" + std::string(at - 3, ' ') + c.message +
                         std::string(74 - (at - 3) - c.message.size(), ' ') + "###");
    EXPECT_EQ(shownAttr, colours.editColour);
    EXPECT_EQ(fresh.ReleaseCount(), c.releases);
    EXPECT_EQ(fresh.ReclaimCount(), c.releases);
    EXPECT_EQ(fresh.Row(24), before.RowText(24)) << "the message is gone afterwards";
    EXPECT_EQ(freshDos.ReadKeyNoWait(), 'b') << "the key that closed the message is used up";
  }
}

TEST_F(ExternalEditorTest, AFileNameWithNoHostPathStartsNoEditor) {
  // Passed on as typed, these would be host paths of their own: the first
  // is the host's /etc/passwd, outside the drive the name is on.
  const std::vector<std::string> names = {"/../../etc/passwd", "\\..\\x", "Q:\\NOT\\MAPPED",
                                          "C:\\A:B"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    HeadlessConsole fresh;
    Dos freshDos(fresh, drives);
    EditContext freshCtx{freshDos, colours, state, {}};
    const EditorCommands freshEditors{"C:\\TOOLS\\ED", "C:\\TOOLS\\ED"};
    freshDos.ChangeDir("C:\\BBS");
    std::string shown;
    fresh.Then([&] { shown = fresh.Row(24); });
    fresh.Keys({key::kEscape});
    const EditorLaunch launch = EditWithExternalEditor(freshCtx, freshEditors, key::kF2, name);
    EXPECT_EQ(launch.fault, EditorLaunchFault::kBadFile);
    EXPECT_EQ(fresh.ReleaseCount(), 0);
    EXPECT_NE(shown.find("No such drive or path: " + name), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(root.Path() / "args.txt"));
  }
}

TEST_F(ExternalEditorTest, TheProgramStartsTheEditorFromItsFileFields) {
  LmcfgApp app(dos);
  app.State().editors.text = "C:\\TOOLS\\ED";
  ASSERT_TRUE(app.State().fieldKeys.hooks.editWithExternalEditor);
  app.State().fieldKeys.hooks.editWithExternalEditor(key::kF2, "C:\\BBS\\NEWUSER");
  EXPECT_EQ(Recorded(), Expected(Host("TOOLS/ed"), {Host("BBS/NEWUSER")}));
  EXPECT_EQ(console.ReclaimCount(), 1);
}

}  // namespace
}  // namespace lumora
