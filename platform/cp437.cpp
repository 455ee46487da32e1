#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.h"

namespace lumora {
namespace {

// 0x00 is shown as FIGURE SPACE: a blank cell, but not the same character as
// 0x20 or 0xFF (NO-BREAK SPACE), so the glyph still names its code.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x2007, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00: _ ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08: ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10: ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18: ↑ ↓ → ← ∟ ↔ ▲ ▼
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20:   ! " # $ % & '
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28: ( ) * + , - . /
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30: 0 1 2 3 4 5 6 7
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38: 8 9 : ; < = > ?
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40: @ A B C D E F G
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48: H I J K L M N O
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50: P Q R S T U V W
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58: X Y Z [ \ ] ^ _
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60: ` a b c d e f g
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68: h i j k l m n o
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70: p q r s t u v w
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78: x y z { | } ~ ⌂
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80: Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88: ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90: É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98: ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0: á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8: ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8: ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0: └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8: ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8: ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0: α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8: Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8: ° ∙ · √ ⁿ ² ■ _
};

struct GlyphCode {
  char32_t glyph;
  unsigned char code;
};

// Every glyph with its code, sorted by glyph for a binary search.
constexpr auto kByGlyph = [] {
  std::array<GlyphCode, 256> table{};
  for (std::size_t code = 0; code < 256; ++code) {
    table[code] = {kGlyphs[code], static_cast<unsigned char>(code)};
  }
  std::sort(table.begin(), table.end(),
            [](const GlyphCode& a, const GlyphCode& b) { return a.glyph < b.glyph; });
  return table;
}();

}  // namespace

char32_t Cp437ToUnicode(unsigned char code) { return kGlyphs[code]; }

int UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  const auto* it = std::lower_bound(
      kByGlyph.begin(), kByGlyph.end(), c,
      [](const GlyphCode& entry, char32_t value) { return entry.glyph < value; });
  if (it == kByGlyph.end() || it->glyph != c) return -1;
  return it->code;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) AppendUtf8(out, kGlyphs[static_cast<unsigned char>(ch)]);
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Step step = DecodeUtf8(text);
    if (step.kind == Utf8Step::kChar) {
      const int code = UnicodeToCp437(step.code_point);
      if (code >= 0) out.push_back(static_cast<char>(code));
    }
    // A sequence cut short at the end of the text is malformed too.
    text.remove_prefix(step.length);
  }
  return out;
}

}  // namespace lumora

namespace lumora {
namespace {

// CP437 0x80-0xFF as ASCII.
constexpr char kAsciiHigh[129] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"    // 80-9F
    "aiounNao?--22!<>###|++++++|+++++"    // A0-BF
    "++++-++++++++=+++++++++++++#####"    // C0-DF
    "aBGpSsmtFTOd8fEn=+><||/=o..Vn2# ";   // E0-FF
// 0x00-0x1F as ASCII (0x7F is the house, "^").
constexpr char kAsciiLow[33] = " oovvvv*oOo??dd*><|!PS-|^v><L-^v";

}  // namespace

char Cp437ToAscii(unsigned char code) {
  if (code < 0x20) return kAsciiLow[code];
  if (code == 0x7F) return '^';
  if (code < 0x80) return static_cast<char>(code);
  return kAsciiHigh[code - 0x80];
}

char Cp437ToAcs(unsigned char code) {
  switch (code) {
    case 0xB3: case 0xBA: return 'x';                       // vertical lines
    case 0xC4: case 0xCD: return 'q';                       // horizontal lines
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';  // upper left corners
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';  // upper right
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';  // lower left
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';  // lower right
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';  // tees pointing right
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';  // tees pointing left
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';  // tees pointing down
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';  // tees pointing up
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';  // crosses
    case 0xB0: case 0xB1: case 0xB2: return 'a';            // shades
    case 0xDB: return '0';                                   // full block
    case 0xF8: return 'f';                                   // degree
    case 0xF1: return 'g';                                   // plus-minus
    case 0xF3: return 'y';                                   // less or equal
    case 0xF2: return 'z';                                   // greater or equal
    case 0xE3: return '{';                                   // pi
    case 0x9C: return '}';                                   // pound
    case 0xF9: case 0xFA: case 0x07: return '~';             // bullets
    case 0x18: case 0x1E: return '-';                        // up arrows
    case 0x19: case 0x1F: return '.';                        // down arrows
    case 0x1B: case 0x11: return ',';                        // left arrows
    case 0x1A: case 0x10: return '+';                        // right arrows
    default: return 0;
  }
}

}  // namespace lumora
