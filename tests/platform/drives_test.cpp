#include "platform/drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using lumora::testing::TempDir;
namespace fs = std::filesystem;

TEST(DrivesConfigureTest, AcceptsMappingsAndKeepsCOnTheRoot) {
  struct Case {
    std::string value;
    std::string expected;  // MappingText afterwards
  };
  // Entries are normalised on the way in: " c=/srv/bbs/ ; e=/x//y/. ;" loses its blanks, the empty
  // last entry, the doubled slash and the final "/.", and its letters become capitals.
  const Case cases[] = {
      {"", "C=/"},
      {"C=/srv/bbs;D=/mnt/cd", "C=/srv/bbs;D=/mnt/cd"},
      {"d=/mnt/cd", "C=/;D=/mnt/cd"},
      {" c=/srv/bbs/ ; e=/x//y/. ;", "C=/srv/bbs;E=/x/y"},
      {"Z=/", "C=/;Z=/"},
  };
  for (const Case& c : cases) {
    Drives drives;
    std::string error;
    EXPECT_TRUE(drives.Configure(c.value, &error)) << c.value << ": " << error;
    EXPECT_EQ(drives.MappingText(), c.expected) << c.value;
  }
}

// A value is taken whole or not at all. In "C=/srv/bbs;D" the first entry is good, yet C: must
// still be "/" afterwards; the D: mapped beforehand shows that older mappings survive as well.
TEST(DrivesConfigureTest, RefusesMalformedValuesAndKeepsTheMappings) {
  const std::string cases[] = {
      "C:/srv/bbs",       // no "="
      "C=srv/bbs",        // relative directory
      "C=",               // no directory
      "1=/srv",           // not a letter
      "CD=/srv",          // two letters
      "C=/a;c=/b",        // mapped twice
      "C=/srv/bbs;D",     // second entry broken
  };
  for (const std::string& value : cases) {
    Drives drives;
    drives.Map('D', "/before");
    std::string error;
    EXPECT_FALSE(drives.Configure(value, &error)) << value;
    EXPECT_FALSE(error.empty()) << value;
    EXPECT_EQ(drives.MappingText(), "C=/;D=/before") << value;
  }
}

// A board on C: with a second drive D:, both in a temporary directory.
class DrivesTest : public ::testing::Test {
 protected:
  // Names are in mixed case so that a lookup has to find the host's spelling. Two/README and
  // Two/readme need a file system that tells case apart; elsewhere the second write would replace
  // the first.
  DrivesTest() {
    c.WriteFile("BBS/Gen/BLT.LST", "x");
    c.WriteFile("BBS/SRCONFIG", "x");
    c.WriteFile("Two/README", "upper");
    c.WriteFile("Two/readme", "lower");
    d.WriteFile("Sub/FILE", "x");
    drives.Map('C', c.Path().string());
    drives.Map('d', d.Path().string());
  }
  // Joins text without looking at the disk, so it can also spell the expected path of a file that
  // does not exist.
  std::string OnC(const std::string& relative) const { return (c.Path() / relative).string(); }
  std::string OnD(const std::string& relative) const { return (d.Path() / relative).string(); }

  TempDir c;
  TempDir d;
  Drives drives;
};

