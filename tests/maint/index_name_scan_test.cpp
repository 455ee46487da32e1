// The search of an index file for a name that contains a text: against a
// plain pass over the entries, for sorted and unsorted files, every start,
// pieces of every size and one thread or several.
#include "maint/index_name_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "maint/user_index.h"

namespace lumora {
namespace {

// Builds an index file in memory: for each name a record number of two bytes, low byte first and
// counted from 1, then the name padded with blanks to 25 characters. The 258th entry starts with
// 02 01. A longer name is cut by the resize, and numbers above 65535 lose their high bits, which
// does no harm here because the expected results are entry positions and not record numbers.
std::vector<std::uint8_t> IndexOf(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i + 1));
    bytes.push_back(static_cast<std::uint8_t>((i + 1) >> 8));
    std::string name = names[i];
    name.resize(kIndexNameLength, ' ');
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  return bytes;
}

// The first entry from `from` whose 25-byte name contains the text.
std::size_t PlainPass(const std::vector<std::uint8_t>& index, std::size_t from, const std::string& text) {
  // A trailing piece shorter than a record is not counted. With 27 bytes to a record, the name of
  // entry 1 is bytes 29 to 53, past the two bytes of its number.
  const std::size_t count = index.size() / kIndexRecordLength;
  for (std::size_t e = from; e < count; ++e) {
    const std::string name(index.begin() + static_cast<std::ptrdiff_t>(e * kIndexRecordLength + 2),
                           index.begin() + static_cast<std::ptrdiff_t>((e + 1) * kIndexRecordLength));
    // std::string::find reports an empty text at position 0, so without the first test an empty
    // text would match at once instead of not at all.
    if (!text.empty() && name.find(text) != std::string::npos) return e;
  }
  // The number of entries stands for "not found", also when `from` is already past the end: one
  // entry searched from 5 gives 1.
  return count;
}

TEST(IndexNameScanTest, FindsWhatAPlainPassFinds) {
  struct Case {
    const char* why;
    std::vector<std::string> names;
    std::string text;
    std::size_t from;
    std::size_t expected;
  };
  // Two of these cases guard the entry borders. In "XX\x02" the bytes do follow each other in the
  // file, since the second entry's number begins with 02, but they belong to two entries. The text
  // "\x02\x00" is given with its length because the zero byte would otherwise end the literal.
  const std::vector<Case> cases = {
      {"a hit inside a name comes before the names that start with the text",
       {"SAM SMILEY", "SMITH GONE", "SMITH JOHN"}, "SMI", 0, 0},
      {"the names that start with the text begin at the first entry", {"SMITH", "SMITHERS", "TOM"}, "SMI", 0, 0},
      {"and end at the last", {"ADA", "BOB", "SMITH"}, "SMITH", 0, 2},
      {"the search starts at `from`", {"SAM SMILEY", "SMITH GONE", "SMITH JOHN"}, "SMI", 1, 1},
      {"from inside the names that start with the text", {"ADA", "SMITH A", "SMITH B", "SMITH C"}, "SMITH", 2, 2},
      {"from after them", {"ADA", "SMITH A", "SMITH B", "ZED SMITH"}, "SMITH", 3, 3},
      {"after them and nothing after", {"ADA", "SMITH A", "SMITH B"}, "SMITH", 3, 3},
      {"from past the end", {"ADA"}, "ADA", 5, 1},
      {"the whole 25 characters", {std::string(24, 'A') + "B", std::string(25, 'A')}, std::string(25, 'A'), 0, 1},
      {"a text longer than a name", {std::string(25, 'A')}, std::string(26, 'A'), 0, 1},
      {"a text at the name's last byte", {"ADA", std::string(24, 'X') + "Q"}, "XQ", 0, 1},
      {"a text across two entries is none", {std::string(25, 'X'), "YZ"}, "XX\x02", 0, 2},
      {"nor one in a record number", {"ADA", "BOB"}, std::string("\x02\x00", 2), 0, 2},
      {"an empty file", {}, "ADA", 0, 0},
      {"out of order: the first name that starts with the text is not the first hit",
       {"BOB", "ZED", "ADAM", "CY ADA", "ADA"}, "ADA", 0, 2},
  };
  for (const Case& c : cases) {
    const auto index = IndexOf(c.names);
    EXPECT_EQ(FirstEntryContaining(index, c.from, c.text), c.expected) << c.why;
    // The plain pass is checked against the same answers, because the random tests below use it as
    // their only measure.
    EXPECT_EQ(PlainPass(index, c.from, c.text), c.expected) << c.why << " (the plain pass)";
  }
}

// Names of a few letters, so that texts are found often, in many places.
std::string RandomName(std::mt19937& random) {
  static const std::string kLetters = "ABS ";
  std::string name(1 + random() % kIndexNameLength, ' ');
  for (char& c : name) c = kLetters[random() % kLetters.size()];
  return name;
}

