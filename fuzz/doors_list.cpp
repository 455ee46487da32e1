// The doors list: any text parses into doors, and the doors written as the
// editor writes them parse back into the same doors (texts without their
// trailing blanks, which the list never stores; a NUL byte is kept).
#include "config/list_records.h"
#include "fuzz/fuzz_target.h"

LUMORA_FUZZ_TARGET(doors_list) {
  using namespace lumora;
  const std::vector<DoorEntry> doors = ParseDoorsFile(fuzz::AsText(data, size));
  const std::string written = FormatDoorsFile(doors);
  const std::vector<DoorEntry> again = ParseDoorsFile(written);
  FUZZ_CHECK(again.size() == doors.size(), std::to_string(doors.size()) + " -> " + std::to_string(again.size()));
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  for (std::size_t i = 0; i < doors.size(); ++i) {
    DoorEntry expected = doors[i];
    expected.FileName = trimmed(expected.FileName);
    expected.Password = trimmed(expected.Password);
    expected.Path = trimmed(expected.Path);
    expected.Shell = trimmed(expected.Shell);
    FUZZ_CHECK(again[i] == expected, "door " + std::to_string(i + 1) + ": " + FormatDoorLine(doors[i]));
  }
  FUZZ_CHECK(FormatDoorsFile(again) == written, "");
  return 0;
}
