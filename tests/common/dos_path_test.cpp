// Splitting DOS paths at their backslashes, and the small text helpers.
#include <gtest/gtest.h>

#include "common/dos_path.h"
#include "common/text.h"

namespace lumora {
namespace {

// DirectoryPart drops the backslash it cuts at, so the root "C:\" comes out as the bare drive
// "C:".
TEST(DirectoryPartTest, CutsBeforeTheLastBackslash) {
  EXPECT_EQ(DirectoryPart("C:\\BBS\\COSYSOP.BIT"), "C:\\BBS");
  EXPECT_EQ(DirectoryPart("COSYSOP.BIT"), "");
  EXPECT_EQ(DirectoryPart("C:\\"), "C:");
}

TEST(DosPathTest, SplitsAtTheLastBackslash) {
  EXPECT_EQ(DirectoryWithBackslash("C:\\BBS\\LMCFG.EXE"), "C:\\BBS\\");
  EXPECT_EQ(DirectoryWithBackslash("LMCFG.EXE"), "");
  EXPECT_EQ(FileNamePart("C:\\BBS\\MSG\\MAIN"), "MAIN");
  EXPECT_EQ(FileNamePart("MAIN"), "MAIN");
  EXPECT_EQ(FileNamePart("C:\\BBS\\"), "");
}

TEST(DosPathTest, OneOrEveryTrailingBackslashGoes) {
  // Two backslashes at the end tell the helpers apart: the first takes one away, the second takes
  // both.
  EXPECT_EQ(WithoutTrailingBackslash("C:\\HOLD\\\\"), "C:\\HOLD\\");
  EXPECT_EQ(WithoutTrailingBackslashes("C:\\HOLD\\\\"), "C:\\HOLD");
  EXPECT_EQ(WithoutTrailingBackslash("C:\\HOLD"), "C:\\HOLD");
  EXPECT_EQ(WithoutTrailingBackslashes("\\\\"), "");
}

TEST(TextTest, PaddedCutsOrFillsWhilePaddedAtLeastKeepsALongerText) {
  EXPECT_EQ(Padded("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Padded("AB", 4), "AB  ");
  EXPECT_EQ(PaddedAtLeast("ABCDEF", 4), "ABCDEF");
  EXPECT_EQ(PaddedAtLeast("AB", 4), "AB  ");
  // A count below zero gives an empty text, as the next line checks.
  EXPECT_EQ(Repeat('\xcd', 3), "\xcd\xcd\xcd");
  EXPECT_EQ(Repeat(' ', -1), "");
  // Only a to z change: the byte 0x82 and the brace, which directly follows z in ASCII, must come
  // through as they are.
  EXPECT_EQ(UpperCaseAscii("caf\x82 z{"), "CAF\x82 Z{");
}

}  // namespace
}  // namespace lumora
