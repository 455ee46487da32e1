#pragma once
// Strict UTF-8 decoding and encoding. Overlong forms, surrogates and code
// points above U+10FFFF are malformed.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora {

struct Utf8Step {
  enum Kind {
    kChar,        // a whole character of `length` bytes
    kIncomplete,  // the bytes so far are a valid start; more are needed
    kInvalid,     // `length` bytes are malformed and should be skipped
  };
  Kind kind;
  std::size_t length;
  char32_t code_point;
};

// Decodes the character at the front of `bytes` (which must not be empty).
// A malformed sequence is reported with the length of its longest valid
// start (at least 1), so the byte that broke it is looked at again.
Utf8Step DecodeUtf8(std::string_view bytes);

// Appends the UTF-8 form of `code_point`; invalid code points append U+FFFD.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace lumora
