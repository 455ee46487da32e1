// The save's steps after SRCONFIG is written: Userdate, lmconf.sec, the
// verification of paths with its progress line, the co-sysop extension and
// the quick save. Real files on a temporary drive C:, the headless console.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/conference_table.h"
#include "config/save_steps.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

// Runs the steps that follow the main save against real files and checks the bytes, directories,
// screen text and tones they leave. A test fills in settings, writes its input on the temporary
// drive, loads the conference table where the step needs one, and calls a single step or
// RunSaveSteps for the whole sequence. Steps given the save context change the fixture's own
// settings, so results can be read back there. A refusal box waits for a key, so tests that expect
// one queue their keys before the call.
constexpr int kProgressColumn = 44;  // after "Verifying/Creating Conference Information: "

// Low byte first, whatever the host's byte order: 500 is 0x01F4 and becomes F4 01.
std::string Int16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// Shifting the bit pattern, rather than copying memory, puts the lowest byte first on every host.
std::string Double(double value) {
  const auto raw = std::bit_cast<std::uint64_t>(value);
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((raw >> (8 * i)) & 0xFF));
  return out;
}

// Cuts as well as pads: text longer than the width loses its end, so a record built from these
// fields keeps its size.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A record has 30 + 30 + 35 + 1 = 96 bytes. The directory the save verifies is the second field;
// the first one is only filler here.
std::string DirListRecord(const std::string& subdirectory) {
  return Padded("C:\\BBS\\DIR1", 30) + Padded(subdirectory, 30) + Padded("Files", 35) + "\x0a";
}

// The path comes first, followed by a two-byte number, 32 bytes in all.
std::string DlPathRecord(const std::string& path) { return Padded(path, 30) + Int16(10); }

class SaveStepsTest : public BoardTest {
 protected:
  // Writing the .keep file brings the BBS directory into being, so the steps find the main
  // directory in place.
  SaveStepsTest() {
    root.WriteFile("BBS/.keep", "");
    settings.MainDir = "C:\\BBS";
    settings.NodeHomeDir = "C:\\BBS";
    settings.CoSysopFile = "C:\\BBS\\COSYSOP.BIT";
  }

  // The conference file with these conferences; the table loads it.
  void Conferences(const std::vector<ConferenceRecord>& records) {
    // Two bytes precede the records, which then follow one another without separators.
    std::string content = Int16(500);
    for (const auto& r : records) {
      const auto bytes = EncodeConference(r);
      content.append(bytes.begin(), bytes.end());
    }
    root.WriteFile("BBS/LMCONF.@@@", content);
    std::string error;
    // A failed ASSERT in a helper leaves only the helper, so the calling test would go on with a
    // table that did not load.
    ASSERT_TRUE(table.Open(dos, "C:\\BBS", &error)) << error;
  }

  bool HostDir(const std::string& relative) const {
    return std::filesystem::is_directory(root.Path() / relative);
  }
  // Reads columns 44 to 80, which is 37 characters. The row comes from the cursor, so this is
  // valid only while the cursor still stands on the progress line.
  std::string ProgressText() const {
    return console.Text(console.Screen().Cursor().row, kProgressColumn, 80 - kProgressColumn + 1);
  }

  Settings settings;
  ConferenceTable table;
  ScreenColours colours;
  // Declared last because members are initialised in order of declaration and this one is built
  // from the three before it.
  SaveContext save{dos, colours, settings, table};
};

// ---- lmconf.sec ---------------------------------------------------------------

