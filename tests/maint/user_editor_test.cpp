// The user editor and the registration map on a board in a temporary
// directory: keys through the headless console, results read back from the
// bytes of the user files.
#include "maint/user_editor.h"

#include <gtest/gtest.h>

#include "common/job_lock.h"
#include "common/user_records.h"
#include "maint/lmrasm_app.h"
#include "maint/registration_map.h"
#include "maint/user_index.h"
#include "platform/keys.h"
#include "tests/support/board_fixture.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

struct TestUser {
  std::string name;
  int level = 10;
  std::string city = "SPRINGFIELD";
};

class UserEditorTest : public BoardTest {
 protected:
  void MakeBoard(std::vector<TestUser> users, int confCount = 2) {
    std::string bytes;
    for (const TestUser& u : users) {
      UserRecord r;
      r.Set(user_field::kName, u.name);
      r.Set(user_field::kCityState, u.city);
      r.Set(user_field::kSecurityLevel, static_cast<std::uint8_t>(u.level));
      r.Set(user_field::kLastCalled, "930415");
      r.Set(user_field::kDeleted, "N");
      r.Set(user_field::kTimesCalled, 7);
      r.mutable_bytes()[300] = 0xAB;  // a byte nobody interprets
      bytes.append(reinterpret_cast<const char*>(r.bytes().data()), kUserRecordLength);
    }
    root.WriteFile("BBS/USERS", bytes);
    written = bytes;
    root.WriteFile("BBS/COSYSOP", "");
    LmrasmState& s = app.State();
    s.MainDir = "C:\\BBS";
    s.UserIndexDir = "C:\\BBS\\";
    s.CoSysopFile = "C:\\BBS\\COSYSOP";
    for (int k = 0; k < confCount; ++k) {
      s.Conferences.push_back({"CONF " + std::to_string(k), 0, false});
    }
    s.users.SetPaths(s.MainDir, s.CoSysopFile);
    ASSERT_TRUE(app.OpenUserFilesOrFail());
    // The index files as the index builder makes them.
    std::vector<IndexEntry> entries;
    for (std::size_t i = 0; i < users.size(); ++i) {
      IndexEntry e;
      e.Record = static_cast<std::int32_t>(i + 1);
      for (std::size_t c = 0; c < kIndexNameLength; ++c) {
        e.Name[c] = static_cast<std::uint8_t>(c < users[i].name.size() ? users[i].name[c] : ' ');
      }
      entries.push_back(e);
    }
    const auto files = BuildIndexFiles(entries);
    for (int letter = 0; letter < 26; ++letter) {
      const auto& f = files[static_cast<std::size_t>(letter)];
      root.WriteFile(std::string("BBS/pcbndx.") + static_cast<char>('A' + letter),
                     std::string(f.begin(), f.end()));
    }
  }
  // Record n of the user file now, and as the fixture wrote it.
  UserRecord Stored(int n) const { return RecordOf(root.ReadFile("BBS/USERS"), n); }
  UserRecord Written(int n) const { return RecordOf(written, n); }
  static UserRecord RecordOf(const std::string& bytes, int n) {
    std::array<std::uint8_t, kUserRecordLength> r{};
    for (std::size_t i = 0; i < kUserRecordLength; ++i) {
      r[i] = static_cast<std::uint8_t>(bytes.at(static_cast<std::size_t>(n - 1) * kUserRecordLength + i));
    }
    return UserRecord(r);
  }
  std::size_t StoredCount() const { return root.ReadFile("BBS/USERS").size() / kUserRecordLength; }
  void RunEditor() {
    UserEditor editor(app);
    editor.Run();
    EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  }
  // Checks at this point of the script which record the editor shows.
  void ExpectShown(int record, int count) {
    console.Then([this, record, count] {
      EXPECT_EQ(console.Text(3, 37, 12), " " + std::to_string(record) + " of " + std::to_string(count) +
                                              std::string(12 - 5 - std::to_string(record).size() -
                                                              std::to_string(count).size(), ' '))
          << console.Dump();
    });
  }