TEST_F(DrivesTest, ResolvesEachComponentIgnoringCase) {
  struct Case {
    std::string dos;
    std::string host;  // relative to C:'s root
  };
  const Case cases[] = {
      {"C:\\BBS\\GEN\\BLT.LST", "BBS/Gen/BLT.LST"},
      {"c:\\bbs\\gen\\blt.lst", "BBS/Gen/BLT.LST"},
      {"C:/bbs/GEN\\Blt.Lst", "BBS/Gen/BLT.LST"},
      {"C:\\BBS\\GEN\\..\\gen\\.\\blt.lst", "BBS/Gen/BLT.LST"},
      {"C:\\\\BBS\\\\SRCONFIG", "BBS/SRCONFIG"},
      {"C:\\BBS\\srconfig.", "BBS/SRCONFIG"},  // "NAME." is NAME
      // Missing components keep the spelling the program gives.
      {"C:\\bbs\\gen\\New.Lst", "BBS/Gen/New.Lst"},
      {"C:\\bbs\\Missing\\Sub\\x.Y", "BBS/Missing/Sub/x.Y"},
      // Two spellings on the host: the exact one wins, otherwise the first
      // in byte order.
      {"C:\\Two\\README", "Two/README"},
      {"C:\\Two\\readme", "Two/readme"},
      {"C:\\two\\ReadMe", "Two/README"},
      {"C:\\", ""},
  };
  // The same answers with the directories of a job remembered, asked twice.
  for (const bool remember : {false, true}) {
    // The optional starts a job just for the second pass and ends it with that pass, so the first
    // pass shows the plain answers.
    std::optional<RememberedDirectories> job;
    if (remember) job.emplace(drives);
    // The second round can be answered from what the first one stored, which is where a wrongly
    // stored spelling would show.
    for (int round = 0; round < (remember ? 2 : 1); ++round) {
      for (const Case& k : cases) {
        // Starts as a fault, so that the check for kNone below proves that success resets it.
        PathFault fault = PathFault::kInvalidName;
        const std::optional<std::string> host = drives.ToHost(k.dos, &fault);
        ASSERT_TRUE(host) << k.dos;
        // The root is compared without OnC, because joining an empty path would add a trailing
        // slash.
        EXPECT_EQ(*host, k.host.empty() ? c.Path().string() : OnC(k.host)) << k.dos << " remembered " << remember;
        EXPECT_EQ(fault, PathFault::kNone) << k.dos;
      }
    }
  }
}

// A job remembers only the directories it found, and forgets them when it
// ends or when told to (a rename).
TEST_F(DrivesTest, AJobRemembersTheDirectoriesItFound) {
  {
    const RememberedDirectories job(drives);
    EXPECT_EQ(drives.ToHost("C:\\NEW\\FILE"), OnC("NEW/FILE"));
    // The host name is in lower case, unlike the one asked for: had the earlier answer been
    // stored, the next lookup would still say NEW.
    fs::create_directory(c.Path() / "new");
    EXPECT_EQ(drives.ToHost("C:\\NEW\\FILE"), OnC("new/FILE")) << "a missing directory is never remembered";
    EXPECT_EQ(drives.ToHost("C:\\BBS\\GEN\\BLT.LST"), OnC("BBS/Gen/BLT.LST"));
    // These renames go round Drives, so the stored answer then names BBS/Gen, which is no longer
    // on the disk.
    fs::rename(c.Path() / "BBS" / "Gen", c.Path() / "BBS" / "GEN2");
    fs::rename(c.Path() / "BBS" / "GEN2", c.Path() / "BBS" / "gen");
    EXPECT_EQ(drives.ToHost("C:\\BBS\\GEN\\BLT.LST"), OnC("BBS/Gen/BLT.LST")) << "remembered within the job";
    {
      // Ends at once with its block; that end must not drop what the outer job has stored.
      const RememberedDirectories nested(drives);
    }
    EXPECT_EQ(drives.ToHost("C:\\BBS\\GEN\\BLT.LST"), OnC("BBS/Gen/BLT.LST")) << "the outer job still runs";
    drives.ForgetDirectories();
    EXPECT_EQ(drives.ToHost("C:\\BBS\\GEN\\BLT.LST"), OnC("BBS/gen/BLT.LST"));
    // The job last stored the spelling "gen". With the disk back at "Gen", the check after the
    // block tells a forgotten entry from a leftover one.
    fs::rename(c.Path() / "BBS" / "gen", c.Path() / "BBS" / "Gen");
  }
  EXPECT_EQ(drives.ToHost("C:\\BBS\\GEN\\BLT.LST"), OnC("BBS/Gen/BLT.LST")) << "forgotten when the job ends";
}