TEST_F(SaveStepsTest, ConfSecHoldsFourBytesPerConference) {
  ConferenceRecord a, b, c;
  a.ReadLevel = 10, a.Public = 1;
  b.ReadLevel = 255, b.Public = 0;
  c.ReadLevel = 20, c.Public = 1;
  Conferences({a, b, c});
  // The rebuild must write to the main directory, not the current one, and also clear away a copy
  // left in the current one.
  root.WriteFile("lmconf.sec", "stale");  // in the current directory, C:\.
  EXPECT_TRUE(RebuildConfSec(dos, settings, table));
  // Read level first, then the public flag, each as two bytes: three conferences give 12 bytes,
  // and level 255 is stored as FF 00.
  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec"),
            Int16(10) + Int16(1) + Int16(255) + Int16(0) + Int16(20) + Int16(1));
  EXPECT_FALSE(root.Exists("lmconf.sec"));
}

TEST_F(SaveStepsTest, ConfSecIsRemovedWhenThereAreNoConferences) {
  // With nothing to write, the old file has to go rather than stay behind empty or stale, and that
  // still counts as success.
  Conferences({});
  root.WriteFile("BBS/lmconf.sec", "old records");
  EXPECT_TRUE(RebuildConfSec(dos, settings, table));
  EXPECT_FALSE(root.Exists("BBS/lmconf.sec"));
}

// ---- Userdate -------------------------------------------------------------------

TEST_F(SaveStepsTest, UserdateOfThirtySixBytesIsLeftAlone) {
  // A converted record takes 8 + 2 + 8 = 18 bytes, so 36 bytes divide evenly into records, while
  // the 37 of the next test do not.
  const std::string binary(36, '\x07');  // two records already
  root.WriteFile("BBS/Userdate", binary);
  EXPECT_TRUE(ConvertUserdate(dos, settings));
  EXPECT_EQ(root.ReadFile("BBS/Userdate"), binary);
}

TEST_F(SaveStepsTest, UserdateOfThirtySevenBytesIsConvertedLineByLine) {
  // Columns 1-10: a number; from 12: a number, rounded; from 16: 8 characters.
  const std::string line1 = "  12.5     7.5 SMITHSONIAN";  // text cut to 8
  const std::string line2 = "-3";                         // nothing after column 10
  // The sizes add up to 28 + 4 + 5 = 37 bytes with the line ends. The last line holds no number at
  // all.
  const std::string text = line1 + "\r\n" + line2 + "\r\n" + "xyz\r\n";
  ASSERT_EQ(text.size(), 37u);
  root.WriteFile("BBS/Userdate", text);
  EXPECT_TRUE(ConvertUserdate(dos, settings));

  // Every line yields a full 18-byte record. Missing columns become zero or blanks, and "xyz"
  // reads as 0 instead of being dropped.
  const std::string expected = Double(12.5) + Int16(8) + "SMITHSON" +  // 7.5 rounds to even 8
                               Double(-3) + Int16(0) + std::string(8, ' ') +
                               Double(0) + Int16(0) + std::string(8, ' ');
  EXPECT_EQ(root.ReadFile("BBS/Userdate"), expected);
  EXPECT_FALSE(root.Exists("BBS/Userdate.xxx"));
}

TEST_F(SaveStepsTest, UserdateStaysTextWhenTheNewFileCannotBeWritten) {
  const std::string text = "  12.5     7   SMITH\r\n1\r\n2\r\n3\r\n";
  root.WriteFile("BBS/Userdate", text);
  // A directory holding the temporary name makes creating the new file fail. The original must
  // survive, which requires that it is not replaced before the new file is complete.
  std::filesystem::create_directories(root.Path() / "BBS/Userdate.xxx");  // blocks the new file
  EXPECT_FALSE(ConvertUserdate(dos, settings));  // a write step that failed says so
  EXPECT_EQ(root.ReadFile("BBS/Userdate"), text);
}

// ---- Co-sysop file ----------------------------------------------------------------

