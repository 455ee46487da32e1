// The index table: the 26 files it makes are those of a stable sort of all
// users by name, whatever the mix of names and record numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "maint/user_index.h"

namespace lumora {
namespace {

using Name = std::array<std::uint8_t, kIndexNameLength>;

// The files as the board expects them: every user in record order, sorted
// stably by the 25 name bytes as unsigned values, by initial A..Z.
std::array<std::vector<std::uint8_t>, 26> ReferenceFiles(const std::vector<Name>& names) {
  std::vector<std::int32_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i + 1);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return names[static_cast<std::size_t>(a - 1)] < names[static_cast<std::size_t>(b - 1)];
  });
  std::array<std::vector<std::uint8_t>, 26> files;
  for (const std::int32_t r : order) {
    const Name& name = names[static_cast<std::size_t>(r - 1)];
    if (name[0] < 'A' || name[0] > 'Z') continue;
    auto& file = files[static_cast<std::size_t>(name[0] - 'A')];
    file.push_back(static_cast<std::uint8_t>(r & 0xFF));
    file.push_back(static_cast<std::uint8_t>((r >> 8) & 0xFF));
    file.insert(file.end(), name.begin(), name.end());
  }
  return files;
}

TEST(UserIndexTableTest, MakesTheFilesOfAStableSortByName) {
  // 150,000 users (record numbers beyond 16 bits), names from a small
  // alphabet so that many are equal or share long prefixes; some start
  // with a blank, a digit, a lower-case letter or a byte above 127.
  std::mt19937 random(11);
  const std::string alphabet = "AABMZ a1\xC4";
  std::vector<Name> names(150000);
  for (Name& name : names) {
    name.fill(' ');
    const std::size_t length = 1 + random() % 4;
    for (std::size_t i = 0; i < length; ++i) {
      name[i] = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
    }
    if (random() % 50 == 0) name[24] = static_cast<std::uint8_t>(random() % 256);  // the last byte counts too
  }
  UserIndexTable table;
  table.Reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) table.Add(static_cast<std::int32_t>(i + 1), names[i]);
  EXPECT_EQ(table.Users(), 150000);
  const auto made = table.MakeFiles();
  const auto expected = ReferenceFiles(names);
  for (std::size_t l = 0; l < 26; ++l) {
    EXPECT_TRUE(std::ranges::equal(made[l], expected[l])) << "letter " << static_cast<char>('A' + l);
  }
  EXPECT_FALSE(made[0].empty());
  EXPECT_TRUE(made['C' - 'A'].empty());
}

}  // namespace
}  // namespace lumora
