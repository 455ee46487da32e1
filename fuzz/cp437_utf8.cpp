// CP437 and UTF-8: every CP437 text shows as UTF-8 that converts back to the
// same codes; any UTF-8 decodes step by step into characters that encode
// back to the same bytes, and malformed bytes are skipped, never read past.
#include "fuzz/fuzz_target.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

LUMORA_FUZZ_TARGET(cp437_utf8) {
  using namespace lumora;
  const std::string_view bytes = fuzz::AsText(data, size);
  FUZZ_CHECK(Utf8ToCp437(Cp437ToUtf8(bytes)) == bytes, "");
  std::string_view rest = bytes;
  std::string rebuilt;
  std::string valid;
  while (!rest.empty()) {
    const Utf8Step step = DecodeUtf8(rest);
    FUZZ_CHECK(step.length >= 1 || step.kind == Utf8Step::kIncomplete, "");
    FUZZ_CHECK(step.length <= rest.size(), "");
    if (step.kind == Utf8Step::kIncomplete) break;
    if (step.kind == Utf8Step::kChar) {
      std::string one;
      AppendUtf8(one, step.code_point);
      FUZZ_CHECK(one == rest.substr(0, step.length), "");
      valid += one;
      const int code = UnicodeToCp437(step.code_point);
      if (code >= 0) FUZZ_CHECK(Cp437ToUnicode(static_cast<unsigned char>(code)) == step.code_point || step.code_point < 0x80, "");
    }
    rest.remove_prefix(step.length);
  }
  // What CP437 can hold of valid UTF-8 shows as the same characters again.
  const std::string cp437 = Utf8ToCp437(valid);
  FUZZ_CHECK(Utf8ToCp437(Cp437ToUtf8(cp437)) == cp437, "");
  return 0;
}
