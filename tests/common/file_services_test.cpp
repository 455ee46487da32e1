/*
 * Runs the Dos services for files, directories and drives against real host files below a
 * temporary directory that serves as C:. The fixture lays out a few files under mixed-case host
 * names; tests pass DOS names in other spellings and then look at the host side to see what really
 * happened. Failures come back through an error state kept in the Dos object, which many calls
 * clear on entry, so a test reads it before its next such call. A full disk is imitated in a
 * forked child with a file size limit, whose exit code brings the result back.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/dos_errors.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class FileServicesTest : public lumora::testing::BoardTest {
 protected:
  // The working directory is saved before a test can move it. The destructor's body runs before
  // the base class is destroyed, so the process has left the temporary directory by then.
  FileServicesTest() : workingDir_(fs::current_path()) {
    // Sixty bytes make exactly two records of 30, which the ReadRecords test counts on.
    root.WriteFile("BBS/Gen/BLT.LST", std::string(60, 'b'));
    root.WriteFile("BBS/Gen/BLT2.LST", "22");
    root.WriteFile("BBS/PCBNDX.A", "a");
    root.WriteFile("BBS/SRCONFIG", "config");
  }
  // ChangeDir moves the process's working directory; give it back.
  ~FileServicesTest() override { fs::current_path(workingDir_); }

  std::string Host(const std::string& relative) const { return (root.Path() / relative).string(); }

  // Runs body in a child process whose files may not grow beyond limit
  // bytes; the child's exit code is body's result.
  static int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    // The child has its own copy of the fixture's memory but shares the files on disk. The limit
    // therefore never touches the test process, and the parent can inspect afterwards what the
    // child left behind. Changes to dos or to captured variables are lost with the child.
    const pid_t pid = fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
      const rlimit small{limit, limit};
      setrlimit(RLIMIT_FSIZE, &small);
      // _exit ends the child without running destructors or exit handlers, so the fixture is torn
      // down once, by the parent. Only the low 8 bits of the result survive, so body has to return
      // a value from 0 to 255.
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  fs::path workingDir_;
};

TEST_F(FileServicesTest, FileSizeOfPresentAndMissingFiles) {
  struct Case {
    std::string name;
    // The size is -1 whenever there is none to report; the error number then tells a missing file
    // from a missing directory or an unknown drive.
    std::int32_t size;
    int error;
  };
  const Case cases[] = {
      {"C:\\BBS\\GEN\\BLT.LST", 60, 0},
      {"c:\\bbs\\srconfig", 6, 0},
      {"C:\\BBS\\GEN\\*.LST", 60, 0},   // the first match in name order
      {"C:\\BBS\\GEN\\BLT?.LST", 60, 0},
      {"C:\\BBS\\MISSING", -1, dos_error::kFileNotFound},
      {"C:\\BBS\\GEN", -1, dos_error::kFileNotFound},  // a directory is no file
      {"C:\\NODIR\\FILE", -1, dos_error::kPathNotFound},
      {"C:\\BBS\\*.XYZ", -1, dos_error::kFileNotFound},
      {"Q:\\FILE", -1, dos_error::kInvalidDrive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos.FileSize(c.name), c.size) << c.name;
    EXPECT_EQ(dos.ErrorNumber(), c.error) << c.name;
  }
}

TEST_F(FileServicesTest, FileExistsAnswersWithoutErrorForAMissingFile) {
  struct Case {
    std::string name;
    // The answer is -1 for yes and 0 for no. A missing name in an existing directory is a plain no
    // without an error, while a missing directory, an unknown drive or an empty name also sets the
    // error state.
    int result;
    bool error;
  };
  const Case cases[] = {
      {"C:\\BBS\\SRCONFIG", -1, false},
      {"c:/bbs/gen/blt2.lst", -1, false},
      {"C:\\BBS\\GEN\\*.*", -1, false},
      {"C:\\BBS\\GEN\\B*.L?T", -1, false},
      {"C:\\BBS\\PCBNDX.?", -1, false},
      {"C:\\BBS\\*", -1, false},          // SRCONFIG has no extension
      {"C:\\BBS\\GEN\\*", 0, false},      // but every list file has one
      {"C:\\BBS\\NOFILE", 0, false},
      {"C:\\BBS\\GEN", 0, false},
      {"C:\\BBS\\*.BAK", 0, false},
      {"C:\\NODIR\\FILE", 0, true},
      {"C:\\NODIR\\*.*", 0, true},
      {"C:\\B*\\SRCONFIG", 0, true},      // wildcards only in the last part
      {"Q:\\FILE", 0, true},
      {"", 0, true},
  };
  for (const Case& c : cases) {
    dos.SetError(99);  // cleared on entry
    EXPECT_EQ(dos.FileExists(c.name), c.result) << c.name;
    EXPECT_EQ(dos.DosError(), c.error) << c.name;
  }
}

TEST(DosNameMatchesTest, FollowsTheDosRules) {
  struct Case {
    std::string pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "SRCONFIG", true},   {"*.*", "BLT.LST", true},      {"*", "SRCONFIG", true},
      {"*", "BLT.LST", false},     {"*.LST", "blt.lst", true},    {"B??.LST", "BLT.LST", true},
      {"B??.LST", "BL.LST", true}, {"B?.LST", "BLT.LST", false},  {"PCBNDX.?", "PCBNDX.A", true},
      {"PCBNDX.?", "PCBNDX.AB", false}, {"*X.TXT", "BOX.TXT", true}, {"*X.TXT", "BOY.TXT", false},
      {"a.tar.*", "A.TAR.GZ", true}, {"?", "", true},             {"ABC", "ABD", false},
      // Many stars against a long host name: answered without trying every
      // way of splitting the name.
      {"*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},
      {"*a*a*a*a*a*a*a*a*a", std::string(200, 'A'), true},
      {"*?*?*?*?*?*?*?*?b.*", std::string(200, 'a') + ".x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST_F(FileServicesTest, ReadRecordsFillsWhatItCouldAndReportsAShortFile) {
  // The filler 0xEE occurs nowhere in the file, so any byte the read did not reach can be
  // recognised.
  std::vector<std::uint8_t> area(100, 0xEE);
  dos.ReadRecords("C:\\BBS\\GEN\\BLT.LST", area, 30, 2);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(area[59], 'b');
  EXPECT_EQ(area[60], 0xEE);

  area.assign(100, 0xEE);
  // Three records of 30 ask for 90 bytes and the file has 60. Those 60 are still delivered, up to
  // area[59], and the shortage is reported as an error.
  dos.ReadRecords("C:\\BBS\\GEN\\BLT.LST", area, 30, 3);
  EXPECT_TRUE(dos.DosError());
  EXPECT_EQ(area[59], 'b');
  EXPECT_EQ(area[60], 0xEE);

  // A length or count of zero or less is an error, even though the file itself could be opened.
  for (auto [length, count] : {std::pair{0, 1}, std::pair{30, 0}, std::pair{-1, 1}}) {
    dos.ReadRecords("C:\\BBS\\GEN\\BLT.LST", area, length, count);
    EXPECT_TRUE(dos.DosError()) << length << " x " << count;
  }
  dos.ReadRecords("C:\\BBS\\GEN\\MISSING.LST", area, 30, 1);
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kFileNotFound);
  // A request larger than the caller's area never writes past it.
  dos.ReadRecords("C:\\BBS\\GEN\\BLT.LST", std::span(area).first(10), 30, 1);
  EXPECT_TRUE(dos.DosError());
}

TEST_F(FileServicesTest, WriteRecordsWritesLengthTimesCountBytes) {
  std::vector<std::uint8_t> area(96, 'x');
  dos.WriteRecords("c:\\bbs\\gen\\Dir.Lst", area, 32, 3);
  EXPECT_FALSE(dos.DosError());
  // The directories are found, the new file gets the spelling given.
  EXPECT_EQ(root.ReadFile("BBS/Gen/Dir.Lst"), std::string(96, 'x'));

  // The 96 bytes shrink to 32, so writing replaces the whole file and does not just overwrite its
  // beginning. The existing file is found under another spelling and keeps its own.
  dos.WriteRecords("C:\\BBS\\GEN\\DIR.LST", area, 32, 1);
  EXPECT_EQ(root.ReadFile("BBS/Gen/Dir.Lst"), std::string(32, 'x'));

  // Count 0 truncates (or creates) the file and fails.
  dos.WriteRecords("C:\\BBS\\GEN\\DIR.LST", area, 32, 0);
  EXPECT_TRUE(dos.DosError());
  EXPECT_EQ(root.ReadFile("BBS/Gen/Dir.Lst"), "");
  // A record length of zero acts like a count of zero: the call fails, yet the empty file has been
  // made.
  dos.WriteRecords("C:\\BBS\\GEN\\EMPTY.LST", area, 0, 3);
  EXPECT_TRUE(dos.DosError());
  EXPECT_TRUE(root.Exists("BBS/Gen/EMPTY.LST"));

  dos.WriteRecords("C:\\NODIR\\X.LST", area, 32, 1);
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kPathNotFound);
}

TEST_F(FileServicesTest, WriteRecordsReportsADiskThatFillsUp) {
  // The record of 400 bytes cannot fit under the limit of 100. The error number has to leave the
  // child as its exit code, because the parent's dos never sees the failed write.
  const int result = WithFileSizeLimit(100, [this] {
    std::vector<std::uint8_t> area(400, 'u');
    dos.WriteRecords("C:\\BBS\\USERS", area, 400, 1);
    return dos.ErrorNumber();
  });
  EXPECT_EQ(result, dos_error::kDiskFull);
}

TEST_F(FileServicesTest, KillAndRename) {
  dos.KillFile("C:\\BBS\\GEN\\blt2.lst");
  EXPECT_FALSE(dos.DosError());
  EXPECT_FALSE(root.Exists("BBS/Gen/BLT2.LST"));
  dos.KillFile("C:\\BBS\\GEN\\BLT2.LST");
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kFileNotFound);
  // KillFile removes files only: a directory gives an error and stays.
  dos.KillFile("C:\\BBS\\GEN");
  EXPECT_TRUE(dos.DosError());
  EXPECT_TRUE(root.Exists("BBS/Gen"));

  // A rename may move a file into another directory of the same drive, and the new name keeps the
  // lower case given here.
  dos.RenameFile("C:\\BBS\\SRCONFIG", "C:\\BBS\\GEN\\srconfig.old");
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(root.ReadFile("BBS/Gen/srconfig.old"), "config");

  // An existing target is never replaced.
  dos.RenameFile("C:\\BBS\\GEN\\SRCONFIG.OLD", "C:\\BBS\\GEN\\BLT.LST");
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kAccessDenied);
  EXPECT_EQ(root.ReadFile("BBS/Gen/BLT.LST"), std::string(60, 'b'));
  EXPECT_TRUE(root.Exists("BBS/Gen/srconfig.old"));

  dos.RenameFile("C:\\BBS\\MISSING", "C:\\BBS\\OTHER");
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kFileNotFound);
  dos.RenameFile("C:\\BBS\\GEN\\BLT.LST", "C:\\NODIR\\BLT.LST");
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kPathNotFound);

  lumora::testing::TempDir other;
  // D: gets a directory of its own. A rename from one drive to another is refused rather than
  // turned into a copy, and the source stays where it was.
  drives.Map('D', other.Path().string());
  dos.RenameFile("C:\\BBS\\GEN\\BLT.LST", "D:\\BLT.LST");
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kNotSameDevice);
  EXPECT_TRUE(root.Exists("BBS/Gen/BLT.LST"));
}

TEST_F(FileServicesTest, NameLengthLimits) {
  // "C:\" and a file name: 3 + n characters.
  auto name = [](std::size_t length) { return "C:\\" + std::string(length - 3, 'N'); };
  std::vector<std::uint8_t> area(4, 'z');
  std::string buffer(100, ' ');

  dos.WriteRecords(name(78), area, 4, 1);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(dos.FileSize(name(78)), 4);
  dos.WriteRecords(name(79), area, 4, 1);
  EXPECT_TRUE(dos.DosError());
  // 76 letters are what name(79) would have created: the name is refused, not cut to fit.
  EXPECT_FALSE(root.Exists(std::string(76, 'N')));
  EXPECT_EQ(dos.FileExists(name(79)), 0);
  EXPECT_TRUE(dos.DosError());

  dos.WriteRecords(name(64), area, 4, 1);
  // The copy has tighter limits: 64 characters pass for either name. A source that is too long
  // stops at stage 1, a target that is too long at stage 2. Stage 2 is also the result of a
  // successful copy, so DosError has to be read to tell them apart.
  EXPECT_EQ(dos.CopyFile(name(64), name(63), buffer), 2);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(dos.CopyFile(name(65), name(63), buffer), 1);
  EXPECT_TRUE(dos.DosError());
  EXPECT_EQ(dos.CopyFile(name(64), name(65), buffer), 2);
  EXPECT_TRUE(dos.DosError());
  EXPECT_FALSE(root.Exists(std::string(62, 'N')));

  // RenameFile: the old name may be 78, the new one only 64 characters.
  dos.RenameFile(name(78), name(65));
  EXPECT_TRUE(dos.DosError());
  // This relies on the refused rename above having left name(78) in place. The target is name(62)
  // because the copies already made name(63) and name(64), and an existing target would be
  // refused.
  dos.RenameFile(name(78), name(62));
  EXPECT_FALSE(dos.DosError());

  dos.KillFile("");
  EXPECT_TRUE(dos.DosError());
}

TEST_F(FileServicesTest, CopyFileKeepsDateAndTime) {
  const std::string source = Host("BBS/SRCONFIG");
  // The first entry is the access time and the second the modification time. The half second in
  // the latter shows that the copy keeps fractions of a second too.
  const struct timespec old[2] = {{1000000000, 0}, {1234567890, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
  // The old target has 24 bytes against the source's 6, so a copy that did not truncate it would
  // leave a visible tail.
  root.WriteFile("BBS/SRCONFIG.BAK", "an older and longer text");

  dos.StuffKeys("abc");
  std::string buffer(65, ' ');
  EXPECT_EQ(dos.CopyFile("C:\\BBS\\srconfig", "C:\\BBS\\srconfig.bak", buffer), 2);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG.BAK"), "config");
  struct stat st {};
  ASSERT_EQ(stat(Host("BBS/SRCONFIG.BAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  // The type-ahead was discarded.
  EXPECT_EQ(dos.ReadKeyNoWait(), 0);
}

TEST_F(FileServicesTest, CopyFileStages) {
  // A buffer of 64 bytes is one too small: the copy stops at stage 0, before the target is
  // created. The 65 used below are enough.
  std::string small(64, ' ');
  EXPECT_EQ(dos.CopyFile("C:\\BBS\\SRCONFIG", "C:\\BBS\\COPY", small), 0);
  EXPECT_TRUE(dos.DosError());
  EXPECT_FALSE(root.Exists("BBS/COPY"));

  std::string buffer(65, ' ');
  EXPECT_EQ(dos.CopyFile("C:\\BBS\\MISSING", "C:\\BBS\\COPY", buffer), 1);
  EXPECT_TRUE(dos.DosError());
  EXPECT_EQ(dos.CopyFile("C:\\BBS\\SRCONFIG", "C:\\NODIR\\COPY", buffer), 2);
  EXPECT_TRUE(dos.DosError());

  // A file copied onto itself would be truncated first: refused.
  EXPECT_EQ(dos.CopyFile("C:\\BBS\\SRCONFIG", "c:\\bbs\\SrConfig", buffer), 2);
  EXPECT_TRUE(dos.DosError());
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), "config");

  // A file longer than the buffer goes in several pieces.
  root.WriteFile("BBS/BIG", std::string(1000, 'g'));
  // With 65 bytes at a time, 1000 bytes need at least 16 pieces, so the copying loop and its
  // shorter last piece are both exercised.
  EXPECT_EQ(dos.CopyFile("C:\\BBS\\BIG", "C:\\BBS\\BIG.CPY", buffer), 2);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(root.ReadFile("BBS/BIG.CPY"), std::string(1000, 'g'));
}

TEST_F(FileServicesTest, CopyFileDeletesATargetThatCouldNotBeWrittenCompletely) {
  root.WriteFile("BBS/BIG", std::string(5000, 'g'));
  const int result = WithFileSizeLimit(1000, [this] {
    std::string buffer(300, ' ');
    const int stage = dos.CopyFile("C:\\BBS\\BIG", "C:\\BBS\\BIG.CPY", buffer);
    // Stage and error state both belong to the child, so they are folded into one exit code, 0
    // meaning that both were as expected. The parent then checks on disk that the partial target
    // is gone.
    return stage == 2 && dos.DosError() ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(root.Exists("BBS/BIG.CPY"));
}

TEST_F(FileServicesTest, SetFileSizeCutsAndExtends) {
  // The size is passed as a variable because SetFileSize also writes to it: on return it holds the
  // length reached.
  std::int32_t size = 100;
  dos.SetFileSize("C:\\BBS\\SRCONFIG", size);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(size, 100);
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), "config" + std::string(94, '\0'));

  size = 3;
  dos.SetFileSize("c:\\bbs\\srconfig", size);
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), "con");

  size = 10;
  dos.SetFileSize("C:\\BBS\\MISSING", size);
  EXPECT_TRUE(dos.DosError());
  EXPECT_FALSE(root.Exists("BBS/MISSING"));
}

TEST_F(FileServicesTest, SetFileSizeReportsTheLengthReached) {
  const int result = WithFileSizeLimit(1000, [this] {
    std::int32_t size = 5000;
    dos.SetFileSize("C:\\BBS\\SRCONFIG", size);
    // Growing from 6 to 5000 bytes fails at the limit of 1000. The length reported is the old 6,
    // not the 1000 that would have fitted.
    return size == 6 && dos.DosError() ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(FileServicesTest, CurrentDriveAndDirectories) {
  lumora::testing::TempDir other;
  fs::create_directories(other.Path() / "Node1");
  drives.Map('D', other.Path().string());

  EXPECT_EQ(dos.CurrentDrive(), 'C');
  // An empty drive text means the current drive. The answer starts with a backslash, carries no
  // drive letter and uses the host's spelling of the names.
  EXPECT_EQ(dos.CurrentDir(""), "\\");
  dos.ChangeDir("c:\\bbs\\gen");
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(dos.CurrentDir(""), "\\BBS\\Gen");
  // canonical resolves symbolic links in the temporary path, since the process's working directory
  // is reported in resolved form.
  EXPECT_EQ(fs::current_path(), fs::canonical(root.Path() / "BBS/Gen"));

  // Every drive has its own current directory. Changing that of D: leaves C: the current drive;
  // only ChangeDrive below moves the process into the directory remembered for D:.
  dos.ChangeDir("D:\\NODE1");
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(dos.CurrentDir("d"), "\\Node1");
  dos.ChangeDrive("d:");
  EXPECT_FALSE(dos.DosError());
  EXPECT_EQ(dos.CurrentDrive(), 'D');
  EXPECT_EQ(fs::current_path(), fs::canonical(other.Path() / "Node1"));
  EXPECT_EQ(dos.CurrentDir("C"), "\\BBS\\Gen");

  for (const char* bad : {"C:\\BBS\\NOWHERE", "C:\\BBS\\SRCONFIG", "C:", "Q:\\", ""}) {
    dos.ChangeDir(bad);
    EXPECT_TRUE(dos.DosError()) << bad;
  }
  // None of the refused changes may disturb the directory remembered for C:.
  EXPECT_EQ(dos.CurrentDir("C"), "\\BBS\\Gen");
  for (const char* bad : {"Q", "", "1"}) {
    dos.ChangeDrive(bad);
    EXPECT_TRUE(dos.DosError()) << bad;
    EXPECT_EQ(dos.CurrentDrive(), 'D');
  }
  EXPECT_EQ(dos.CurrentDir("Q"), "");
  EXPECT_TRUE(dos.DosError());
  EXPECT_EQ(dos.CurrentDir("d"), "\\Node1");
  EXPECT_FALSE(dos.DosError());
}

TEST_F(FileServicesTest, MakeDirAndDirExists) {
  struct Case {
    std::string path;
    int result;
  };
  // The order matters: the first row makes the directory that the second one then finds under
  // another spelling.
  const Case cases[] = {
      {"C:\\bbs\\Upload", 0},
      {"C:\\BBS\\UPLOAD", dos_error::kAccessDenied},  // exists now
      {"C:\\BBS\\NEW\\DEEPER", dos_error::kPathNotFound},
      {"C:\\BBS\\SRCONFIG\\SUB", dos_error::kPathNotFound},
      {"Q:\\DIR", dos_error::kInvalidDrive},
      {"C:", dos_error::kPathNotFound},
      {"C:\\", dos_error::kAccessDenied},
      {"", dos_error::kPathNotFound},
  };
  for (const Case& c : cases) {
    dos.SetError(42);  // MakeDir leaves the error state alone
    // MakeDir hands back the error number itself, 0 for success, instead of storing it.
    EXPECT_EQ(dos.MakeDir(c.path), c.result) << c.path;
    EXPECT_EQ(dos.ErrorNumber(), 42) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(root.Path() / "BBS/Upload"));

  // Only the first 79 characters count.
  const std::string longName = "C:\\BBS\\" + std::string(72, 'L');
  EXPECT_EQ(dos.MakeDir(longName + "IGNORED"), 0);
  EXPECT_TRUE(fs::is_directory(root.Path() / "BBS" / std::string(72, 'L')));
  EXPECT_EQ(dos.DirExists(longName + "IGNORED"), -1);

  // The 42 set in the loop is still standing. It is cleared so that the check at the end shows
  // that DirExists sets no error, not even for an unknown drive.
  dos.ClearError();
  for (const char* dir : {"C:\\BBS\\UPLOAD", "c:\\bbs\\gen", "C:\\", "C:\\BBS\\"}) {
    EXPECT_EQ(dos.DirExists(dir), -1) << dir;
  }
  for (const char* dir : {"C:\\BBS\\SRCONFIG", "C:\\NOWHERE", "Q:\\", "C:", ""}) {
    EXPECT_EQ(dos.DirExists(dir), 0) << dir;
  }
  EXPECT_FALSE(dos.DosError());
}

// NameExists answers for whatever has the name, where FileExists answers
// only for files.
TEST_F(FileServicesTest, NameExistsForFilesDirectoriesAndLinksToNowhere) {
  // The link's target does not exist, so a test that followed links would call the name free.
  fs::create_symlink(root.Path() / "BBS" / "GONE", root.Path() / "BBS" / "DANGLING");
  for (const char* name : {"C:\\BBS\\srconfig", "C:\\BBS\\GEN", "C:\\BBS", "C:\\BBS\\DANGLING"}) {
    EXPECT_EQ(dos.NameExists(name), -1) << name;
  }
  // Wildcards are not expanded here: "SRC*" gives 0 although SRCONFIG is there.
  for (const char* name : {"C:\\BBS\\MISSING", "C:\\BBS\\SRCONFIG\\SUB", "C:\\BBS\\SRC*", "Q:\\X", ""}) {
    EXPECT_EQ(dos.NameExists(name), 0) << name;
  }
  EXPECT_EQ(dos.FileExists("C:\\BBS\\GEN"), 0);
}

TEST_F(FileServicesTest, ErrorStateIsClearedOnEntry) {
  dos.FileSize("C:\\MISSING");
  ASSERT_TRUE(dos.DosError());
  // CurrentDrive clears the error state on entry, whereas DirExists and ProgramPath below must
  // leave the earlier failure readable.
  dos.CurrentDrive();
  EXPECT_FALSE(dos.DosError());
  dos.FileSize("C:\\MISSING");
  dos.DirExists("C:\\BBS");
  dos.ProgramPath();
  EXPECT_TRUE(dos.DosError());
}

TEST_F(FileServicesTest, ProgramPathNamesTheExecutableOnAMappedDrive) {
  // The test program does not lie below the temporary drive C:.
  EXPECT_EQ(dos.ProgramPath(), "");
  const std::string hostDir = dos.ProgramHostDir();
  ASSERT_FALSE(hostDir.empty());
  EXPECT_EQ(hostDir.back(), '/');
  // The path ends in a slash, so a file name can be added directly. This needs the test program to
  // be called common_tests; renaming the build target breaks the check.
  EXPECT_TRUE(fs::exists(hostDir + "common_tests"));

  Drives plain;  // C: is the host root
  Dos plainDos(console, plain);
  // The canonical path starts with a slash, so "C:" and "/x/y" become "C:\x\y" once the slashes
  // are turned.
  std::string expected = "C:" + fs::canonical(hostDir + "common_tests").string();
  for (char& ch : expected) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(plainDos.ProgramPath(), expected);
}

}  // namespace
}  // namespace lumora