// Within a job a missing file is looked for in the directory's names as
// read once; a name this program makes, or one that has gone, is seen.
TEST_F(DrivesTest, AJobReadsADirectoryOnceForMissingFiles) {
  const RememberedDirectories job(drives);
  EXPECT_EQ(drives.ToHost("C:\\BBS\\USERS"), OnC("BBS/USERS"));
  c.WriteFile("BBS/users", "x");
  // Takes no name: it only signals that something was made. Code that creates files during a job
  // has to call it, or the names read earlier may still be used to answer.
  NoteNameMade();
  EXPECT_EQ(drives.ToHost("C:\\BBS\\USERS"), OnC("BBS/users")) << "a name made by the program is seen";
  // No call to NoteNameMade follows this change: the known spelling "users" is gone from the disk,
  // and that alone must lead to a new search.
  fs::remove(c.Path() / "BBS" / "users");
  c.WriteFile("BBS/Users", "x");
  EXPECT_EQ(drives.ToHost("C:\\BBS\\USERS"), OnC("BBS/Users")) << "a name that has gone is looked for afresh";
  fs::remove(c.Path() / "BBS" / "Users");
  EXPECT_EQ(drives.ToHost("C:\\BBS\\USERS"), OnC("BBS/USERS"));
}

TEST_F(DrivesTest, RefusesNamesWithoutAHostPath) {
  struct Case {
    std::string dos;
    PathFault fault;
  };
  // Climbing above a drive's root is refused, not stopped at the root; ".." alone fails too, since
  // the current directory is still the root. The length 8 in the last row keeps the NUL and the X;
  // without it the string would end as the valid name C:\BBS.
  const Case cases[] = {
      {"Q:\\FILE", PathFault::kUnmappedDrive},
      {"q:FILE", PathFault::kUnmappedDrive},
      {"C:\\..\\etc\\passwd", PathFault::kInvalidName},
      {"C:\\BBS\\..\\..", PathFault::kInvalidName},
      {"..", PathFault::kInvalidName},
      {"1:\\FILE", PathFault::kInvalidName},
      {"C:\\BBS\\A:B", PathFault::kInvalidName},
      {"C:\\BBS\\...", PathFault::kInvalidName},
      {std::string("C:\\BBS\0X", 8), PathFault::kInvalidName},
  };
  for (const Case& k : cases) {
    // Preset to kNone so that each refusal has to write its own fault.
    PathFault fault = PathFault::kNone;
    EXPECT_FALSE(drives.ToHost(k.dos, &fault)) << k.dos;
    EXPECT_EQ(fault, k.fault) << k.dos;
    // FullDosPath has no fault to hand back; an empty string is its refusal.
    EXPECT_EQ(drives.FullDosPath(k.dos), "") << k.dos;
  }
}

TEST_F(DrivesTest, RelativeNamesUseThePerDriveCurrentDirectories) {
  ASSERT_TRUE(drives.ChangeDir("c:\\bbs"));
  ASSERT_TRUE(drives.ChangeDir("D:\\SUB"));
  // DOS CHDIR with a drive leaves the current drive alone.
  EXPECT_EQ(drives.CurrentDrive(), 'C');
  // The directories are remembered in their host spelling.
  EXPECT_EQ(drives.CurrentDir(), "\\BBS");
  EXPECT_EQ(drives.CurrentDir('d'), "\\Sub");

  struct Case {
    std::string dos;
    std::string host;
  };
  // A drive without a backslash means that drive's current directory, not its root: "C:" is BBS,
  // and "D:FILE" is found in Sub although C: is current.
  const Case cases[] = {
      {"GEN\\BLT.LST", OnC("BBS/Gen/BLT.LST")},
      {"..\\Two\\README", OnC("Two/README")},
      {"\\Two\\README", OnC("Two/README")},
      {"D:FILE", OnD("Sub/FILE")},
      {"d:\\sub\\file", OnD("Sub/FILE")},
      {"C:", OnC("BBS")},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(drives.ToHost(k.dos).value_or("-"), k.host) << k.dos;
  }
  // The part the caller gives keeps its spelling, GEN and not the host's Gen, while the part from
  // the current directory has the host's.
  EXPECT_EQ(drives.FullDosPath("GEN\\BLT.LST"), "C:\\BBS\\GEN\\BLT.LST");
  EXPECT_EQ(drives.FullDosPath("..\\Two\\README"), "C:\\Two\\README");
  EXPECT_EQ(drives.FullDosPath("D:FILE"), "D:\\Sub\\FILE");
  EXPECT_EQ(drives.FullDosPath("C:.."), "C:\\");

  ASSERT_TRUE(drives.ChangeDrive('d'));
  EXPECT_EQ(drives.CurrentDrive(), 'D');
  EXPECT_EQ(drives.ToHost("FILE").value_or("-"), OnD("Sub/FILE"));
  // Changing the drive leaves the directory of the drive left behind in place.
  EXPECT_EQ(drives.CurrentDir('C'), "\\BBS");
}

