// The generated board is one the programs accept: every file reads back
// through the programs' own readers with the values the generator meant,
// and the same shape always gives the same bytes.
#include "tools/board_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/conference_table.h"
#include "common/settings.h"
#include "common/user_files.h"
#include "config/dir_list_record.h"
#include "config/list_records.h"
#include "config/record_list_file.h"
#include "maint/user_lookup.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Generates boards in temporary directories and inspects what was written. The parameterised test
// makes one board from a pair of counts and follows its references in order: the settings text
// gives the directories, the conference table gives the names of message bases, lists and doors,
// and the user files and their indexes come last, opened with paths from the settings. A failed
// ASSERT ends that walk, since later stages use what earlier ones opened. The two plain tests
// compare directory trees made from one shape and ask for an error where no directory can be made.
struct BoardCase {
  std::int32_t users;
  int conferences;
};

// BoardTest supplies root, drives and dos. WithParamInterface adds GetParam without bringing in a
// second gtest Test base, which BoardTest already is.
class GeneratedBoardTest : public testing::BoardTest, public ::testing::WithParamInterface<BoardCase> {
 protected:
  // The path below the board's root of a DOS name on drive C:.
  std::string Relative(const std::string& dosName) const {
    // root.ReadFile takes paths below the root, so the host path is cut back to that form.
    // lexically_relative works on the text of the two paths and does not look at the disk.
    return fs::path(*drives.ToHost(dosName)).lexically_relative(root.Path()).string();
  }
};

TEST_P(GeneratedBoardTest, ReadsBackThroughTheProgramsReaders) {
  BoardShape shape;
  shape.users = GetParam().users;
  shape.conferences = GetParam().conferences;
  // A fixed seed keeps the counts checked further down the same from run to run.
  shape.seed = 42;
  shape.deletedPercent = 10;
  shape.editorCommand = "vi";
  const MadeBoard made = MakeBoard(root.Path(), shape);
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(made.drives, "C=" + root.Path().string());

  // SRCONFIG: the paths lmrasm reads, and a file lmcfg would write back unchanged.
  const std::string text = root.ReadFile("BBS/SRCONFIG");
  Settings settings;
  ReadSettingsText(text, settings);
  ApplyDefaults(settings, "C:\\BBS");
  EXPECT_EQ(settings.MainDir, "C:\\BBS");
  EXPECT_EQ(settings.NodeHomeDir, "C:\\BBS");
  EXPECT_EQ(settings.UserIndexDir, "C:\\BBS\\");
  EXPECT_EQ(settings.CoSysopFile, "C:\\BBS\\COSYSOP.BIT");
  // The settings are written after ApplyDefaults has run, so this also fails when a default alters
  // a value that goes into the file.
  EXPECT_EQ(WriteSettingsText(settings), text);
  EXPECT_GT(dos.FileSize(settings.MainMenuFile), 0);
  EXPECT_EQ(root.ReadFile("BBS/LMRASM.CFG"), "vi\r\nvi\r\n");

  // The conferences and every file and directory they name.
  ConferenceTable table;
  std::string error;
  ASSERT_TRUE(table.Open(dos, "C:\\BBS", &error)) << error;
  ASSERT_EQ(table.ConfCount(), shape.conferences);
  for (int k = 0; k < shape.conferences; ++k) {
    SCOPED_TRACE(k);
    ConferenceRecord c;
    ASSERT_TRUE(table.Read(k, c));
    EXPECT_EQ(c.ConfName, BoardConferenceName(k));
    EXPECT_EQ(dos.FileSize(c.MsgBase), 128);
    // The index beside the message base takes 4096 bytes per block: MsgBlocks 2 needs 8192.
    EXPECT_EQ(dos.FileSize(c.MsgBase + ".NDX"), 4096 * c.MsgBlocks);
    const auto bulletins = ReadRecordList<BulletinRecord>(dos, c.BltListFile, kBulletinRecordLength);
    ASSERT_FALSE(bulletins.empty());
    for (const BulletinRecord& b : bulletins) EXPECT_GT(dos.FileSize(b.Path), 0) << b.Path;
    const auto paths = ReadRecordList<DownloadPathRecord>(dos, c.DlPathFile, kDownloadPathRecordLength);
    ASSERT_FALSE(paths.empty());
    // The last character, the closing backslash of the stored path, is dropped before the lookup.
    // DirExists answers -1 for a directory that is there.
    for (const DownloadPathRecord& p : paths) EXPECT_EQ(dos.DirExists(p.Path.substr(0, p.Path.size() - 1)), -1);
    const auto areas = ReadRecordList<DirListRecord>(dos, c.DirListFile, kDirListRecordLength);
    ASSERT_EQ(areas.size(), paths.size());
    for (const DirListRecord& d : areas) EXPECT_GT(dos.FileSize(d.DirFile), 0) << d.DirFile;
    EXPECT_FALSE(ParseDoorsFile(root.ReadFile(Relative(c.DoorListFile))).empty());
    EXPECT_EQ(dos.DirExists(c.PubUploadDir.substr(0, c.PubUploadDir.size() - 1)), -1);
  }
  // Four bytes per conference: 45 conferences give 180.
  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec").size(), 4u * static_cast<std::size_t>(shape.conferences));

  // The three user files in step, every user as generated.
  const std::vector<ConferenceInfo> conferences = ReadConferenceInfo(dos, "C:\\BBS\\LMCONF.@@@");
  UserFiles users;
  users.SetPaths(settings.MainDir, settings.CoSysopFile);
  ASSERT_TRUE(users.OpenUserFiles(dos));
  ASSERT_EQ(users.UserCount(), shape.users);
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT").size(), 128u * static_cast<std::size_t>(shape.users));
  const ExtUserLayout ext = ExtUserLayoutFor(shape.conferences);
  // The extended user file must exist exactly when the layout for this number of conferences calls
  // for one.
  EXPECT_EQ(root.Exists("BBS/lmextusr"), ext.Present());
  if (ext.Present()) {
    EXPECT_EQ(root.ReadFile("BBS/lmextusr").size(), ext.L * static_cast<std::size_t>(shape.users));
  }
  int deleted = 0;
  std::set<int> levels;
  std::map<int, int> registeredIn;  // conference -> users
  UserEditFields fields;
  for (std::int32_t n = 1; n <= shape.users; ++n) {
    users.LoadUser(dos, n, conferences, fields);
    // LoadUser gives names filled with blanks to 25 characters, so the expected name is brought to
    // that width.
    std::string name = BoardUserName(shape, n);
    name.resize(25, ' ');
    ASSERT_EQ(fields.Name, name) << n;
    deleted += fields.Deleted == "Y";
    levels.insert(fields.SecurityLevel);
    for (int k = 0; k < shape.conferences; ++k) registeredIn[k] += fields.Registered[static_cast<std::size_t>(k)];
    ASSERT_EQ(fields.LastCalled.size(), 6u);
  }
  EXPECT_EQ(BoardUserName(shape, 1), "SYSOP");
  // Shares mean little on a board of one user. With 10 percent deleted, 300 users should give
  // about 30, and the bounds accept 16 to 59.
  if (shape.users >= 100) {
    EXPECT_GT(deleted, shape.users / 20);
    EXPECT_LT(deleted, shape.users / 5);
    EXPECT_GE(levels.size(), 6u);
    for (int k = 0; k < shape.conferences; ++k) EXPECT_GT(registeredIn[k], 0) << "conference " << k;
  }

  // The index files find each user by name.
  const IndexFileOf indexFileOf = [](char letter) { return std::string("C:\\BBS\\pcbndx.") + letter; };
  // Every seventh user is looked up: 1, 8, 15 and so on. The record found must equal the user
  // number, which ties the indexes to the order of the user file.
  for (std::int32_t n = 1; n <= shape.users; n += 7) {
    const auto hit = FindUserByName(dos, indexFileOf, "C:\\BBS\\users", BoardUserName(shape, n), 0);
    ASSERT_TRUE(hit) << BoardUserName(shape, n);
    EXPECT_EQ(hit->record, n);
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, GeneratedBoardTest,
                         ::testing::Values(BoardCase{300, 6}, BoardCase{200, 45}, BoardCase{1, 1}));

// Every file below a directory, by relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const testing::TempDir& dir) {
  // The map sorts by path, so the order in which the directory is walked cannot make two equal
  // trees differ. Directories are skipped, so an empty one goes unnoticed.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), dir.Path()).string();
    files[relative] = dir.ReadFile(relative);
  }
  return files;
}

