// The configuration utility's keys over the text field editor: F2 and F3
// on file and list fields, the copy slots of F7 and F8, the keys that leave
// without a command, and the base-name rule of display files.
#include "config/field_keys.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/keys.h"
#include "tests/support/config_edit_fixture.h"

namespace lumora {
namespace {

using testing::ConfigEditTest;

class FieldKeysTest : public ConfigEditTest {
 protected:
  // Edits `value` at row 5, column 10 with the keys and the field's options;
  // returns the exit.
  FieldExit Edit(std::string& value, int width, std::initializer_list<testing::KeyItem> typed,
           FieldKeyOptions options = {}) {
    Script(typed);
    dos.Locate(5, 10);
    const std::unique_ptr<TextFieldKeys> layer = KeysFor(ctx, options);
    const FieldExit exitCode = EditTextField(
        ctx, value, {.width = width, .column = 10, .colour = colours.editColour, .keys = layer.get()});
    EXPECT_TRUE(console.ScriptDone()) << "every key is read";
    return exitCode;
  }
  static constexpr FieldKeyOptions kDisplayFile{.fileEdit = FileEdit::kDisplayFile,
                                                .baseNameRule = true};
  static constexpr FieldKeyOptions kTextFile{.fileEdit = FileEdit::kTextFile};
};

TEST_F(FieldKeysTest, KeysThatLeaveWithoutACommand) {
  for (int key : {key::kCtrlPgDn, key::kCtrlPgUp, key::kAltI, key::kCtrlHome, -9}) {
    SCOPED_TRACE(key);
    state.ExitCommand = Command::kSearch;
    std::string value = "a";
    EXPECT_EQ(Edit(value, 5, {key}), FieldExit::kLeave);
    EXPECT_EQ(state.ExitCommand, Command::kNone);
    EXPECT_EQ(value, "a");
  }
}

TEST_F(FieldKeysTest, BaseNameRule) {
  struct Case {
    std::string text;
    int refusal;
  };
  const Case cases[] = {
      {"WELCOME.TXT", kBaseNameHelpTopic}, {"GFX\\A.B\\NAME", kBaseNameHelpTopic},
      {"GFX\\ABCDEFGHI", 136},           {"ABCDEFGHI", 136},
      {"GFX\\ABCDEFGH", 0},              {"C:\\VERYLONGDIRNAME\\WELCOME", 0},
  };
  const ConfigFieldKeys layer(run, {.fileEdit = FileEdit::kDisplayFile, .baseNameRule = true});
  for (const Case& c : cases) {
    state.HelpTopic = 136;
    TextFieldModel model(c.text, {40}, state);
    EXPECT_EQ(layer.Refusal(ctx, model), c.refusal) << c.text;
  }
}

TEST_F(FieldKeysTest, CopySlots) {
  // Slot 1: the public upload directory of a conference.
  ConfigFieldKeys slot1(run, {.copySlot = 1});
  ConfigFieldKeys slot0(run, {.copySlot = 0});
  ConfigFieldKeys noSlot(run, {});
  auto apply = [&](ConfigFieldKeys& layer, TextFieldModel& model, int key) {
    if (!layer.Take(ctx, model, key)) model.Apply(key);
  };
  {
    TextFieldModel model("C:\\UP\\ONE", {30}, state);
    apply(slot1, model, key::kAltC);
    for (char c : std::string("NEW")) apply(slot1, model, c);
    apply(slot1, model, key::kF7);
    EXPECT_EQ(run.copySlots[1], "C:\\UP\\ONE") << "F7 remembers the value before this edit";
    EXPECT_EQ(model.TrimmedText(), "C:\\UP\\ONE");
    EXPECT_TRUE(model.WantsEnd());
  }
  {
    TextFieldModel model("C:\\UP\\TWO", {30}, state);
    apply(slot1, model, key::kF8);
    EXPECT_EQ(model.TrimmedText(), "C:\\UP\\ONE") << "F8 in the next conference copies it";
    EXPECT_TRUE(model.WantsEnd());
    EXPECT_EQ(model.Exit(), FieldExit::kNext);
  }
  {
    // Slot 0 is still empty.
    TextFieldModel model("KEEP", {30}, state);
    apply(slot0, model, key::kF8);
    EXPECT_EQ(model.TrimmedText(), "KEEP") << "an empty slot leaves the field as it is";
    EXPECT_FALSE(model.WantsEnd());
  }
  {
    // A field without a copy slot.
    TextFieldModel model("KEEP", {30}, state);
    apply(noSlot, model, key::kF7);
    apply(noSlot, model, key::kF8);
    EXPECT_EQ(model.TrimmedText(), "KEEP");
    EXPECT_FALSE(model.WantsEnd());
  }
}

TEST_F(FieldKeysTest, BaseNameWithAPeriodCannotBeLeft) {
  state.HelpTopic = 136;
  ShowDisplayFilePrompt(ctx);
  std::string value;
  // Esc is refused with the period; the later Enter goes to the next field.
  EXPECT_EQ(Edit(value, 30,
                 {"WELCOME.TXT", key::kEscape, key::kBackspace, key::kBackspace, key::kBackspace,
                  key::kBackspace, key::kEnter},
                 kDisplayFile), FieldExit::kNext);
  EXPECT_EQ(value, "WELCOME");
  EXPECT_EQ(console.Tones(), std::vector<int>{5});
  EXPECT_EQ(helpShown, std::vector<int>{188});
  EXPECT_EQ(state.HelpTopic, 136) << "the field's own topic comes back";
  EXPECT_EQ(state.ExitCommand, Command::kNone);
}

TEST_F(FieldKeysTest, BaseNameOfNineCharactersIsRefusedEightAccepted) {
  state.HelpTopic = 136;
  ShowDisplayFilePrompt(ctx);
  std::string value;
  Edit(value, 30, {"GFX\\ABCDEFGHI", key::kEnter, key::kBackspace, key::kEnter}, kDisplayFile);
  EXPECT_EQ(value, "GFX\\ABCDEFGH");
  EXPECT_EQ(console.Tones(), std::vector<int>{5});
  EXPECT_EQ(helpShown, std::vector<int>{136});
}

TEST_F(FieldKeysTest, BaseNameFillingTheFieldStaysInItsLastColumn) {
  state.HelpTopic = 136;
  ShowDisplayFilePrompt(ctx);
  std::string value;
  // The tenth character fills the field and is refused; the cursor stays on
  // the last column, so the sysop can correct the name.
  Edit(value, 10, {"ABCDEFGHIJ", key::kBackspace, key::kEnd, key::kBackspace, key::kEnter},
       kDisplayFile);
  EXPECT_EQ(value, "ABCDEFGH");
  EXPECT_EQ(helpShown.size(), 1u);
}

TEST_F(FieldKeysTest, EditFilePromptAndF2) {
  ShowEditFilePrompt(ctx, "C:\\BBS\\PWRD");
  const std::string prompt = " F2 to Edit PWRD File ";
  const int column = (80 - static_cast<int>(prompt.size())) / 2;
  EXPECT_EQ(console.Text(24, column, static_cast<int>(prompt.size())), prompt);
  EXPECT_EQ(console.Attr(24, column), 0x70);

  std::string value = "C:\\BBS\\PWRD";
  Edit(value, 40, {key::kF2, key::kF3, key::kEnter}, kTextFile);
  ASSERT_EQ(externalEdits.size(), 1u) << "F3 does nothing on a single text file";
  EXPECT_EQ(externalEdits[0], std::make_pair(key::kF2, std::string("C:\\BBS\\PWRD")));
  EXPECT_EQ(console.Text(24, 4, 74), std::string(74, ' ')) << "the prompt is gone";
  EXPECT_EQ(console.Attr(24, 4), colours.screenColour);
}

TEST_F(FieldKeysTest, DisplayFilePromptAndF3) {
  ShowDisplayFilePrompt(ctx);
  const std::string prompt = " F2 to Edit Ascii text File or F3 to Edit Graphics File ";
  EXPECT_EQ(console.Text(24, 12, static_cast<int>(prompt.size())), prompt);
  EXPECT_EQ(console.Attr(24, 12), 0x70);
  std::string value = "C:\\GEN\\WELCOME";
  Edit(value, 40, {key::kF3, key::kF2, key::kEnter}, kDisplayFile);
  ASSERT_EQ(externalEdits.size(), 2u);
  EXPECT_EQ(externalEdits[0], std::make_pair(key::kF3, std::string("C:\\GEN\\WELCOMEG.")));
  EXPECT_EQ(externalEdits[1], std::make_pair(key::kF2, std::string("C:\\GEN\\WELCOME")));
  EXPECT_EQ(console.Text(24, 12, static_cast<int>(prompt.size())), std::string(prompt.size(), ' '))
      << "the prompt ends with the field";
}

// An empty display-file field has no file for either editor: F3 starts the
// graphics editor without one, as F2 does the text editor, rather than on a
// file named after the "G." alone.
TEST_F(FieldKeysTest, F2AndF3OnAnEmptyDisplayFileFieldStartTheEditorsWithoutAFile) {
  ShowDisplayFilePrompt(ctx);
  std::string value;
  Edit(value, 30, {key::kF3, key::kF2, key::kEnter}, kDisplayFile);
  EXPECT_EQ(externalEdits, (std::vector<std::pair<int, std::string>>{{key::kF3, ""}, {key::kF2, ""}}));
}

// What a field has of the program's keys holds for its own edit only: F3,
// ignored on a single text file, works again in the display-file fields and
// list cells edited after it.
TEST_F(FieldKeysTest, NothingOfAFieldsKeysIsLeftForTheNextField) {
  ShowEditFilePrompt(ctx, "C:\\BBS\\PWRD");
  std::string single = "C:\\BBS\\PWRD";
  Edit(single, 40, {key::kF3, key::kEnter}, kTextFile);
  EXPECT_TRUE(externalEdits.empty());

  ShowDisplayFilePrompt(ctx);
  std::string display = "WELCOME";
  Edit(display, 30, {key::kF3, key::kEnter}, kDisplayFile);
  EXPECT_EQ(externalEdits, (std::vector<std::pair<int, std::string>>{{key::kF3, "WELCOMEG."}}));

  std::string plain = "TEXT";
  Edit(plain, 30, {key::kF2, key::kF3, key::kEnter});
  EXPECT_EQ(externalEdits.size(), 1u) << "no file prompt: F2 and F3 do nothing";

  Script({key::kF3});
  std::string cell = "C:\\B";
  dos.Locate(7, 9);
  const std::unique_ptr<TextFieldKeys> cellKeys = KeysFor(ctx, {});
  EXPECT_EQ(EditTextField(ctx, cell, {.width = 30, .listCell = true, .column = 9, .keys = cellKeys.get()}), FieldExit::kNext);
  EXPECT_TRUE(console.ScriptDone()) << "F3 ends a list cell";
  EXPECT_EQ(state.LastKey, key::kF3);
}

TEST_F(FieldKeysTest, F2OnAListFieldRunsTheListEditorAndRestoresTheScreen) {
  dos.PrintAt("label", 3, 3, 0x1f);
  state.HelpTopic = 127;
  onListEdit = [&] {
    dos.ClearBox(1, 1, 25, 80, 0x07);
    dos.Locate(1, 1);
    dos.StuffKey('z');  // typed while the list editor ran: discarded
    state.HelpTopic = 240;  // the topic of the list editor's last cell
  };
  std::string value = "C:\\BLT.LST";
  // The pause keeps the later keys from counting as typed during the list
  // editor, whose pending keys are discarded.
  console.Key(key::kF2).Pause(Millis(1)).Then([&] {
    EXPECT_EQ(console.Text(3, 3, 5), "label");
    EXPECT_EQ(console.Text(5, 10, 10), "C:\\BLT.LST");
    EXPECT_EQ(dos.CursorRow(), 5);
    EXPECT_EQ(dos.CursorCol(), 10);
  });
  EXPECT_EQ(Edit(value, 30, {key::kF1, key::kEnter}, {.list = ListKind::kBulletins}), FieldExit::kNext);
  EXPECT_EQ(listEdits,
            (std::vector<std::pair<ListKind, std::string>>{{ListKind::kBulletins, "C:\\BLT.LST"}}));
  EXPECT_EQ(helpShown, std::vector<int>{127}) << "F1 afterwards shows the field's own topic";
  EXPECT_EQ(value, "C:\\BLT.LST");
}

TEST_F(FieldKeysTest, F2OnAnEmptyListFieldDoesNothing) {
  std::string value;
  Edit(value, 30, {key::kF2, "A", key::kEnter}, {.list = ListKind::kDirectories});
  EXPECT_TRUE(listEdits.empty());
  EXPECT_EQ(value, "A");
}

TEST_F(FieldKeysTest, F2InsideTheDirectoryListEditorEndsTheCell) {
  Script({key::kF2});
  std::string value = "X";
  dos.Locate(5, 10);
  const std::unique_ptr<TextFieldKeys> layer = KeysFor(ctx, {.f2EndsCell = true});
  EXPECT_EQ(EditTextField(ctx, value, {.width = 5, .listCell = true, .column = 10, .keys = layer.get()}), FieldExit::kNext);
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(state.LastKey, key::kF2);
}

// Random keys through the model with the program's keys over it, with a
// fixed seed: the copy slots, file and list keys keep the field inside its
// width whatever is pressed.
TEST_F(FieldKeysTest, RandomKeysKeepTheFieldInsideItsWidth) {
  std::mt19937 random(1221);
  for (int round = 0; round < 3000; ++round) {
    const FieldKeyOptions options{
        .fileEdit = static_cast<FileEdit>(random() % 3),
        .baseNameRule = random() % 2 == 0,
        .copySlot = static_cast<int>(random() % (kCopySlotCount + 1)) - 1,
        .list = static_cast<ListKind>(random() % 5),
        .f2EndsCell = random() % 2 == 0,
    };
    ConfigFieldKeys layer(run, options);
    TextFieldOptions field;
    field.width = 1 + static_cast<int>(random() % 40);
    field.listCell = random() % 4 == 0;
    field.upperCase = random() % 2 == 0;
    TextFieldModel model(std::string(random() % (field.width + 1), 'a'), field, state);
    for (int k = 0; k < 100 && !model.WantsEnd(); ++k) {
      static constexpr int kKeys[] = {key::kF2, key::kF3, key::kF7, key::kF8, key::kAltC,
                                      key::kCtrlPgDn, key::kAltI, key::kIns, key::kDel,
                                      key::kLeft, key::kRight, key::kEnd, 'x', '\\', '.'};
      const int pressed = kKeys[random() % std::size(kKeys)];
      if (!layer.Take(ctx, model, pressed)) model.Apply(pressed);
      ASSERT_GE(model.Cursor(), 1);
      ASSERT_LE(model.Cursor(), field.width + 1);
      ASSERT_LE(model.Length(), field.width);
      ASSERT_EQ(static_cast<int>(model.PaddedText().size()), field.width);
    }
    ASSERT_LE(static_cast<int>(model.Finish().size()), field.width + 1) << "round " << round;
  }
}

}  // namespace
}  // namespace lumora
