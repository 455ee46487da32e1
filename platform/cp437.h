#pragma once
// Code page 437, the character set of the DOS screen and of the data files,
// and its mapping to Unicode for the terminal.

#include <string>
#include <string_view>

namespace lumora {

// The glyph that shows `code` on screen: the box drawing characters, the
// symbols of 0x01-0x1F and 0x7F, and a blank for 0x00. Every code has its
// own glyph, so the mapping can be inverted.
char32_t Cp437ToUnicode(unsigned char code);

// The CP437 code whose glyph is `c`, or -1 when CP437 has no such character.
// ASCII (U+0000-U+007F) maps to itself, so control characters and U+007F keep
// their codes as well as the glyphs standing for them.
int UnicodeToCp437(char32_t c);

// The nearest ASCII character (0x20-0x7E) to the glyph of `code`, for a
// terminal without UTF-8: letters lose their accents, the box lines become
// "-", "|" and "+", the shades "#".
char Cp437ToAscii(unsigned char code);

// The character of the VT100 alternate character set (terminfo's acsc
// names) that draws the glyph of `code`: the box lines (double ones as
// single), the shades and the block, a few symbols. 0 for every other code.
char Cp437ToAcs(unsigned char code);

// The glyphs of `text` in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// The CP437 codes of UTF-8 `text`. Characters CP437 cannot hold and
// malformed bytes are left out.
std::string Utf8ToCp437(std::string_view text);

}  // namespace lumora