TEST(BoardGeneratorTest, TheSameShapeGivesTheSameBytesAndAnotherSeedOtherUsers) {
  BoardShape shape;
  shape.users = 500;
  shape.conferences = 42;
  shape.editorCommand = "vi";
  testing::TempDir first, second, third;
  ASSERT_TRUE(MakeBoard(first.Path(), shape).ok);
  ASSERT_TRUE(MakeBoard(second.Path(), shape).ok);
  EXPECT_EQ(FilesBelow(first), FilesBelow(second));
  shape.seed = 2;
  ASSERT_TRUE(MakeBoard(third.Path(), shape).ok);
  EXPECT_NE(first.ReadFile("BBS/users"), third.ReadFile("BBS/users"));
  // The seed may change users, but the conference file keeps its size for the same 42 conferences.
  EXPECT_EQ(first.ReadFile("BBS/LMCONF.@@@").size(), third.ReadFile("BBS/LMCONF.@@@").size());
}

TEST(BoardGeneratorTest, AnUnwritableDirectoryIsReported) {
  testing::TempDir dir;
  // A plain file stands where a parent directory is needed, so creation fails whatever rights the
  // test runs with.
  dir.WriteFile("file", "x");
  const MadeBoard made = MakeBoard(dir.Path() / "file" / "board", BoardShape{});
  EXPECT_FALSE(made.ok);
  EXPECT_NE(made.error.find("file"), std::string::npos) << made.error;
}

}  // namespace
}  // namespace lumora
