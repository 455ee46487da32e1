// Finding users: the name lookup through real index files in a temporary
// board, the search match, stepping and the date forms.
#include "maint/user_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/user_records.h"
#include "tests/support/board_fixture.h"
#include "tools/board_generator.h"
#include "maint/maint_commands.h"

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

// A USERS file of `count` records, names given for some of them (1-based);
// every other record holds "NOBODY".
std::string UsersBytes(std::size_t count, std::initializer_list<std::pair<std::size_t, std::string>> names) {
  std::string bytes(count * kUserRecordLength, ' ');
  for (std::size_t r = 0; r < count; ++r) bytes.replace(r * kUserRecordLength, 6, "NOBODY");
  for (const auto& [record, name] : names) bytes.replace((record - 1) * kUserRecordLength, name.size(), name);
  return bytes;
}

class NameLookupTest : public BoardTest {
 protected:
  NameLookupTest() {
    root.WriteFile("BBS/PCBNDX.S", IndexBytes({{4, "SAM SMILEY"}, {0, "SMITH GONE"},
                                                {-3, "SMITH HIGH"}, {9, "SMITH JOHN"}}));
    root.WriteFile("BBS/PCBNDX.J", IndexBytes({{2, "JOHN SMITH"}}));
    root.WriteFile("BBS/USERS", UsersBytes(9, {{2, "JOHN SMITH"}, {4, "SAM SMILEY"}, {9, "SMITH JOHN"}}));
  }
  std::optional<NameHit> Find(std::string_view text, int after = 0) {
    return FindUserByName(dos, [](char letter) { return std::string("C:\\BBS\\pcbndx.") + letter; },
                          "C:\\BBS\\USERS", text, after);
  }
};

TEST_F(NameLookupTest, FindsTheFirstNameContainingTheTextInTheFirstLettersFile) {
  const auto first = Find("SMI");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->record, 4) << "SAM SMILEY contains SMI";
  EXPECT_EQ(first->position, 1);
  const auto next = Find("SMI", first->position);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->record, 9) << "entries naming no record that holds their name are passed over";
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
  root.WriteFile("BBS/USERS", "");
  EXPECT_FALSE(Find("SMITH JOHN")) << "without the user file no record can be checked, so none is opened";
}

// A board of more than 65,535 users: the index keeps the low 16 bits of the
// record numbers, which several records share.
class LargeBoardLookupTest : public BoardTest {
 protected:
  static constexpr std::size_t kUsers = 70000;
  std::optional<NameHit> Find(std::string_view text, int after = 0) {
    return FindUserByName(dos, [](char letter) { return std::string("C:\\BBS\\pcbndx.") + letter; },
                          "C:\\BBS\\USERS", text, after);
  }
};

TEST_F(LargeBoardLookupTest, EveryNameOpensTheRecordThatHoldsIt) {
  // 65540 and 4 share their low bits; 40000 reads negative as a signed
  // number; 65536 is stored as 0. The two PAT LEEs share name and bits.
  root.WriteFile("BBS/USERS", UsersBytes(kUsers, {{4, "PETER WOOD"},
                                                  {65540, "PAUL WRIGHT"},
                                                  {40000, "PIA HIGH"},
                                                  {65536, "PAM ZERO"},
                                                  {7, "PAT LEE"},
                                                  {65543, "PAT LEE"}}));
  root.WriteFile("BBS/PCBNDX.P", IndexBytes({{0, "PAM ZERO"},
                                             {7, "PAT LEE"},
                                             {65543 & 0xFFFF, "PAT LEE"},
                                             {65540 & 0xFFFF, "PAUL WRIGHT"},
                                             {4, "PETER WOOD"},
                                             {40000 - 65536, "PIA HIGH"}}));
  const struct {
    const char* text;
    int after;
    int record;
  } kCases[] = {
      {"PAUL WRIGHT", 0, 65540}, {"PETER WOOD", 0, 4},  {"PIA HIGH", 0, 40000},
      {"PAM ZERO", 0, 65536},    {"PAT LEE", 0, 7},     {"PAT LEE", 2, 65543},
  };
  for (const auto& c : kCases) {
    const auto hit = Find(c.text, c.after);
    ASSERT_TRUE(hit) << c.text;
    EXPECT_EQ(hit->record, c.record) << c.text;
  }
}

