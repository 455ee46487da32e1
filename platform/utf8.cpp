/*
 * Converts between UTF-8 bytes and code points, one character per call and with no state kept
 * between calls. Decoding takes the length and the second byte's range from the lead byte, then
 * shifts in six bits per continuation byte; encoding picks the form by the size of the value.
 */
#include "platform/utf8.h"

namespace lumora {

Utf8Step DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Step::kChar, 1, lead};

  std::size_t needed = 0;
  char32_t code_point = 0;
  // The allowed range of the second byte excludes overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0Fu;
    // After E0, a second byte below A0 would spell a value under 0x800; after ED, one above 9F
    // would reach the surrogates at D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8Step::kInvalid, 1, 0};
  }

  for (std::size_t i = 1; i <= needed; ++i) {
    if (i >= bytes.size()) return {Utf8Step::kIncomplete, i, 0};
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // The failing byte is left out of the length: E2 41 gives 1, so the 41 is decoded next as 'A'.
    if (byte < low || byte > high) return {Utf8Step::kInvalid, i, 0};
    code_point = (code_point << 6) | (byte & 0x3Fu);
    // Only the second byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  return {Utf8Step::kChar, needed + 1, code_point};
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = 0xFFFD;
  }
  auto put = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

}  // namespace lumora
