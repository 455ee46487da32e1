/*
 * Builds new strings for upper-casing, fixed-width fields, repeated characters and counted
 * phrases, leaving the caller's text unchanged.
 */
#include "common/text.h"

#include <cstddef>

namespace lumora {

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Padded(std::string_view text, int width) {
  // A negative width becomes 0 here, since casting it to an unsigned size would ask for a huge
  // string.
  const std::size_t size = width < 0 ? 0 : static_cast<std::size_t>(width);
  std::string out(text.substr(0, size));
  out.resize(size, ' ');
  return out;
}

std::string PaddedAtLeast(std::string_view text, int width) {
  std::string out(text);
  // Compared as int, so a zero or negative width leaves the text as it is.
  if (static_cast<int>(out.size()) < width) out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string Repeat(char c, int count) {
  return count < 1 ? std::string() : std::string(static_cast<std::size_t>(count), c);
}

std::string Plural(std::int64_t n, std::string_view one) { return Plural(n, one, std::string(one) + "s"); }

std::string Plural(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace lumora