  LmrasmApp app{dos, LmrasmOptions{}};
  std::string written;  // the user file as MakeBoard wrote it
};

TEST_F(UserEditorTest, FindsByNameEditsFieldsAndSavesTheBytes) {
  MakeBoard({{"ALICE ADAMS"}, {"SAM SMILEY"}, {"SMITH JOHN"}});
  console.Type("smi\r");
  ExpectShown(2, 3);
  console.Then([this] { EXPECT_EQ(console.Text(5, 19, 25), "SAM SMILEY               "); });
  // Name: keep; city: new; then down to the security level and the date.
  console.Key(key::kEnter).Type("shelbyville\r").Keys({key::kEnter, key::kEnter, key::kEnter});
  console.Type("25\r");                        // access
  console.Key(key::kEnter).Key(key::kEnter);   // time used, deleted
  console.Type("12/31/99").Key(key::kEscape);  // last called, then leave
  console.Type("Q\r");
  RunEditor();
  const UserRecord r = Stored(2);
  EXPECT_EQ(r.Get(user_field::kCityState), "SHELBYVILLE");
  EXPECT_EQ(r.Get(user_field::kSecurityLevel), 25);
  EXPECT_EQ(r.Get(user_field::kLastCalled), "991231");
  EXPECT_EQ(r.Get(user_field::kDeleted), "N");
  EXPECT_EQ(r.bytes()[300], 0xAB) << "bytes nobody interprets survive";
  EXPECT_EQ(Stored(1), Written(1)) << "the other users keep their bytes";
  EXPECT_EQ(Stored(3), Written(3));
  EXPECT_FALSE(app.State().IndexNeeded) << "the name did not change";
}

// A job that replaced USERS after the menu opened it (a pack from cron):
// the editor opens the files afresh, so the edit lands in the live file,
// not in the old one the pack kept as its backup.
TEST_F(UserEditorTest, AnEditLandsInTheUserFileThatIsLiveWhenTheEditorStarts) {
  MakeBoard({{"ALICE ADAMS"}, {"SAM SMILEY"}});
  // As a pack does: the new file renamed over the open one.
  root.WriteFile("BBS/USERS.new", root.ReadFile("BBS/USERS"));
  std::filesystem::rename(root.Path() / "BBS/USERS", root.Path() / "BBS/USERS.BAK");
  std::filesystem::rename(root.Path() / "BBS/USERS.new", root.Path() / "BBS/USERS");
  console.Type("sam\r").Key(key::kEnter).Type("shelbyville\r").Key(key::kEscape).Type("Q\r");
  EditUsers(app);
  EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  EXPECT_EQ(Stored(2).Get(user_field::kCityState), "SHELBYVILLE");
  EXPECT_EQ(root.ReadFile("BBS/USERS.BAK"), written) << "the old file is not written to";
}

// While another program holds the lock of the user files the editor does
// not open: it says who holds them, and nothing is written.
TEST_F(UserEditorTest, TheEditorDoesNotOpenWhileAJobHoldsTheUserFiles) {
  MakeBoard({{"ALICE ADAMS"}});
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\BBS", "lmcfg"));
  console.Then([&] {
    EXPECT_EQ(console.Text(20, 3, 36), "The user files are in use by lmcfg (") << console.Dump();
    EXPECT_EQ(console.Text(21, 3, 20), "Nothing was changed.");
  });
  console.Key(key::kEnter);
  EditUsers(app);
  EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  EXPECT_EQ(root.ReadFile("BBS/USERS"), written);
}

// The rules of the fields, one case per rule: the keys typed after moving
// down to the field, what the screen shows then, what is saved.
struct FieldRuleCase {
  const char* name;
  int field;  // 0 = name ... 19 = D/L today, in editing order
  std::vector<testing::KeyItem> keys;
  int row, column, width;
  std::string shown;  // after the keys, before leaving
  std::function<void(const UserRecord&, const LmrasmState&)> check;
};