TEST_F(DrivesTest, ChangeDirNeedsAnExistingDirectory) {
  PathFault fault = PathFault::kNone;
  EXPECT_FALSE(drives.ChangeDir("C:\\NOWHERE"));
  EXPECT_FALSE(drives.ChangeDir("C:\\BBS\\SRCONFIG"));  // a file
  EXPECT_FALSE(drives.ChangeDir("Q:\\", &fault));
  EXPECT_EQ(fault, PathFault::kUnmappedDrive);
  EXPECT_FALSE(drives.ChangeDrive('Q'));
  // An empty string marks an unmapped drive; a mapped drive at its root gives a backslash. The
  // checks after this show that the failed changes moved nothing.
  EXPECT_EQ(drives.CurrentDir('Q'), "");
  EXPECT_EQ(drives.CurrentDir(), "\\");
  EXPECT_EQ(drives.CurrentDrive(), 'C');
}

TEST_F(DrivesTest, StartInPicksTheClosestMappedDrive) {
  fs::create_directories(c.Path() / "BBS/Node1");
  Drives nested;
  nested.Map('C', c.Path().string());
  // E: lies inside C:, so BBS/Node1 is both C:\BBS\Node1 and E:\Node1; the deeper mapping has to
  // win.
  nested.Map('E', (c.Path() / "BBS").string());

  EXPECT_TRUE(nested.StartIn((c.Path() / "BBS/Node1").string()));
  EXPECT_EQ(nested.CurrentDrive(), 'E');
  EXPECT_EQ(nested.CurrentDir(), "\\Node1");

  EXPECT_TRUE(nested.StartIn((c.Path() / "Two").string()));
  EXPECT_EQ(nested.CurrentDrive(), 'C');
  EXPECT_EQ(nested.CurrentDir(), "\\Two");

  EXPECT_TRUE(nested.StartIn(c.Path().string()));
  EXPECT_EQ(nested.CurrentDir(), "\\");

  // A directory outside every mapped drive, and one that only shares a
  // prefix of the name.
  EXPECT_FALSE(nested.StartIn(d.Path().string()));
  // Appending "x" gives a sibling whose text begins with C:'s directory, so a plain prefix
  // comparison would wrongly accept it.
  EXPECT_FALSE(nested.StartIn(c.Path().string() + "x"));
  EXPECT_EQ(nested.CurrentDrive(), 'C');

  // Without a mapping for C:, the host root contains everything.
  Drives plain;
  EXPECT_TRUE(plain.StartIn(d.Path().string()));
  EXPECT_EQ(plain.CurrentDrive(), 'C');
  // An empty name stands for the current directory, which gives the full DOS path of where StartIn
  // put it.
  EXPECT_EQ(plain.FullDosPath(""), *plain.ToDos(d.Path().string()));
}

