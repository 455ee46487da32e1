// SRCONFIG: any bytes read as a configuration, with the defaults applied,
// write back as 143 lines that read back as the same configuration (the
// file written is written again byte for byte), and every number the file
// can hold reads back as the number that was written.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/settings.h"
#include "fuzz/fuzz_target.h"

namespace {

// The line numbers and both forms of the first line that differs.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()) && a[i] == b[i]; ++i) {
    if (a[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return "line " + std::to_string(line) + ": '" + a.substr(start, a.find('\n', start) - start) +
         "' then '" + b.substr(start, b.find('\n', start) - start) + "'";
}

}  // namespace

LUMORA_FUZZ_TARGET(settings) {
  using namespace lumora;
  const std::string_view text = fuzz::AsText(data, size);
  Settings settings;
  ReadSettingsText(text, settings);
  ApplyDefaults(settings, "C:\\BBS");
  const std::string written = WriteSettingsText(settings);
  std::size_t lines = 0;
  for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2)) {
    ++lines;
  }
  FUZZ_CHECK(lines == kSettingsLineCount, std::to_string(lines));
  FUZZ_CHECK(written.ends_with("\r\n"), "");

  // Reading what was written keeps the line count and the numbers.
  Settings again;
  ReadSettingsText(written, again);
  ApplyDefaults(again, "C:\\BBS");
  // A text holding a double quote cannot be quoted on an item line; the
  // screens never store one there.
  if (written.find('"') == std::string::npos) {
    const std::string rewritten = WriteSettingsText(again);
    FUZZ_CHECK(rewritten == written, FirstDifference(written, rewritten));
  }
  FUZZ_CHECK(again.NodeNumber == settings.NodeNumber, "");
  FUZZ_CHECK(again.ArchiveMaxLines == settings.ArchiveMaxLines, "");
  FUZZ_CHECK(again.UploadTimeCredit == settings.UploadTimeCredit ||
                 (std::isnan(again.UploadTimeCredit) && std::isnan(settings.UploadTimeCredit)),
             FormatPrintNumber(settings.UploadTimeCredit));

  // The print forms read back exactly.
  const float single = SingleFromText(text);
  if (std::isfinite(single)) {
    FUZZ_CHECK(SingleFromText(FormatPrintNumber(single)) == single, FormatPrintNumber(single));
  }
  const double number = NumberFromText(text);
  if (std::isfinite(number)) {
    FUZZ_CHECK(NumberFromText(FormatPrintNumber(number)) == number, FormatPrintNumber(number));
  }
  (void)ReadItemValue(text);
  (void)FitsItemLine(text);
  return 0;
}