TEST_F(LargeBoardLookupTest, AnIndexOlderThanTheUserFileIsCheckedAgainstTheFileItself) {
  // Since the index was made, SUE WRIGHT moved from 8176 + 65536 to
  // 100000, and DAN GONE left the board: record 8176 now holds somebody
  // else, who must never be opened for either name.
  root.WriteFile("BBS/USERS", UsersBytes(kUsers + 40000, {{8176, "PETER WOOD200"}, {100000, "SUE WRIGHT996"}}));
  root.WriteFile("BBS/PCBNDX.S", IndexBytes({{8176, "SUE WRIGHT996"}}));
  root.WriteFile("BBS/PCBNDX.D", IndexBytes({{8176, "DAN GONE"}}));
  const auto sue = Find("SUE WRIGHT996");
  ASSERT_TRUE(sue);
  EXPECT_EQ(sue->record, 100000);
  EXPECT_FALSE(Find("DAN GONE"));
}

TEST(GeneratedLargeBoardTest, EveryUserIsFoundByNameAndOpensTheirOwnRecord) {
  // 140,000 users: record numbers with the same low 16 bits two or three
  // times over, and records that read negative as a signed number.
  testing::TempDir dir;
  BoardShape shape;
  shape.users = 140000;
  shape.conferences = 6;
  const MadeBoard board = MakeBoard(dir.Path(), shape);
  ASSERT_TRUE(board.ok) << board.error;
  HeadlessConsole console;
  Drives drives;
  drives.Map('C', board.root.string());
  Dos dos(console, drives);
  const IndexFileOf indexFileOf = [](char letter) { return std::string("C:\\BBS\\pcbndx.") + letter; };
  std::vector<std::int32_t> records;
  for (std::int32_t n = 1; n <= shape.users; n += 211) records.push_back(n);
  for (const std::int32_t n : {32767, 32768, 65535, 65536, 65537, 131072, 131073, 140000}) records.push_back(n);
  for (const std::int32_t n : records) {
    const auto hit = FindUserByName(dos, indexFileOf, "C:\\BBS\\users", BoardUserName(shape, n), 0);
    ASSERT_TRUE(hit) << BoardUserName(shape, n);
    EXPECT_EQ(hit->record, n) << BoardUserName(shape, n);
  }
}