TEST_F(SaveStepsTest, CoSysopFileGetsWholeZeroBlocksUpToOneRecordPerUser) {
  // The 399 extra bytes fall one short of an eleventh user, so the target is 10 * 128 = 1280 bytes
  // and not 1408.
  root.WriteFile("BBS/USERS", std::string(10 * 400 + 399, 'u'));  // 10 whole records
  const std::string existing(1000, '\x11');
  root.WriteFile("BBS/COSYSOP.BIT", existing);
  EXPECT_TRUE(ExtendCoSysopFile(dos, settings));
  // need 1280, have 1000: (1280 - 1000) \ 128 = 2 blocks.
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT"), existing + std::string(256, '\0'));

  EXPECT_TRUE(ExtendCoSysopFile(dos, settings));  // 1256 < 1280, but no whole block is missing
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT").size(), 1256u);
}

TEST_F(SaveStepsTest, MissingCoSysopFileIsCreatedAndALongOneNotTouched) {
  root.WriteFile("BBS/USERS", std::string(3 * 400, 'u'));
  // A missing file counts as empty: 3 users * 128 = 384 bytes, all zero.
  EXPECT_TRUE(ExtendCoSysopFile(dos, settings));
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT"), std::string(384, '\0'));

  // 500 bytes exceed the 384 needed, so the difference is negative; the file must be neither cut
  // nor extended.
  const std::string longer(500, 'c');
  root.WriteFile("BBS/COSYSOP.BIT", longer);
  EXPECT_TRUE(ExtendCoSysopFile(dos, settings));
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT"), longer);
}

// ---- Conference paths ----------------------------------------------------------

TEST_F(SaveStepsTest, UploadDirectoriesAreShownWithTheirBlanksAndCreated) {
  ConferenceRecord c;
  // UP does not exist yet either, so the missing parent has to be created along with the last
  // directory.
  c.PubUploadDir = "C:\\BBS\\UP\\PUBLIC\\";
  c.PrivUploadDir = "C:\\BBS\\UP\\PRIV\\";
  Conferences({c});
  VerifyConferencePaths(save);

  EXPECT_EQ(console.Text(console.Screen().Cursor().row, 1, 43),
            "Verifying/Creating Conference Information: ");
  // The private directory was checked last; its 30 characters cover the
  // longer public one.
  EXPECT_EQ(ProgressText().substr(0, 30), Padded("C:\\BBS\\UP\\PRIV\\", 30));
  EXPECT_TRUE(HostDir("BBS/UP/PUBLIC"));
  EXPECT_TRUE(HostDir("BBS/UP/PRIV"));
}

TEST_F(SaveStepsTest, UploadDirectoryStartingWithABlankIsNotVerified) {
  ConferenceRecord c;
  c.PubUploadDir = " C:\\BBS\\UP\\";
  // A leading 0xFF counts as a blank just like the space above. Such a path is skipped before it
  // is shown, which is why the progress area stays empty.
  c.PrivUploadDir = std::string("\xff") + "C:\\BBS\\UP2\\";
  Conferences({c});
  VerifyConferencePaths(save);
  EXPECT_FALSE(HostDir("BBS/UP"));
  EXPECT_FALSE(HostDir("BBS/UP2"));
  EXPECT_EQ(ProgressText(), std::string(37, ' '));
}

TEST_F(SaveStepsTest, UploadListsShorterThanTwoBytesGetTwoBlankLines) {
  root.WriteFile("BBS/ONE.LST", "x");
  root.WriteFile("BBS/FULL.LST", "ABC\r\n");
  ConferenceRecord c;
  c.PubUploadList = "C:\\BBS\\NEW.LST";
  c.PrivUploadList = "C:\\BBS\\ONE.LST";
  ConferenceRecord d;
  d.PubUploadList = "C:\\BBS\\FULL.LST";
  d.PrivUploadList = " C:\\BBS\\BLANK.LST";
  Conferences({c, d});
  VerifyConferencePaths(save);
  // A missing file is treated as a short one. In a one-byte file the two lines are appended, so
  // the "x" survives in front of them.
  EXPECT_EQ(root.ReadFile("BBS/NEW.LST"), " \r\n \r\n");
  EXPECT_EQ(root.ReadFile("BBS/ONE.LST"), "x \r\n \r\n");
  EXPECT_EQ(root.ReadFile("BBS/FULL.LST"), "ABC\r\n");
  EXPECT_FALSE(root.Exists("BBS/BLANK.LST"));
}