TEST_F(DrivesTest, StartInFollowsASymbolicLinkInTheMapping) {
  const fs::path link = d.Path() / "board";
  fs::create_directory_symlink(c.Path() / "BBS", link);
  Drives linked;
  std::string error;
  // C: is set to a directory that was not made. Left at its default "/", it would contain every
  // path, and StartIn could succeed without following the link.
  ASSERT_TRUE(linked.Configure("B=" + link.string() + ";C=" + d.Path().string() + "/x", &error));
  // The canonical path has no links in it and so does not begin with the text of B:'s mapping; the
  // two match only once the link is resolved.
  EXPECT_TRUE(linked.StartIn(fs::canonical(c.Path() / "BBS/Gen").string()));
  EXPECT_EQ(linked.CurrentDrive(), 'B');
  EXPECT_EQ(linked.CurrentDir(), "\\Gen");
}

TEST_F(DrivesTest, ToDosNamesHostPathsOnTheirDrive) {
  // Host spelling is kept, with no change to capitals. Further down, a drive's root comes out with
  // its backslash, and a path on no drive, or a relative one, has no DOS name.
  EXPECT_EQ(drives.ToDos(OnC("BBS/Gen/BLT.LST")).value_or("-"), "C:\\BBS\\Gen\\BLT.LST");
  EXPECT_EQ(drives.ToDos(OnD("Sub")).value_or("-"), "D:\\Sub");
  EXPECT_EQ(drives.ToDos(d.Path().string()).value_or("-"), "D:\\");
  EXPECT_FALSE(drives.ToDos("/elsewhere/file"));
  EXPECT_FALSE(drives.ToDos("relative/file"));
}

TEST(SpellingTest, Cp437NamesAreUtf8OnTheHost) {
  struct Case {
    std::string dos, host;
  };
  const Case cases[] = {
      {"BLT.LST", "BLT.LST"},
      {"CAF\x82", "CAF\xc3\xa9"},           // é
      {"\x8e\x99.TXT", "\xc3\x84\xc3\x96.TXT"},  // ÄÖ
      {"\xe1", "\xc3\x9f"},                 // ß
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostSpelling(c.dos), c.host) << c.dos;
    EXPECT_EQ(DosSpelling(c.host), c.dos) << c.dos;
  }
  // What CP437 cannot spell keeps its bytes.
  for (const std::string host : {"\xe6\x97\xa5", "a\xff" "b", "\xe2\x98\xba"}) {
    // The last name is ☺, which has the glyph code 0x01, yet it keeps its UTF-8 bytes too instead
    // of becoming a control character.
    EXPECT_EQ(DosSpelling(host), host);
  }
}

TEST_F(DrivesTest, FindsAndCreatesNamesBeyondAscii) {
  c.WriteFile("BBS/Caf\xc3\xa9", "x");
  c.WriteFile("BBS/\xe6\x97\xa5", "x");
  EXPECT_EQ(drives.ToHost("C:\\bbs\\CAF\x82").value_or("-"), OnC("BBS/Caf\xc3\xa9"));
  // A name not found on the disk is still converted: 0x81 becomes C3 BC, so a file created under
  // it has a UTF-8 name.
  EXPECT_EQ(drives.ToHost("C:\\bbs\\NEU\x81").value_or("-"), OnC("BBS/NEU\xc3\xbc"));
  const std::string raw = drives.ToDos(OnC("BBS/\xe6\x97\xa5")).value_or("-");
  EXPECT_EQ(drives.ToHost(raw).value_or("-"), OnC("BBS/\xe6\x97\xa5"));
}

TEST_F(DrivesTest, WorkingDirectoryFollowsTheCurrentDrive) {
  // The working directory belongs to the whole process, so it is saved here and put back at the
  // end; otherwise later tests would start in D:'s Sub.
  const fs::path before = fs::current_path();
  ASSERT_TRUE(drives.ChangeDir("D:\\sub"));
  ASSERT_TRUE(drives.ChangeDrive('D'));
  drives.SyncHostWorkingDirectory();
  // The system reports its working directory with links resolved, so the expected path is made
  // canonical in case the temporary directory lies behind one.
  EXPECT_EQ(fs::current_path(), fs::canonical(d.Path() / "Sub"));
  fs::current_path(before);
}

}  // namespace
}  // namespace lumora
