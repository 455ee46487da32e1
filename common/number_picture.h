#pragma once
// Numbers shown in a fixed picture of digit positions and optional decimals,
// as the numeric field editor shows them: "###" or "##.##".
#include <string>
#include <string_view>

namespace lumora {

// Width of the picture: digits, or digits + 1 + decimals with decimals.
// Fewer than one digit position counts as one.
int NumberPictureWidth(int digits, int decimals);

// The number formatted into the picture of `digits` integer positions and
// `decimals` decimal positions:
// - the integer digits right-aligned with blanks in front, a "-" directly in
//   front of the first digit of a negative number, a single 0 when the
//   integer part is zero;
// - the decimals rounded half up on the digits of the number's shortest
//   decimal text (so 2.675 gives 2.68) and filled with zeros;
// - when the sign and integer digits need more positions than the picture
//   has, the leftmost position shows "%" and the higher-order digits are
//   lost (12345 in three positions is "%45").
std::string FormatNumberPicture(int digits, int decimals, double value);

// As the field editor shows a number: FormatNumberPicture, then a leading 0
// (the first non-blank character) becomes a blank, so zero shows as blanks
// and 0.5 with two decimals as "  .50".
std::string FormatNumberField(int digits, int decimals, double value);

// The number a picture text holds: blanks anywhere are ignored, then an
// optional sign, digits and an optional decimal point with digits; reading
// stops at the first other character. No number gives 0.
double NumberPictureValue(std::string_view text);

}  // namespace lumora