TEST_F(SaveStepsTest, ListFileDirectoriesAreCreatedWithoutTheirLastComponent) {
  // What follows the last backslash is dropped. Here that is nothing, so ONE and TWO themselves
  // are created. The trailing "junk" is less than a 96-byte record and must be ignored.
  root.WriteFile("BBS/DIR.LST", DirListRecord("C:\\BBS\\FILES\\ONE\\") + DirListRecord("") +
                                    DirListRecord("C:\\BBS\\FILES\\TWO\\") + "junk");
  root.WriteFile("BBS/DLPATH.LST", DlPathRecord("C:\\BBS\\CDROM\\DISC\\") + "x");
  ConferenceRecord c;
  c.DirListFile = "C:\\BBS\\DIR.LST";
  c.DlPathFile = "C:\\BBS\\DLPATH.LST";
  Conferences({c});
  VerifyConferencePaths(save);
  EXPECT_TRUE(HostDir("BBS/FILES/ONE"));
  EXPECT_TRUE(HostDir("BBS/FILES/TWO"));
  EXPECT_TRUE(HostDir("BBS/CDROM/DISC"));
  // A blank entry names no directory: no refusal box for it.
  EXPECT_TRUE(console.Tones().empty());
  // The download path list is handled after the directory list, so its path is the one left on the
  // line.
  EXPECT_EQ(ProgressText().substr(0, 30), Padded("C:\\BBS\\CDROM\\DISC\\", 30));
}

// Each verification of a list holding a root directory shows the refusal
// box once (tone 2, one key to close it), so the tones count the lists
// verified.
TEST_F(SaveStepsTest, ListFileIsVerifiedAgainOnlyWhenItDiffersFromThePreviousConference) {
  root.WriteFile("BBS/A.LST", DirListRecord("C:\\"));
  root.WriteFile("BBS/B.LST", DirListRecord("D:\\"));
  struct Case {
    std::vector<std::string> lists;
    std::size_t verifications;
  };
  // Only the name from the conference just before is remembered. A, B, A therefore gives three
  // verifications, and an empty name between two equal ones also makes the second count again,
  // giving two.
  for (const Case& test : {Case{{"C:\\BBS\\A.LST", "C:\\BBS\\A.LST"}, 1},
                           Case{{"C:\\BBS\\A.LST", "C:\\BBS\\B.LST", "C:\\BBS\\A.LST"}, 3},
                           Case{{"", "C:\\BBS\\A.LST", "", "C:\\BBS\\A.LST"}, 2}}) {
    std::vector<ConferenceRecord> records;
    for (const std::string& list : test.lists) {
      ConferenceRecord c;
      c.DirListFile = list;
      records.push_back(c);
    }
    Conferences(records);
    console.ClearTones();
    // Queues one key per expected box, so a box too few leaves a key unused and ScriptDone()
    // reports it.
    for (std::size_t i = 0; i < test.verifications; ++i) console.Key(' ');
    VerifyConferencePaths(save);
    EXPECT_EQ(console.Tones(), std::vector<int>(test.verifications, 2));
    EXPECT_TRUE(console.ScriptDone());
  }
}

TEST_F(SaveStepsTest, DownloadPathListFollowsTheSameRule) {
  // The refused root comes first to show that the entries after it are still processed.
  root.WriteFile("BBS/DL.LST", DlPathRecord("C:\\") + DlPathRecord("C:\\BBS\\DL\\"));
  std::vector<ConferenceRecord> records(3);
  for (auto& r : records) r.DlPathFile = "C:\\BBS\\DL.LST";
  Conferences(records);
  console.Key(' ');
  VerifyConferencePaths(save);
  EXPECT_EQ(console.Tones().size(), 1u);
  EXPECT_TRUE(HostDir("BBS/DL"));
}

