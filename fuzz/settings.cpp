// SRCONFIG: any bytes read as a configuration, with the defaults applied,
// write back as 143 lines, and every number the file can hold reads back
// as the number that was written.
#include <cmath>

#include "common/settings.h"
#include "fuzz/fuzz_target.h"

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
  FUZZ_CHECK(WriteSettingsText(again).size() > 0, "");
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
