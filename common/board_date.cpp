/*
 * Turns dates between text, CalendarDate and a running day count. The parsers cut digits from
 * fixed columns and pass them through Checked, so a date they return is a real day. Date
 * arithmetic goes through DayNumber and back through DateOfDayNumber, which leaves no month
 * lengths to handle in DaysBefore. The text writers check nothing; IsStorable tells beforehand
 * whether a date survives the two-digit year of StoredDateText.
 */
#include "common/board_date.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace lumora {
namespace {

// The value of `count` decimal digits at `text[at]`, or -1 when one of them
// is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    // isdigit is undefined for negative values, hence the cast for bytes above 127. Running past
    // the end of the text counts as a missing digit.
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<CalendarDate> Checked(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return CalendarDate{year, month, day};
}

}  // namespace

int FullYear(int twoDigitYear) {
  return twoDigitYear >= kCenturyPivot ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

bool IsValidDate(int year, int month, int day) {
  // The month must be in range before it indexes kDays below.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

std::optional<CalendarDate> ParseStoredDate(std::string_view yymmdd) {
  if (yymmdd.size() != 6) return std::nullopt;
  const int yy = Digits(yymmdd, 0, 2), mm = Digits(yymmdd, 2, 2), dd = Digits(yymmdd, 4, 2);
  if (yy < 0 || mm < 0 || dd < 0) return std::nullopt;
  return Checked(FullYear(yy), mm, dd);
}

std::optional<CalendarDate> ParseMmddyy(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::nullopt;
  const int mm = Digits(mmddyy, 0, 2), dd = Digits(mmddyy, 2, 2), yy = Digits(mmddyy, 4, 2);
  if (yy < 0 || mm < 0 || dd < 0) return std::nullopt;
  return Checked(FullYear(yy), mm, dd);
}

std::optional<CalendarDate> ParseIsoDate(std::string_view iso) {
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
  const int y = Digits(iso, 0, 4), m = Digits(iso, 5, 2), d = Digits(iso, 8, 2);
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  return Checked(y, m, d);
}

std::optional<CalendarDate> ParseTypedDate(std::string_view text) {
  if (text.size() == 10) return ParseIsoDate(text);
  return ParseMmddyy(text);
}

// A year outside the window would come back in another century: 1979 would be written as 79 and
// read as 2079.
bool IsStorable(const CalendarDate& date) {
  return IsValidDate(date.Year, date.Month, date.Day) && date.Year >= 1900 + kCenturyPivot &&
         date.Year < 2000 + kCenturyPivot;
}

std::string StoredDateText(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", date.Year % 100, date.Month % 100, date.Day % 100);
  return text;
}

std::string IsoDateText(const CalendarDate& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

// Howard Hinnant's days-from-civil and its inverse: exact for every
// proleptic Gregorian date.
long DayNumber(const CalendarDate& date) {
  // The year is counted from March, with January and February belonging to the year before, so
  // that a leap day is the last day of its year and shifts no other month.
  const long y = date.Year - (date.Month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long mp = (date.Month + 9) % 12;
  // Days before the month, March being 0: April has mp 1, and (153 + 2) / 5 gives March's 31.
  const long doy = (153 * mp + 2) / 5 + date.Day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarDate DateOfDayNumber(long days) {
  const long z = days + 719468;
  // Division truncates toward zero, so a negative z is first lowered to make the era round down.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. On the last day of an era, doe
  // 146096, they give 146096 - 100 + 4 - 1 = 145999, which is still year 399.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return CalendarDate{year, month, day};
}

CalendarDate DaysBefore(const CalendarDate& date, long days) {
  return DateOfDayNumber(DayNumber(date) - days);
}

CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace lumora