// ---- Settings paths -----------------------------------------------------------------

TEST_F(SaveStepsTest, DirectorySettingsAreVerifiedWithoutTheirTrailingBackslash) {
  settings.HelpDir = "C:\\BBS\\HELP\\";
  settings.SecLevelDir = "C:\\BBS\\SEC\\LEVELS\\";
  settings.UserIndexDir = "C:\\BBS\\INDEX";  // no backslash: taken as it is
  settings.WorkDir = "C:\\BBS\\WORK\\AREA\\";
  settings.CoSysopFile = "C:\\BBS\\COSYS\\COSYSOP.BIT";
  settings.HoldDir = "C:\\BBS\\HOLD\\";
  Conferences({});
  dos.ClearBox(1, 1, 25, 80, 0x5C);
  // Called with no conferences just to put up the heading and the cursor row on which the settings
  // paths are then shown.
  VerifyConferencePaths(save);
  VerifySettingsPaths(save);

  for (const char* dir : {"BBS/HELP", "BBS/SEC/LEVELS", "BBS/INDEX", "BBS/WORK/AREA", "BBS/COSYS", "BBS/HOLD"}) {
    EXPECT_TRUE(HostDir(dir)) << dir;
  }
  // This directory would appear if the last character were cut off without checking that it is a
  // backslash.
  EXPECT_FALSE(root.Exists("BBS/INDE"));
  // The verification also changes the setting itself: the hold directory is kept without its
  // backslash.
  EXPECT_EQ(settings.HoldDir, "C:\\BBS\\HOLD");
  // The last path shown, followed by 29 blanks that erase the longer one before.
  EXPECT_EQ(ProgressText(), Padded("C:\\BBS\\HOLD", 37));
  // Characters only: the colours on screen stay.
  EXPECT_EQ(console.Attr(console.Screen().Cursor().row, kProgressColumn), 0x5C);
}

// A root refusal box names the path checked: without the trailing
// backslash of a directory setting, and the directory of the co-sysop file.
TEST_F(SaveStepsTest, RootSettingsShowTheRefusalOnceEachAndTheSaveGoesOn) {
  settings.HelpDir = "C:\\";
  settings.CoSysopFile = "D:\\COSYSOP.BIT";
  settings.HoldDir = "C:\\BBS\\HOLD\\";
  Conferences({});
  VerifyConferencePaths(save);
  std::vector<std::string> named;
  const auto noteBox = [&] { named.push_back(TrimRight(console.Text(9, 29, 30))); };
  // Each note runs while a box is up and before the key that closes it, so the two names are
  // recorded in the order shown.
  console.Then(noteBox).Key(' ').Then(noteBox).Key(' ');
  VerifySettingsPaths(save);
  EXPECT_EQ(named, (std::vector<std::string>{"Path in Question: C:\\", "Path in Question: D:\\"}));
  EXPECT_EQ(console.Tones(), (std::vector<int>{2, 2}));
  EXPECT_TRUE(HostDir("BBS/HOLD"));
}

TEST_F(SaveStepsTest, EmptyPrivateDirDefaultsToPrivBelowTheNodeHomeInMemory) {
  settings.HoldDir = "C:\\BBS\\HOLD\\";
  settings.PrivateTransfers = 1;
  Conferences({});
  VerifyConferencePaths(save);
  VerifySettingsPaths(save);
  // The default keeps its trailing backslash in the setting, although the path is shown and
  // created without it.
  EXPECT_EQ(settings.PrivateDir, "C:\\BBS\\PRIV\\");
  EXPECT_TRUE(HostDir("BBS/PRIV"));
  EXPECT_EQ(ProgressText(), Padded("C:\\BBS\\PRIV", 37));

  // With private transfers off, the directory is not verified even though a path is set.
  settings.PrivateTransfers = 0;
  settings.PrivateDir = "C:\\BBS\\ELSEWHERE\\";
  VerifySettingsPaths(save);
  EXPECT_FALSE(HostDir("BBS/ELSEWHERE"));
}