class FieldRuleTest : public UserEditorTest, public ::testing::WithParamInterface<FieldRuleCase> {};

TEST_P(FieldRuleTest, TheFieldStoresWhatItsRuleAllows) {
  const FieldRuleCase& c = GetParam();
  MakeBoard({{"ALICE ADAMS", 10}});
  console.Type("ALICE\r");
  for (int i = 0; i < c.field; ++i) console.Key(key::kEnter);
  for (const testing::KeyItem& item : c.keys) {
    for (int code : item.codes) console.Key(code);
  }
  console.Then([this, &c] { EXPECT_EQ(console.Text(c.row, c.column, c.width), c.shown); });
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  c.check(Stored(1), app.State());
}

const FieldRuleCase kFieldRules[] = {
    {"LevelAbove255IsEditedAgainFromTheStoredLevel", 5, {"300", "25\r"}, 10, 19, 3, " 25",
     [](const UserRecord& r, const LmrasmState&) { EXPECT_EQ(r.Get(user_field::kSecurityLevel), 25); }},
    {"UploadsStopAt32000", 9, {"40000"}, 14, 19, 5, "32000",
     [](const UserRecord& r, const LmrasmState&) { EXPECT_EQ(r.Get(user_field::kUploads), 32000); }},
    {"TimesCalledAbove32767IsEditedAgain", 13, {"40000", "12\r"}, 5, 70, 5, "   12",
     [](const UserRecord& r, const LmrasmState&) { EXPECT_EQ(r.Get(user_field::kTimesCalled), 12); }},
    {"DeletedYTakesTheLevelToZero", 7, {"y"}, 10, 19, 3, "  0",
     [](const UserRecord& r, const LmrasmState&) {
       EXPECT_TRUE(r.IsDeleted());
       EXPECT_EQ(r.Get(user_field::kSecurityLevel), 0);
     }},
    {"DeletedAnythingElseIsN", 7, {"x"}, 12, 19, 1, "N",
     [](const UserRecord& r, const LmrasmState&) { EXPECT_FALSE(r.IsDeleted()); }},
    {"PrivateFilesAnswerOtherThanYIsN", 17, {"x"}, 9, 70, 1, "N",
     [](const UserRecord&, const LmrasmState&) {}},
    {"LastCalledIsStoredAsYYMMDD", 8, {"01/02/03"}, 13, 19, 8, "01/02/03",
     [](const UserRecord& r, const LmrasmState&) { EXPECT_EQ(r.Get(user_field::kLastCalled), "030102"); }},
    {"AChangedNameNeedsTheIndexRebuilt", 0, {key::kAltC, "BOB\r"}, 5, 19, 25, "BOB" + std::string(22, ' '),
     [](const UserRecord& r, const LmrasmState& s) {
       EXPECT_EQ(r.Get(user_field::kName), "BOB");
       EXPECT_TRUE(s.IndexNeeded);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rules, FieldRuleTest, ::testing::ValuesIn(kFieldRules),
                         [](const auto& param) { return std::string(param.param.name); });

// A click on another field of the user screen goes there.
TEST_F(UserEditorTest, AClickOnAFieldGoesThere) {
  MakeBoard({{"ALICE ADAMS"}, {"SAM SMILEY"}});
  console.Type("sam\r");
  console.Key(key::Mouse(key::MouseEvent::kClick, 6, 25));  // City/State
  console.Key(key::kAltC).Type("shelbyville").Key(key::kEscape);
  console.Type("Q\r");
  RunEditor();
  EXPECT_EQ(Stored(2).Get(user_field::kCityState), "SHELBYVILLE");
  EXPECT_EQ(Stored(2).Get(user_field::kName), "SAM SMILEY");
}

TEST_F(UserEditorTest, RepeatFindsTheNextUserInTheSameIndexFileThenFails) {
  MakeBoard({{"SAM SMILEY"}, {"JOHN SMITH"}, {"SMITH JOHN"}});
  console.Type("SMI\r");
  ExpectShown(1, 3);
  console.Key(key::kAltL);
  ExpectShown(3, 3);
  console.Key(key::kAltL);
  ExpectShown(3, 3);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  EXPECT_EQ(console.Tones(), std::vector<int>{5});
}

TEST_F(UserEditorTest, AnUnknownNameSaysSoAndShowsRecordOne) {
  MakeBoard({{"ALICE"}, {"BOB"}});
  console.Type("ZORRO\r");
  ExpectShown(1, 2);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  EXPECT_EQ(console.Tones(), std::vector<int>{5});
}

// The name prompt takes the line as typed: only trailing blanks are dropped
// by the lookup, so a leading blank, two blanks in a row or a line of blanks
// find nobody (and a line of blanks is no empty line).
struct TypedNameCase {
  const char* typed;
  int shown;
  bool tone;
};

class TypedNameTest : public UserEditorTest, public ::testing::WithParamInterface<TypedNameCase> {};

TEST_P(TypedNameTest, IsLookedUpAsTyped) {
  const TypedNameCase& c = GetParam();
  MakeBoard({{"ALICE"}, {"BOB"}});
  console.Type(std::string(c.typed) + "\r");
  ExpectShown(c.shown, 2);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  EXPECT_EQ(console.Tones(), c.tone ? std::vector<int>{5} : std::vector<int>{}) << "[" << c.typed << "]";
}

const TypedNameCase kTypedNames[] = {
    {"BOB", 2, false},
    {"BOB ", 2, false},   // a trailing blank is dropped
    {" BOB", 1, true},    // does not start with a letter
    {"BOB  ", 1, true},   // two blanks in a row
    {"   ", 1, true},     // blanks only: looked up, not an empty line
};

INSTANTIATE_TEST_SUITE_P(Prompt, TypedNameTest, ::testing::ValuesIn(kTypedNames));

TEST_F(UserEditorTest, NavigationWrapsAtBothEnds) {
  MakeBoard({{"ALICE"}, {"BOB"}, {"CAROL"}});
  console.Type("CAROL\r");
  ExpectShown(3, 3);
  console.Key(key::kPgDn);
  ExpectShown(1, 3);
  console.Key(key::kPgUp);
  ExpectShown(3, 3);
  console.Key(key::kAltT);
  ExpectShown(1, 3);
  console.Key(key::kCtrlPgUp);
  ExpectShown(3, 3);
  console.Key(key::kCtrlPgDn);
  ExpectShown(1, 3);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
}

TEST_F(UserEditorTest, YTypedInTheDeletedFieldShowsTheLevelAsZeroAtOnce) {
  MakeBoard({{"ALICE", 40}, {"BOB", 50}});
  console.Type("BOB\r");
  ExpectShown(2, 2);
  // Name, city, password, two phones, level, time used: then Deleted.
  for (int i = 0; i < 7; ++i) console.Key(key::kEnter);
  console.Then([this] { EXPECT_EQ(console.Text(10, 19, 3), " 50"); });
  console.Type("Y\r");
  console.Then([this] {
    EXPECT_EQ(console.Text(12, 19, 1), "Y");
    EXPECT_EQ(console.Text(10, 19, 3), "  0") << "the level row is drawn again";
  });
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
}

TEST_F(UserEditorTest, DeleteShowsAtOnceAndTheLevelFollowsAtTheNextSave) {
  MakeBoard({{"ALICE", 40}, {"BOB", 50}});
  console.Type("BOB\r").Key(key::kAltD);
  console.Then([this] {
    EXPECT_EQ(console.Text(12, 19, 1), "Y");
    EXPECT_EQ(console.Text(10, 19, 3), "  0");
    EXPECT_TRUE(Stored(2).IsDeleted()) << "the mark is written at once";
    EXPECT_EQ(Stored(2).Get(user_field::kSecurityLevel), 50) << "the level waits for the save";
  });
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  EXPECT_EQ(Stored(2).Get(user_field::kSecurityLevel), 0);
}

TEST_F(UserEditorTest, AddThenEscapeLeavesTheFileUnchanged) {
  MakeBoard({{"ALICE"}});
  console.Type("ALICE\r").Key(key::kAltA);
  console.Then([this] { EXPECT_NE(console.Row(25).find("Adding New User"), std::string::npos); });
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  EXPECT_EQ(StoredCount(), 1u) << "no record was added";
  EXPECT_TRUE(app.State().AddedInitials.empty());
}

// A fresh board has no user to press Alt-A on: a name not found in an
// empty user file opens a new user to add, so the first user can be made.
TEST_F(UserEditorTest, AnEmptyUserFileOpensANewUserToAdd) {
  MakeBoard({});
  console.Type("SYSOP\r");
  console.Then([this] { EXPECT_NE(console.Row(25).find("Adding New User"), std::string::npos); });
  ExpectShown(1, 1);
  console.Type("john sysop\r").Key(key::kEscape);
  console.Key(key::kEnter);  // the index rebuild's "Press <ENTER> to Continue..."
  RunEditor();
  ASSERT_EQ(StoredCount(), 1u);
  EXPECT_EQ(Stored(1).Get(user_field::kName), "JOHN SYSOP");
  EXPECT_EQ(root.ReadFile("BBS/pcbndx.J").size(), kIndexRecordLength);
}

TEST_F(UserEditorTest, AnAddedUserIsAppendedCleanAndIndexed) {
  MakeBoard({{"ALICE", 30}});
  console.Type("ALICE\r").Key(key::kAltA).Type("zed new\r").Key(key::kEscape);
  console.Key(key::kEnter);  // the index rebuild's "Press <ENTER> to Continue..."
  RunEditor();
  ASSERT_EQ(StoredCount(), 2u);
  const UserRecord added = Stored(2);
  EXPECT_EQ(added.Get(user_field::kName), "ZED NEW");
  EXPECT_EQ(added.Get(user_field::kSecurityLevel), 0);
  EXPECT_EQ(added.Get(user_field::kDeleted), "N");
  EXPECT_EQ(added.bytes()[300], 0) << "nothing is taken over from the user viewed before";
  EXPECT_FALSE(app.State().IndexNeeded) << "rebuilt on the way out";
  const std::string z = root.ReadFile("BBS/pcbndx.Z");
  ASSERT_EQ(z.size(), kIndexRecordLength);
  EXPECT_EQ(z[0], 2);
}

TEST_F(UserEditorTest, SearchesFindTextAnywhereAndLevelsFromTheStart) {
  MakeBoard({{"ALICE", 10, "NEW YORK"}, {"BOB", 20}, {"CAROL", 10}});
  console.Type("BOB\r").Key(key::kAltS).Type("2").Type("york\r");
  ExpectShown(1, 3);
  console.Key(key::kAltS).Type("1").Type("10\r");
  ExpectShown(1, 3);
  console.Key(key::kAltL);
  ExpectShown(3, 3);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
}

TEST_F(UserEditorTest, ListShowsUsersThatAreNotDeleted) {
  MakeBoard({{"ALICE", 10, "PARIS"}, {"BOB"}, {"CAROL"}});
  console.Type("BOB\r").Key(key::kAltD).Key(key::kEscape);
  // The listing runs through before the key for "Press <ENTER> to Continue...".
  console.Type("L\r").Pause(Millis(5000));
  console.Then([this] {
    EXPECT_EQ(console.Text(4, 4, 32), "ALICE                      PARIS");
    EXPECT_EQ(console.Text(5, 4, 5), "CAROL") << "the deleted BOB is left out";
  });
  console.Key(key::kEnter).Type("Q\r");
  RunEditor();
}

// At "More Y,n?" the wheel goes on like a key, and turned up shows the page
// before again (across the index files); on the first page it does nothing.
TEST_F(UserEditorTest, TheWheelGoesBackAndForthThroughTheList) {
  std::vector<TestUser> users;
  for (int i = 0; i < 45; ++i) {  // five a letter, A to I
    users.push_back({std::string(1, static_cast<char>('A' + i / 5)) + "USER" + std::to_string(10 + i)});
  }
  MakeBoard(users);
  const auto shown = [this](const std::string& text) {
    return console.Dump().find(text) != std::string::npos;
  };
  const auto wheel = [](key::MouseEvent event) { return key::Mouse(event, 12, 40); };
  console.Type("L\r").Pause(Millis(5000));
  console.Then([&] {
    EXPECT_EQ(console.Text(4, 4, 9), "AUSER10  ");
    EXPECT_FALSE(shown("EUSER30")) << console.Dump();
  });
  console.Key(wheel(key::MouseEvent::kWheelUp)).Pause(Millis(5000));   // no page before
  console.Key(wheel(key::MouseEvent::kWheelDown)).Pause(Millis(5000));  // the second page
  console.Then([&] { EXPECT_TRUE(shown("EUSER30") && shown("HUSER49")) << console.Dump(); });
  console.Key(wheel(key::MouseEvent::kWheelUp)).Pause(Millis(5000));    // the first again
  console.Then([&] {
    EXPECT_EQ(console.Text(4, 4, 9), "AUSER10  ") << console.Dump();
    EXPECT_TRUE(shown("DUSER29"));
    EXPECT_FALSE(shown("EUSER30"));
  });
  console.Key('y').Pause(Millis(5000));
  console.Key('y').Pause(Millis(5000));
  console.Then([&] { EXPECT_TRUE(shown("IUSER54")) << console.Dump(); });
  console.Key(key::kEnter).Type("Q\r");
  RunEditor();
}

TEST_F(UserEditorTest, ListPassesOverIndexEntriesBeyondTheUserFile) {
  MakeBoard({{"ALICE", 10, "PARIS"}, {"CAROL", 10, "ROME"}});
  // An index older than the user file: BOB at record 9 is gone.
  std::string b = "\x09";
  b += '\0';
  b += "BOB";
  b.resize(kIndexRecordLength, ' ');
  root.WriteFile("BBS/pcbndx.B", b);
  console.Type("L\r").Pause(Millis(5000));
  console.Then([this] {
    EXPECT_EQ(console.Text(4, 4, 32), "ALICE                      PARIS");
    EXPECT_EQ(console.Text(5, 4, 5), "CAROL") << console.Dump();
  });
  console.Key(key::kEnter).Type("Q\r");
  RunEditor();
}

TEST(MapCursorTest, MovesAndPagesAsTheMapDoes) {
  struct Move {
    MapCursor from;
    int confCount;
    FieldExit exitCode;
    Command command;
    int k;
  };
  const Move moves[] = {
      {{1}, 30, FieldExit::kLeave, Command::kPageDown, 25},   // PgDn from conference 0 shows numbers 24..29
      {{25}, 30, FieldExit::kLeave, Command::kPageUp, 1},   // PgUp back
      {{5}, 30, FieldExit::kLeave, Command::kPageUp, 5},    // PgUp on the first page does nothing
      {{30}, 30, FieldExit::kNext, Command::kNone, 1},    // Down on the last conference wraps
      {{1}, 30, FieldExit::kPrevious, Command::kNone, 25},    // Up on conference 0 shows the last page
      {{12}, 30, FieldExit::kNext, Command::kNone, 13},   // bottom of the left column to the top of the right
      {{24}, 30, FieldExit::kNext, Command::kNone, 25},   // bottom of the right column: the next page
      {{25}, 30, FieldExit::kPrevious, Command::kNone, 1},    // top of a later page: the previous page
  };
  for (const Move& m : moves) {
    EXPECT_EQ(MoveMapCursor(m.from, m.confCount, m.exitCode, m.command).k, m.k)
        << "from " << m.from.k << " exit " << static_cast<int>(m.exitCode) << " "
        << static_cast<int>(m.command);
  }
}

TEST_F(UserEditorTest, MapSetsRegistrationAndCoSysopBitsAndPages) {
  MakeBoard({{"ALICE", 100}}, 45);
  console.Type("ALICE\r").Key(key::kAltM);
  console.Then([this] {
    EXPECT_NE(console.Row(25).find("Setting Conference Registrations"), std::string::npos);
    EXPECT_EQ(console.Text(7, 5, 4), "   0");
    EXPECT_EQ(console.Text(7, 46, 4), "  12");
  });
  console.Type("y");               // conference 0 registered, cursor to conference 1
  console.Key(key::kRight).Type("x");  // co-sysop in conference 1
  console.Key(key::kPgDn);
  console.Then([this] { EXPECT_EQ(console.Text(7, 5, 4), "  24"); });
  for (int i = 0; i < 16; ++i) console.Key(key::kDown);
  console.Key(key::kLeft).Type("x");  // from the co-sysop cell to the registration cell  // conference 40 registered: bit set 3 of lmextusr
  console.Key(key::kEscape);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  const UserRecord r = Stored(1);
  EXPECT_TRUE(GetFlag(r.Area(user_field::kRegistrationFlags), 0));
  EXPECT_FALSE(GetFlag(r.Area(user_field::kRegistrationFlags), 1));
  const std::string cosysop = root.ReadFile("BBS/COSYSOP");
  ASSERT_EQ(cosysop.size(), kCoSysopRecordLength);
  EXPECT_EQ(static_cast<std::uint8_t>(cosysop[0]) & 0x03, 0x02) << "co-sysop in conference 1 only";
  const ExtUserLayout layout = ExtUserLayoutFor(45);
  const std::string ext = root.ReadFile("BBS/lmextusr");
  ASSERT_EQ(ext.size(), layout.L);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(ext.data());
  EXPECT_TRUE(GetFlag(std::span(bytes + layout.FlagSet3Offset, layout.B), 0));
}

// A click on a cell of the map goes there; a click elsewhere on the page
// moves on as Enter would.
TEST_F(UserEditorTest, AClickOnAMapCellGoesThere) {
  MakeBoard({{"ALICE", 100}}, 45);
  console.Type("ALICE\r").Key(key::kAltM);
  console.Key(key::Mouse(key::MouseEvent::kClick, 9, 34)).Type("x");   // co-sysop in conference 2
  console.Key(key::Mouse(key::MouseEvent::kClick, 7, 73)).Type("x");   // conference 12 registered
  console.Key(key::kEscape);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  const UserRecord r = Stored(1);
  EXPECT_TRUE(GetFlag(r.Area(user_field::kRegistrationFlags), 12));
  EXPECT_FALSE(GetFlag(r.Area(user_field::kRegistrationFlags), 2));
  const std::string cosysop = root.ReadFile("BBS/COSYSOP");
  ASSERT_EQ(cosysop.size(), kCoSysopRecordLength);
  EXPECT_EQ(static_cast<std::uint8_t>(cosysop[0]) & 0x07, 0x04) << "co-sysop in conference 2 only";
}

TEST_F(UserEditorTest, ALevelZeroUserPassedInTheMapKeepsTheTimeUsedTheEditorSaves) {
  MakeBoard({{"ALICE", 20}, {"BOB", 0}, {"CAROL", 20}});
  // BOB's map is passed through on the way to CAROL: the editor saves him
  // with the time used it would show (0), not the 32000 of a level-0 load.
  console.Type("ALICE\r").Key(key::kAltM).Key(key::kCtrlPgDn).Key(key::kCtrlPgDn);
  console.Key(key::kEscape);
  ExpectShown(3, 3);
  console.Key(key::kEscape).Type("Q\r");
  RunEditor();
  EXPECT_EQ(Stored(2).Get(user_field::kTimeUsed), 0);
}

}  // namespace
}  // namespace lumora