TEST(IndexNameScanTest, AgreesWithAPlainPassOnRandomFiles) {
  // A fixed seed makes a failing file and query come back on the next run.
  std::mt19937 random(20261221);
  // The tunings go from pieces of one entry, where nearly each entry borders on another piece, up
  // to the defaults in the last, empty one. The answer must not depend on them.
  const IndexScanTuning tunings[] = {
      {.pieceEntries = 1, .aloneEntries = 1, .mostThreads = 1}, {.pieceEntries = 1, .aloneEntries = 1, .mostThreads = 4},
      {.pieceEntries = 3, .aloneEntries = 2, .mostThreads = 3}, {.pieceEntries = 7, .aloneEntries = 7, .mostThreads = 4},
      {.pieceEntries = 64, .aloneEntries = 100, .mostThreads = 2}, {}};
  for (int file = 0; file < 60; ++file) {
    std::vector<std::string> names(random() % 400);
    for (std::string& name : names) name = RandomName(random);
    // Files 0, 3, 6 and so on stay unsorted, so a search that trusted the order of the names would
    // be caught.
    if (file % 3 != 0) std::sort(names.begin(), names.end());
    const auto index = IndexOf(names);
    for (int query = 0; query < 20; ++query) {
      std::string text = RandomName(random).substr(0, 1 + random() % 6);
      if (!names.empty() && query % 4 == 0) {
        const std::string& name = names[random() % names.size()];
        // The tail of a name that is in the file, so that a quarter of the queries have a hit
        // somewhere, though it may lie before `from`.
        text = name.substr(random() % name.size());
      }
      // Reaches from 0 to one past the number of entries, so starts at the end and beyond it occur
      // too.
      const std::size_t from = names.empty() ? 0 : random() % (names.size() + 2);
      const std::size_t expected = PlainPass(index, from, text);
      for (const IndexScanTuning& tuning : tunings) {
        ASSERT_EQ(FirstEntryContaining(index, from, text, tuning), expected)
            << "file " << file << " text [" << text << "] from " << from << " pieces of " << tuning.pieceEntries
            << " on " << tuning.mostThreads << " after " << tuning.aloneEntries;
      }
    }
  }
}

TEST(IndexNameScanTest, ALargeFileOnSeveralThreads) {
  // 200,000 entries, in order: hits in the first piece, in the middle, only
  // inside names before the names that start with the text, and none.
  std::vector<std::string> names;
  // All numbers have seven digits, from 1000000 to 2399993, so the order of the texts is the order
  // of the numbers. JO1700000 is entry 100000, as 700000 / 7 shows.
  for (int i = 0; i < 200000; ++i) names.push_back("JO" + std::to_string(1000000 + i * 7) + " DOE");
  // The name has 13 characters, so the replacement takes just the final E and gives "JO2050000
  // DOZJOHN". Its beginning is unchanged and it stays entry 150000 after the sort.
  names[150000].replace(12, 5, "ZJOHN");
  std::sort(names.begin(), names.end());
  const auto index = IndexOf(names);
  for (const std::string text : {"JO1000007", "JO1700000", "ZJOHN", "JOHN", "1999993 DOE", "NOBODY", "J", "DOE"}) {
    for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{99999}, std::size_t{199999}}) {
      EXPECT_EQ(FirstEntryContaining(index, from, text), PlainPass(index, from, text)) << text << " from " << from;
    }
  }
  // Hits in many pieces at once, small pieces: the earliest wins, however
  // the threads happen to meet them.
  std::vector<std::string> spread = names;
  // "JO1700000 DOE" becomes "JO1QQ0000 DOE". No entry before 100000 holds a Q, so that is the one
  // right answer. The file is not sorted again and is now out of order.
  for (std::size_t i = 100000; i < spread.size(); ++i) spread[i].replace(3, 2, "QQ");
  const auto spreadIndex = IndexOf(spread);
  // The timing of the threads differs from run to run, so a single pass could miss a later piece
  // winning over an earlier one.
  for (int run = 0; run < 20; ++run) {
    ASSERT_EQ(FirstEntryContaining(spreadIndex, 0, "QQ", {.pieceEntries = 64, .aloneEntries = 1, .mostThreads = 4}), 100000u) << "run " << run;
  }
  IndexNameSearch begun(index, 0, "ZJOHN");
  EXPECT_EQ(begun.Result(), PlainPass(index, 0, "ZJOHN"));
  // Taking the result must not use it up: the second call has to give entry 150000 again.
  EXPECT_EQ(begun.Result(), PlainPass(index, 0, "ZJOHN")) << "asked again";
}

}  // namespace
}  // namespace lumora