// The lookup against a plain pass over the index file (every entry from the
// remembered position on whose name contains the text, the first that
// leads to a record), from every position: the names that start with the
// text hold entries that lead nowhere (record 0, a record that holds
// somebody else, a record past the end of the file), first, inside and last.
TEST_F(NameLookupTest, EveryRepeatFindsWhatAPlainPassFinds) {
  const std::vector<std::pair<int, std::string>> entries = {
      {0, "SAL SMITH"},   {2, "SAM SMILEY"},  {77, "SMITH ANN"},   {3, "SMITH BOB"},  {0, "SMITH CAT"},
      {4, "SMITH DAN"},   {9, "SMITH EVE"},   {5, "SMITH FAY"},    {6, "SMITHERS"},   {1, "SMITHY"},
      {7, "SOL SMITHSON"}, {8, "SUE SMITH"},  {-2, "SY SMITH"}};
  std::string index;
  for (const auto& [record, name] : entries) index += IndexBytes({{record, name}});
  // Records 1..8 hold the names their entries give, but for 1 (somebody
  // else's) and 9 (SMITH EVE moved away).
  root.WriteFile("BBS/PCBNDX.S", index);
  root.WriteFile("BBS/USERS", UsersBytes(9, {{1, "TOM SMITH"}, {2, "SAM SMILEY"}, {3, "SMITH BOB"}, {4, "SMITH DAN"},
                                              {5, "SMITH FAY"}, {6, "SMITHERS"}, {7, "SOL SMITHSON"}, {8, "SUE SMITH"},
                                              {9, "NOBODY"}}));
  const std::string usersBytes = root.ReadFile("BBS/USERS");
  IndexResolver resolver({reinterpret_cast<const std::uint8_t*>(usersBytes.data()), usersBytes.size()},
                         {reinterpret_cast<const std::uint8_t*>(index.data()), index.size()});
  for (const std::string text : {"S", "SMI", "SMITH", "SMITH ", "SMITH E", "SMITHY", "SY SMITH", "SMITH B", "SMITHSON",
                                 "SAL SMITH", "SMILEY"}) {
    for (int after = 0; after <= static_cast<int>(entries.size()); ++after) {
      std::optional<NameHit> expected;
      for (std::size_t p = static_cast<std::size_t>(after) + 1; p <= resolver.Entries() && !expected; ++p) {
        const std::string wanted = TrimRight(text);
        if (resolver.NameAt(p).find(wanted) == std::string_view::npos) continue;
        if (const std::int32_t record = resolver.RecordOf(p); record > 0) {
          expected = NameHit{record, static_cast<int>(p)};
        }
      }
      const auto hit = Find(text, after);
      ASSERT_EQ(hit.has_value(), expected.has_value()) << text << " after " << after;
      if (hit) {
        EXPECT_EQ(hit->position, expected->position) << text << " after " << after;
        EXPECT_EQ(hit->record, expected->record) << text << " after " << after;
      }
    }
  }
}

// Resolving entries ahead, on several threads, gives what resolving them
// one by one gives, on a board of 140,000 users: low bits shared two or
// three times over, equal names, and entries left to the user file.
TEST(IndexResolverTest, ResolvingAheadAnswersAsOneByOne) {
  constexpr std::size_t kUsers = 140000;
  std::vector<std::pair<std::string, std::int32_t>> named;
  std::string users(kUsers * kUserRecordLength, ' ');
  for (std::size_t r = 1; r <= kUsers; ++r) {
    // Every 1000th name twice over, so equal names share their low bits too.
    std::string name = "P" + std::to_string(r % 70001 == 0 ? 7 : (r * 7919) % 100003 / (r % 1000 == 0 ? 2 : 1));
    users.replace((r - 1) * kUserRecordLength, name.size(), name);
    name.resize(kIndexNameLength, ' ');
    named.emplace_back(name, static_cast<std::int32_t>(r));
  }
  // And names that no record holds.
  for (std::int32_t r = 1; r <= 40; ++r) named.emplace_back("P-GONE" + std::to_string(r), r * 3001);
  std::sort(named.begin(), named.end());
  std::string index;
  for (std::size_t i = 0; i < named.size(); ++i) {
    // Every 997th entry names a record that holds somebody else: the user
    // file itself is searched for it.
    const std::int32_t record = i % 997 == 0 ? named[i].second + 1 : named[i].second;
    index += IndexBytes({{record & 0xFFFF, named[i].first}});
  }
  const std::span<const std::uint8_t> userBytes(reinterpret_cast<const std::uint8_t*>(users.data()), users.size());
  const std::span<const std::uint8_t> indexBytes(reinterpret_cast<const std::uint8_t*>(index.data()), index.size());
  IndexResolver oneByOne(userBytes, indexBytes);
  std::vector<std::int32_t> expected(oneByOne.Entries() + 1);
  for (std::size_t p = 1; p <= oneByOne.Entries(); ++p) expected[p] = oneByOne.RecordOf(p);
  ASSERT_EQ(std::count(expected.begin() + 1, expected.end(), 0), 40) << "the names no record holds lead nowhere";
  for (const std::size_t batch : {std::size_t{1}, std::size_t{20}, std::size_t{777}, std::size_t{4096}}) {
    IndexResolver ahead(userBytes, indexBytes);
    for (std::size_t p = 1; p <= ahead.Entries(); ++p) {
      if (!ahead.IsAhead(p)) ahead.ResolveAhead(p, batch);
      ASSERT_EQ(ahead.RecordOf(p), expected[p]) << "entry " << p << " in batches of " << batch;
    }
  }
  IndexResolver past(userBytes, indexBytes);
  past.ResolveAhead(past.Entries() - 2, 100);
  EXPECT_TRUE(past.IsAhead(past.Entries()));
  EXPECT_FALSE(past.IsAhead(past.Entries() + 1)) << "a batch ends at the file's last entry";
  EXPECT_EQ(past.RecordOf(past.Entries()), expected.back());
  EXPECT_EQ(past.RecordOf(1), expected[1]) << "an entry before the batch";
}