TEST_F(SaveStepsTest, MainDirBecomesCurrentAndIsCreatedWhenMissing) {
  settings.MainDir = "C:\\BBS\\MAIN";
  EnterMainDir(save);
  EXPECT_TRUE(HostDir("BBS/MAIN"));

  // The first call had to create the directory; the second finds it there, and only then is the
  // current directory checked.
  EnterMainDir(save);
  EXPECT_EQ(dos.CurrentDir(""), "\\BBS\\MAIN");
}

// ---- The steps in order ---------------------------------------------------------------

// A user record whose three flag sets (193, 198, 203) all hold these bytes.
std::string UserRecordWithSets(const std::string& set) {
  std::string record(400, 'r');
  // The set must be exactly 5 bytes long, or the replacement would change the record's length of
  // 400 and shift the later sets.
  for (int i = 0; i < 3; ++i) record.replace(193 + 5 * i, 5, set);
  return record;
}
// Five bytes carry 40 flags, numbered 0 to 39.
const std::string kAllFlags(5, '\xff');

TEST_F(SaveStepsTest, QuickSaveSkipsTheVerificationButUpdatesTheUserFiles) {
  ConferenceRecord c;
  c.PubUploadDir = "C:\\BBS\\UPLOADS\\";
  Conferences({c, c, c});
  // Appending after the load makes the current count differ from the loaded one, and that
  // difference triggers the user update.
  ASSERT_TRUE(table.Append(c));
  ASSERT_TRUE(table.Append(c));  // 3 loaded, 5 now
  settings.HelpDir = "C:\\BBS\\HELP\\";
  root.WriteFile("BBS/USERS", UserRecordWithSets(kAllFlags) + UserRecordWithSets(kAllFlags));
  root.WriteFile("BBS/COSYSOP.BIT", "");

  EXPECT_TRUE(RunSaveSteps(save, "Q"));

  EXPECT_EQ(console.Dump().find("Verifying/Creating"), std::string::npos) << console.Dump();
  EXPECT_NE(console.Dump().find("Configuration Information saved. "), std::string::npos);
  EXPECT_NE(console.Dump().find("Updating User Pointers.  Please wait...."), std::string::npos);
  EXPECT_FALSE(HostDir("BBS/UPLOADS"));
  EXPECT_FALSE(HostDir("BBS/HELP"));
  // The two users would call for 256 bytes, so an empty file shows that the quick save left out
  // the extension.
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT"), "");
  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec").size(), 20u);
  // Flags 3..39 cleared: bits 0-2 of the first byte stay.
  const std::string cleared = UserRecordWithSets(std::string("\x07\0\0\0\0", 5));
  EXPECT_EQ(root.ReadFile("BBS/USERS"), cleared + cleared);
}

TEST_F(SaveStepsTest, FullSaveVerifiesAndExtends) {
  ConferenceRecord c;
  c.PubUploadDir = "C:\\BBS\\UPLOADS\\";
  Conferences({c});
  settings.HelpDir = "C:\\BBS\\HELP\\";
  root.WriteFile("BBS/USERS", UserRecordWithSets(kAllFlags));
  EXPECT_TRUE(RunSaveSteps(save, "Y"));
  EXPECT_TRUE(HostDir("BBS/UPLOADS"));
  EXPECT_TRUE(HostDir("BBS/HELP"));
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT"), std::string(128, '\0'));
  // The count is the same as when the table was loaded, so the flags stay set and no update
  // message appears.
  EXPECT_EQ(root.ReadFile("BBS/USERS"), UserRecordWithSets(kAllFlags));  // no conference added
  EXPECT_EQ(console.Dump().find("Updating User Pointers"), std::string::npos);
}

}  // namespace
}  // namespace lumora
