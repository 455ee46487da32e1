/*
 * Checks the parsing of stored, typed, MMDDYY and ISO date texts, and the day numbers used to
 * compare dates and count back from them. The limits of the storable range and the leap days are
 * tried from both sides.
 */
#include "common/board_date.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(BoardDateTest, StoredYearsFallOnEitherSideOfThePivot) {
  struct Case {
    const char* stored;
    // Stored text is YYMMDD: 80 to 99 mean 19xx and 00 to 79 mean 20xx, so 800101 is the earliest
    // date and 791231 the latest.
    int year;
  } cases[] = {{"800101", 1980}, {"991231", 1999}, {"000101", 2000}, {"250115", 2025}, {"791231", 2079}};
  for (const auto& c : cases) {
    const auto date = ParseStoredDate(c.stored);
    ASSERT_TRUE(date) << c.stored;
    EXPECT_EQ(date->Year, c.year) << c.stored;
    EXPECT_EQ(StoredDateText(*date), c.stored);
  }
}

TEST(BoardDateTest, ImpossibleOrMalformedDatesAreRefused) {
  for (const char* bad : {"250231", "251301", "250100", "      ", "000000", "25011", "2501a5"})
    EXPECT_FALSE(ParseStoredDate(bad)) << bad;
  EXPECT_FALSE(ParseMmddyy("023125"));  // 31 February
  EXPECT_FALSE(ParseIsoDate("2025-02-29"));
  EXPECT_TRUE(ParseIsoDate("2024-02-29"));
  EXPECT_FALSE(ParseIsoDate("2025-1-01"));
  // Six typed digits are read month first, unlike the stored form.
  EXPECT_EQ(ParseTypedDate("122125"), (CalendarDate{2025, 12, 21}));
  EXPECT_EQ(ParseTypedDate("1995-06-30"), (CalendarDate{1995, 6, 30}));
}

// The purge's old fault: compared as text, "950101" is after "251221".
TEST(BoardDateTest, DatesCompareAcrossTheCentury) {
  const auto nineties = ParseStoredDate("950101"), recent = ParseStoredDate("250101");
  const auto cut = ParseMmddyy("122125");
  ASSERT_TRUE(nineties && recent && cut);
  EXPECT_LT(DayNumber(*nineties), DayNumber(*cut));
  EXPECT_LT(DayNumber(*recent), DayNumber(*cut));
  EXPECT_LT(DayNumber(*nineties), DayNumber(*recent));
}

TEST(BoardDateTest, DayNumbersRoundTripAndCountDays) {
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DaysBefore({2025, 3, 1}, 1), (CalendarDate{2025, 2, 28}));
  EXPECT_EQ(DaysBefore({2024, 3, 1}, 1), (CalendarDate{2024, 2, 29}));
  // Day numbers below zero, before 1970, must convert back too; 40000 days is about 109 years
  // either way.
  for (long d = -40000; d < 40000; d += 37) EXPECT_EQ(DayNumber(DateOfDayNumber(d)), d);
  EXPECT_FALSE(IsStorable({2080, 1, 1}));
  EXPECT_FALSE(IsStorable({1979, 12, 31}));
  EXPECT_TRUE(IsStorable({1980, 1, 1}));
}

}  // namespace
}  // namespace lumora