class SearchFileTest : public BoardTest {
 protected:
  // 5,000 records: more than one block of the search.
  static constexpr std::size_t kUsers = 5000;
  SearchFileTest() {
    std::string bytes = UsersBytes(kUsers, {{1, "NEEDLE IN THE FIRST"}});
    bytes[(kUsers - 1) * kUserRecordLength + 200] = 'Q';
    bytes.replace((kUsers - 1) * kUserRecordLength + 201, 4, "ZXQW");  // "QZXQW" in the last record
    bytes.replace(2 * kUserRecordLength - 3, 6, "SPLITS");             // over the end of record 2
    bytes[3000 * kUserRecordLength + user_field::kSecurityLevel.offset] = 77;
    bytes[4800 * kUserRecordLength + user_field::kSecurityLevel.offset] = 77;
    root.WriteFile("BBS/USERS", bytes);
  }
  std::int32_t Search(UserSearch search, std::int32_t first, std::int32_t last = kUsers,
                      std::vector<std::int32_t>* progress = nullptr) {
    return SearchUserFile(dos, "C:\\BBS\\USERS", search, first, last, [&](std::int32_t r) {
      if (progress) progress->push_back(r);
    });
  }
};

TEST_F(SearchFileTest, FindsTheFirstMatchingRecordFromTheStart) {
  const UserSearch text{UserSearch::Kind::kText, 0, "QZXQW"};
  std::vector<std::int32_t> progress;
  EXPECT_EQ(Search(text, 1, kUsers, &progress), 5000) << "a hit in the last record";
  EXPECT_EQ(progress, std::vector<std::int32_t>{4096}) << "progress after every block searched without a hit";
  EXPECT_EQ(Search({UserSearch::Kind::kText, 0, "SPLITS"}, 1), 0) << "a text over the end of a record matches none";
  EXPECT_EQ(Search({UserSearch::Kind::kText, 0, "NEEDLE"}, 1), 1);
  EXPECT_EQ(Search({UserSearch::Kind::kText, 0, "NEEDLE"}, 2), 0) << "the search starts at `first`";
  EXPECT_EQ(Search({UserSearch::Kind::kText, 0, "QZXQW"}, 1, 4999), 0) << "and ends at `last`";
  EXPECT_EQ(Search({UserSearch::Kind::kText, 0, ""}, 1), 0) << "an empty text matches nothing";
  EXPECT_EQ(Search({UserSearch::Kind::kLevel, 77, {}}, 1), 3001);
  EXPECT_EQ(Search({UserSearch::Kind::kLevel, 77, {}}, 3002), 4801);
  EXPECT_EQ(Search({UserSearch::Kind::kLevel, 77, {}}, 1, 9000), 3001) << "a count above the file's stops at its end";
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
      {100, 100, Command::kPageDown, 1},  {1, 100, Command::kPageUp, 100}, {5, 100, maint_command::kBack20, 100}, {95, 100, maint_command::kForward20, 1},
      {30, 100, maint_command::kBack20, 10}, {30, 100, maint_command::kForward20, 50}, {30, 100, Command::kTop, 1},  {30, 100, Command::kBottom, 100},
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
