// Text and number services on counted CP437 strings.
#include <cstdint>

#include "common/services.h"

namespace lumora {
namespace {
// NUL bytes count as padding too, so zero-filled fields trim like blank-filled ones.
bool IsPadding(char c) { return c == ' ' || c == '\0'; }
}  // namespace

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsPadding(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string TrimBoth(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsPadding(text[begin])) ++begin;
  return TrimRight(text.substr(begin));
}

int FindLastOf(int start, std::string_view text, std::string_view pattern) {
  const int textLength = static_cast<int>(text.size());
  const int patternLength = static_cast<int>(pattern.size());
  // Turning away longer patterns here also keeps lastBegin at 1 or more.
  if (patternLength == 0 || patternLength > textLength) return 0;
  // Last 1-based position at which a match may begin.
  int lastBegin = textLength - patternLength + 1;
  // A start of -1 searches from the end; any other value caps where a match may begin, not where
  // it ends. With "ABAB", "AB" and start 2, the match at 3 is passed over and 1 is returned.
  if (start != -1) lastBegin = std::min(lastBegin, start);
  for (int begin = lastBegin; begin >= 1; --begin) {
    bool match = true;
    for (int i = 0; i < patternLength && match; ++i) {
      const char p = pattern[static_cast<std::size_t>(i)];
      match = (p == '?' || p == text[static_cast<std::size_t>(begin - 1 + i)]);
    }
    if (match) return begin;
  }
  return 0;
}

int CharCodeAt(std::string_view text, int position) {
  if (position < 1 || position > static_cast<int>(text.size())) return -1;
  // Going through unsigned char gives high CP437 bytes as 128-255, so none can be mistaken for the
  // -1 result.
  return static_cast<unsigned char>(text[static_cast<std::size_t>(position - 1)]);
}

void SetCharAt(std::string& text, int position, int code) {
  if (position < 1 || position > static_cast<int>(text.size())) return;
  text[static_cast<std::size_t>(position - 1)] = static_cast<char>(code);
}

std::int32_t ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // Blanks between digits are skipped, so "1 2" gives 12; any other non-digit, even a leading
    // "+", ends the number.
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Only the low 32 bits are kept, so the next multiplication by 10 cannot overflow 64 bits;
    // "4294967295" ends as -1.
    if (value > INT32_MAX) value %= (std::int64_t{1} << 32);  // keeps 32-bit arithmetic bounded
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t PowerOfTwo(int n) {
  if (n < 0 || n > 31) return 0;
  // Shifted unsigned so that n = 31 reaches the sign bit, giving -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(1) << n);
}

}  // namespace lumora
