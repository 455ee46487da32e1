#pragma once
// Calendar dates as the board stores them ("YYMMDD", two-digit years) and as
// sysops type them ("MMDDYY" on the old command line, "YYYY-MM-DD" in
// scripts). A stored two-digit year is placed in a century by one pivot:
// 80-99 are 1980-1999 and 00-79 are 2000-2079. The board program was written
// in the 1980s, so no stored date can be older than 1980, and the pivot keeps
// the dates of a board still running in the 2070s apart from its first
// callers'. Every comparison of dates goes through DayNumber, never through
// the stored text, which would put 1999 after 2025.
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

struct CalendarDate {
  int Year = 0;   // four digits
  int Month = 0;  // 1-12
  int Day = 0;    // 1-31, valid for the month

  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The century's pivot: a two-digit year at or above it is of the 1900s.
inline constexpr int kCenturyPivot = 80;

// The four-digit year of a stored two-digit year (0-99).
int FullYear(int twoDigitYear);

// True when the year, month and day name a real day (31 February does not).
bool IsValidDate(int year, int month, int day);

// "YYMMDD" as stored in the user record; nullopt when it is not six digits
// or not a real day (blank or zeroed dates included).
std::optional<CalendarDate> ParseStoredDate(std::string_view yymmdd);
// "MMDDYY" as the purge's old command-line argument takes it.
std::optional<CalendarDate> ParseMmddyy(std::string_view mmddyy);
// "YYYY-MM-DD".
std::optional<CalendarDate> ParseIsoDate(std::string_view iso);
// Either form a sysop may type: "YYYY-MM-DD" or "MMDDYY".
std::optional<CalendarDate> ParseTypedDate(std::string_view text);

// "YYMMDD" for the record; the year must lie in 1980-2079.
std::string StoredDateText(const CalendarDate& date);
bool IsStorable(const CalendarDate& date);
// "YYYY-MM-DD".
std::string IsoDateText(const CalendarDate& date);

// Days since 1 January 1970 (negative before), for comparing and counting.
long DayNumber(const CalendarDate& date);
CalendarDate DateOfDayNumber(long days);
// The date `days` days before `date`.
CalendarDate DaysBefore(const CalendarDate& date, long days);

// Today in the host's local time zone.
CalendarDate Today();

}  // namespace lumora
