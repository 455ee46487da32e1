#pragma once
// Small text helpers both programs and the tools share. The texts are CP437
// bytes; none of these look at more than the ASCII letters.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// ASCII upper-casing of a CP437 text (only a-z change).
std::string UpperCaseAscii(std::string_view text);

// The text in a field of exactly `width` characters: cut to it, or filled
// with blanks up to it.
std::string Padded(std::string_view text, int width);
// The text filled with blanks up to `width`; a longer text is kept whole.
std::string PaddedAtLeast(std::string_view text, int width);

// `count` copies of one character (none for a count below 1).
std::string Repeat(char c, int count);

// "1 user", "2 users".
std::string Plural(std::int64_t n, std::string_view one);
// The same with a plural that is not `one` + "s" ("entry", "entries").
std::string Plural(std::int64_t n, std::string_view one, std::string_view many);

}  // namespace lumora
