// Finding users: the name lookup through real index files in a temporary
// board, the search match, stepping and the date forms.
#include "maint/user_lookup.h"

#include <gtest/gtest.h>

#include "common/user_records.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

std::string IndexBytes(std::initializer_list<std::pair<int, std::string>> entries) {
  std::string out;
  for (const auto& [record, name] : entries) {
    out += static_cast<char>(record & 0xFF);
    out += static_cast<char>((record >> 8) & 0xFF);
    std::string padded = name;
    padded.resize(25, ' ');
    out += padded;
  }
  return out;
}

class NameLookupTest : public BoardTest {
 protected:
  NameLookupTest() {
    root.WriteFile("BBS/PCBNDX.S", IndexBytes({{4, "SAM SMILEY"}, {0, "SMITH GONE"},
                                                {-3, "SMITH HIGH"}, {9, "SMITH JOHN"}}));
    root.WriteFile("BBS/PCBNDX.J", IndexBytes({{2, "JOHN SMITH"}}));
  }
  std::optional<NameHit> Find(std::string_view text, int after = 0) {
    return FindUserByName(dos, [](char letter) { return std::string("C:\\BBS\\pcbndx.") + letter; },
                          text, after);
  }
};

TEST_F(NameLookupTest, FindsTheFirstNameContainingTheTextInTheFirstLettersFile) {
  const auto first = Find("SMI");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->record, 4) << "SAM SMILEY contains SMI";
  EXPECT_EQ(first->position, 1);
  const auto next = Find("SMI", first->position);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->record, 9) << "entries with record 0 or a negative record are passed over";
  EXPECT_EQ(next->position, 4);
  EXPECT_FALSE(Find("SMI", next->position)) << "the lookup never leaves PCBNDX.S";
  ASSERT_TRUE(Find("JOHN"));
  EXPECT_EQ(Find("JOHN")->record, 2) << "JOHN SMITH is found through PCBNDX.J only";
}

TEST_F(NameLookupTest, TextsThatAreNeverFound) {
  EXPECT_FALSE(Find("SMITH  JOHN")) << "two blanks in a row";
  EXPECT_FALSE(Find("1ST CALLER"));
  EXPECT_FALSE(Find(""));
  EXPECT_FALSE(Find("ZED")) << "no index file for Z";
  EXPECT_FALSE(dos.DosError());
  EXPECT_TRUE(Find("SMITH JOHN ")) << "a trailing blank of the typed text is dropped";
}

struct MatchCase {
  const char* name;
  UserSearch search;
  bool matches;
};

class UserMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(UserMatchTest, MatchesAnywhereInTheRecord) {
  UserRecord record;
  record.Set(user_field::kName, "JOHN DOE");
  record.Set(user_field::kPassword, "SUNNY");
  record.Set(user_field::kSecurityLevel, 10);
  record.mutable_bytes()[300] = 'Q';
  record.mutable_bytes()[301] = 'Z';
  EXPECT_EQ(UserMatches(GetParam().search, record.bytes()), GetParam().matches);
}

const MatchCase kMatchCases[] = {
    {"TextInTheName", {UserSearch::Kind::kText, 0, "N DO"}, true},
    {"TextInThePassword", {UserSearch::Kind::kText, 0, "NY"}, true},
    {"TextInTheKeptBytes", {UserSearch::Kind::kText, 0, "QZ"}, true},
    {"TextNowhere", {UserSearch::Kind::kText, 0, "XYZZY"}, false},
    {"EmptyTextMatchesNothing", {UserSearch::Kind::kText, 0, ""}, false},
    {"LevelEqual", {UserSearch::Kind::kLevel, 10, ""}, true},
    {"LevelOther", {UserSearch::Kind::kLevel, 11, ""}, false},
};

INSTANTIATE_TEST_SUITE_P(Search, UserMatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SearchTextTest, EndsAtTheFirstDoubleBlankOrNul) {
  EXPECT_EQ(SearchTextOf("NEW YORK  CITY"), "NEW YORK");
  EXPECT_EQ(SearchTextOf(std::string("AB\0CD", 5)), "AB");
  EXPECT_EQ(SearchTextOf("PLAIN"), "PLAIN");
}

TEST(StepRecordTest, WrapsAtBothEnds) {
  struct Step {
    int current, count;
    Command command;
    int expected;
  };
  const Step steps[] = {
      {100, 100, Command::kPageDown, 1},  {1, 100, Command::kPageUp, 100}, {5, 100, Command::kBack20, 100}, {95, 100, Command::kForward20, 1},
      {30, 100, Command::kBack20, 10}, {30, 100, Command::kForward20, 50}, {30, 100, Command::kTop, 1},  {30, 100, Command::kBottom, 100},
      {1, 1, Command::kPageDown, 1},      {1, 1, Command::kPageUp, 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(StepRecord(s.current, s.count, s.command), s.expected)
        << static_cast<int>(s.command) << " from " << s.current << " of " << s.count;
  }
}

TEST(DateFormTest, StoredAndScreenFormsConvert) {
  EXPECT_EQ(ScreenDateOf("930415"), "04/15/93");
  EXPECT_EQ(StoredDateOf("04/15/93"), "930415");
  EXPECT_EQ(StoredDateOf(ScreenDateOf("")), "      ");
}

}  // namespace
}  // namespace lumora
