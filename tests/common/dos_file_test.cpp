/*
 * Checks DosFile on real files of a temporary drive: reading lines, the open modes, access at an
 * offset, and the DOS error left after a failure. Files are opened by DOS name through the
 * fixture's dos, whose error state is then examined, and the result is compared with the bytes the
 * host sees. Line reading and plain writes share one position, which the tests that mix them
 * depend on.
 */
#include "common/dos_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_errors.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

class DosFileTest : public lumora::testing::BoardTest {
 protected:
  // The last line has no line end on purpose; the append tests rely on it.
  DosFileTest() { root.WriteFile("BBS/DOORS.LST", "one\r\ntwo\nthree"); }

  std::vector<std::string> Lines(const std::string& name) {
    DosFile file;
    std::vector<std::string> lines;
    // A marker line keeps a failed open from looking like an empty file.
    if (!file.Open(dos, name, OpenMode::kRead)) return {"<not opened>"};
    std::string line;
    while (file.ReadLine(line)) lines.push_back(line);
    return lines;
  }
};

TEST_F(DosFileTest, ReadsLinesEndingInCrLfOrLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A final line end starts no further line, so "one\r\n\r\n" gives two lines, while a last line
  // without one is still returned.
  const Case cases[] = {
      {"one\r\ntwo\nthree", {"one", "two", "three"}},
      {"one\r\n\r\n", {"one", ""}},
      {"", {}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},           // Ctrl-Z ends the text
      {"a\r\nb\x1a" "junk\r\n", {"a", "b"}},
      {std::string(5000, 'x') + "\r\nend", {std::string(5000, 'x'), "end"}},
  };
  for (const Case& c : cases) {
    root.WriteFile("BBS/TEXT", c.bytes);
    // The file was written in capitals: DOS names match whatever their case.
    EXPECT_EQ(Lines("C:\\bbs\\text"), c.lines) << c.bytes.substr(0, 20);
  }
}

TEST_F(DosFileTest, OpenModes) {
  DosFile file;
  EXPECT_FALSE(file.Open(dos, "C:\\BBS\\MISSING", OpenMode::kRead));
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kFileNotFound);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Open(dos, "C:\\BBS", OpenMode::kRead));  // a directory
  EXPECT_TRUE(dos.DosError());
  EXPECT_FALSE(file.Open(dos, "Q:\\FILE", OpenMode::kReadWrite));
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kInvalidDrive);

  ASSERT_TRUE(file.Open(dos, "C:\\BBS\\doors.lst", OpenMode::kAppend));
  // A successful open clears the error left by the failed ones above.
  EXPECT_FALSE(dos.DosError());
  EXPECT_TRUE(file.WriteLine("four"));
  file.Close();
  // Appending adds no line end of its own first, so "four" joins "three".
  EXPECT_EQ(root.ReadFile("BBS/DOORS.LST"), "one\r\ntwo\nthreefour\r\n");

  // Read-write creates a missing file, where read fails, and the host file keeps the case of the
  // name given here.
  ASSERT_TRUE(file.Open(dos, "C:\\BBS\\New.Lst", OpenMode::kReadWrite));
  EXPECT_EQ(file.Size(), 0);
  EXPECT_TRUE(file.Write("abc"));
  file.Close();
  EXPECT_EQ(root.ReadFile("BBS/New.Lst"), "abc");

  ASSERT_TRUE(file.Open(dos, "C:\\BBS\\NEW.LST", OpenMode::kReadWrite));
  EXPECT_TRUE(file.Write("X"));  // from the start, keeping the rest
  file.Close();
  EXPECT_EQ(root.ReadFile("BBS/New.Lst"), "Xbc");

  // Create empties the existing file, found under its old spelling "New.Lst".
  ASSERT_TRUE(file.Open(dos, "C:\\BBS\\NEW.LST", OpenMode::kCreate));
  EXPECT_EQ(file.Size(), 0);
  EXPECT_TRUE(file.WriteLine("fresh"));
  file.Close();
  EXPECT_EQ(root.ReadFile("BBS/New.Lst"), "fresh\r\n");
}

TEST_F(DosFileTest, RecordAccessOnSharedOpens) {
  DosFile writer, reader;
  ASSERT_TRUE(writer.Open(dos, "C:\\BBS\\LMCONF.@@@", OpenMode::kReadWrite));
  ASSERT_TRUE(reader.Open(dos, "c:\\bbs\\lmconf.@@@", OpenMode::kRead));

  const std::vector<std::uint8_t> record(500, 0x41);
  // Writing 500 bytes at offset 500 of an empty file makes it 1000 bytes long, and the other open
  // file sees the new size at once.
  EXPECT_TRUE(writer.WriteAt(500, record));
  EXPECT_EQ(reader.Size(), 1000);

  // Filled with FF so that the zeros checked below can only come from the read.
  std::vector<std::uint8_t> area(600, 0xFF);
  EXPECT_EQ(reader.ReadAt(0, std::span(area).first(10)), 10u);
  EXPECT_EQ(area[0], 0);  // the gap reads as zeros
  // Only 1000 - 900 bytes are left, though the area has room for 600.
  EXPECT_EQ(reader.ReadAt(900, area), 100u);  // short at the end, no error
  EXPECT_EQ(area[99], 0x41);
  EXPECT_FALSE(dos.DosError());

  EXPECT_FALSE(reader.WriteAt(0, record));  // opened for reading
  EXPECT_TRUE(dos.DosError());

  EXPECT_TRUE(writer.SetSize(4096));
  EXPECT_EQ(reader.Size(), 4096);
  EXPECT_TRUE(writer.SetSize(10));
  EXPECT_EQ(reader.Size(), 10);
  EXPECT_FALSE(writer.SetSize(-1));
  EXPECT_TRUE(dos.DosError());

  DosFile moved = std::move(writer);
  // The open file passes to the new object, and the old one must report itself closed.
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_EQ(moved.Size(), 10);
  moved.Close();
  EXPECT_EQ(moved.Size(), -1);
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kInvalidHandle);
}

