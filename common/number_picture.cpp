/*
 * Turns doubles into fixed-width text and reads such text back. Formatting rounds the decimal
 * digits as a string, not the binary value, then pads the result or marks it as overflowing.
 * FormatNumberField only adjusts what FormatNumberPicture returns.
 */
#include "common/number_picture.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lumora {

int NumberPictureWidth(int digits, int decimals) {
  if (digits < 1) digits = 1;
  return decimals > 0 ? digits + 1 + decimals : digits;
}

namespace {

// Adds one to a string of decimal digits, growing it on a carry out.
void Increment(std::string& number) {
  // Works from the last digit back: 199 becomes 200, while 999 turns into 000 and needs the insert
  // to become 1000.
  for (std::size_t i = number.size(); i-- > 0;) {
    if (number[i] != '9') {
      ++number[i];
      return;
    }
    number[i] = '0';
  }
  number.insert(number.begin(), '1');
}

}  // namespace

std::string FormatNumberPicture(int digits, int decimals, double value) {
  if (digits < 1) digits = 1;
  if (decimals < 0) decimals = 0;
  const auto places = static_cast<std::size_t>(decimals);

  std::string intPart;
  std::string fraction;
  if (std::isfinite(value)) {
    // The shortest fixed-notation text that reads back as the same double.
    char buffer[400];
    // The sign is left out here and put back after rounding, once it is known whether anything but
    // zeros remains.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t point = text.find('.');
    intPart = std::string(text.substr(0, point));
    if (point != std::string_view::npos) fraction = std::string(text.substr(point + 1));
  } else {
    intPart = "99999999999999999999";  // shows as an overflow
  }

  // Round half up at the last decimal place, carrying into the integer part.
  const bool roundUp = fraction.size() > places && fraction[places] >= '5';
  fraction.resize(places, '0');
  // Joined so that a carry can cross the point. 9.99 with one decimal gives 99, then 100;
  // splitting from the end makes that 10 and 0.
  std::string all = intPart + fraction;
  if (roundUp) Increment(all);
  intPart = all.substr(0, all.size() - places);
  fraction = all.substr(all.size() - places);

  const std::size_t firstDigit = intPart.find_first_not_of('0');
  intPart = firstDigit == std::string::npos ? "0" : intPart.substr(firstDigit);
  // A value that rounds to zero shows no sign.
  const bool negative =
      value < 0 && (intPart != "0" || fraction.find_first_not_of('0') != std::string::npos);

  std::string integer = (negative ? "-" : "") + intPart;
  const auto positions = static_cast<std::size_t>(digits);
  // The sign takes a position as well: -123 in three positions keeps its last two characters and
  // shows %23.
  if (integer.size() > positions) {
    integer = "%" + integer.substr(integer.size() - (positions - 1));
  } else {
    integer.insert(0, positions - integer.size(), ' ');
  }
  return decimals > 0 ? integer + "." + fraction : integer;
}

std::string FormatNumberField(int digits, int decimals, double value) {
  std::string text = FormatNumberPicture(digits, decimals, value);
  const std::size_t first = text.find_first_not_of(' ');
  // Leading zeros are already gone, so a 0 found here is the whole integer part. In two positions
  // -0.50 begins with its sign and keeps its zero.
  if (first != std::string::npos && text[first] == '0') text[first] = ' ';
  return text;
}

double NumberPictureValue(std::string_view text) {
  std::string compact;
  for (char c : text) {
    // Blanks go before parsing, so a sign set apart from its digits still counts: "-  5" reads as
    // -5.
    if (c != ' ') compact.push_back(c);
  }
  std::string number;
  std::size_t i = 0;
  if (i < compact.size() && (compact[i] == '-' || compact[i] == '+')) number.push_back(compact[i++]);
  bool point = false;
  for (; i < compact.size(); ++i) {
    const char c = compact[i];
    if (c >= '0' && c <= '9') {
      number.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      number.push_back(c);
    } else {
      break;
    }
  }
  // A sign or point alone is no number, and an overflowed text such as %45 stops at its first
  // character, so both give 0.
  if (number.find_first_of("0123456789") == std::string::npos) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace lumora