TEST_F(DosFileTest, OpenHostFindsTheFileByHostPath) {
  DosFile file;
  ASSERT_TRUE(file.OpenHost(dos, (root.Path() / "BBS/DOORS.LST").string(), OpenMode::kRead));
  std::string line;
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "one");
  EXPECT_FALSE(file.OpenHost(dos, (root.Path() / "nothing/lmcfg.hlp").string(), OpenMode::kRead));
  // A missing directory gives another error than a missing file in an existing one, which is
  // kFileNotFound.
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kPathNotFound);
}

// The comparison reads in pieces of growing size: a difference in any of
// them, or in the length, is found; the same bytes are the same.
TEST_F(DosFileTest, HoldsExactlyComparesEveryPiece) {
  std::string big(3 * 1024 * 1024 + 7, 'x');
  // The pattern repeats every 23 bytes, which divides no power of two, so a piece compared at a
  // wrong offset of such a size would not match.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  struct Case {
    std::size_t size;
    std::ptrdiff_t changed;  // the byte of the file that differs; -1: none
    bool extra = false;      // the file holds one byte more
    bool same;
  };
  // The changed bytes lie at edges: 65535 ends the first 64 KiB and 65536 follows it, 196607 is 3
  // * 65536 - 1, and 3 * 1024 * 1024 is the first of the last seven bytes.
  const Case cases[] = {
      {0, -1, false, true},           {10, -1, false, true},          {10, 9, false, false},
      {65536, 65535, false, false},   {65537, 65536, false, false},   {200000, 196607, false, false},
      {big.size(), -1, false, true},  {big.size(), 0, false, false},  {big.size(), 3 * 1024 * 1024, false, false},
      {big.size(), -1, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + " changed at " + std::to_string(k.changed));
    const std::vector<std::uint8_t> want(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(k.size));
    std::string held = big.substr(0, k.size) + (k.extra ? "!" : "");
    // Flipping one bit always makes the byte differ and leaves the length alone.
    if (k.changed >= 0) held[static_cast<std::size_t>(k.changed)] ^= 1;
    root.WriteFile("BBS/HELD", held);
    DosFile file;
    ASSERT_TRUE(file.Open(dos, "C:\\BBS\\HELD", OpenMode::kRead));
    EXPECT_EQ(HoldsExactly(file, want), k.same);
  }
}

TEST_F(DosFileTest, WritingAfterReadingContinuesAtTheLinePosition) {
  DosFile file;
  ASSERT_TRUE(file.Open(dos, "C:\\BBS\\DOORS.LST", OpenMode::kReadWrite));
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  // ReadLine used up "one\r\n", so the write lands at offset 5, over "two". The next read starts
  // at offset 8, on the "\n", and returns an empty line.
  EXPECT_TRUE(file.Write("TWO"));
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "three");
  file.Close();
  EXPECT_EQ(root.ReadFile("BBS/DOORS.LST"), "one\r\nTWO\nthree");
}

// Both write paths (at an offset, and on from the position) end the same way
// on a full disk: false and "disk full".
TEST_F(DosFileTest, AFullDiskFailsEitherWriteWithDiskFull) {
  DosFile file;
  // On Linux every write to /dev/full fails for lack of space; where it cannot be opened the test
  // is skipped.
  if (!file.OpenHost(dos, "/dev/full", OpenMode::kReadWrite)) GTEST_SKIP() << "no /dev/full to write to";
  const std::vector<std::uint8_t> record(10, 0x41);
  EXPECT_FALSE(file.WriteAt(0, record));
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kDiskFull);
  EXPECT_FALSE(file.Write("abc"));
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kDiskFull);
  EXPECT_FALSE(file.WriteLine("abc"));
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kDiskFull);
  file.Close();

  // A negative offset is refused before anything is written.
  ASSERT_TRUE(file.Open(dos, "C:\\BBS\\doors.lst", OpenMode::kAppend));
  EXPECT_TRUE(file.Write("four"));
  EXPECT_FALSE(file.WriteAt(-1, record));
  EXPECT_EQ(dos.ErrorNumber(), dos_error::kInvalidParameter);
  file.Close();
  // "four" is there and nothing of the refused record.
  EXPECT_EQ(root.ReadFile("BBS/DOORS.LST"), "one\r\ntwo\nthreefour");
}

}  // namespace
}  // namespace lumora
