/*
 * Compares expected rows of text and colour letters with the console's cells and collects every
 * mismatch into one message. The legend is used in both directions: from letter to attribute when
 * checking, and from attribute back to letter when describing a failed row.
 */
#include "tests/support/golden_screen.h"

namespace lumora::testing {
namespace {

// The mask of the cells as they are, in the legend's letters.
std::string ActualMask(const HeadlessConsole& console, const ColourLegend& legend, int row,
                       int column, std::size_t length) {
  std::string mask;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t attr = console.Attr(row, column + static_cast<int>(i));
    char letter = '?';
    // The legend is a map ordered by letter, so when two letters share an attribute the lower one
    // is shown.
    for (const auto& [name, colour] : legend) {
      if (colour == attr) {
        letter = name;
        break;
      }
    }
    mask.push_back(letter);
  }
  return mask;
}

}  // namespace

::testing::AssertionResult ShowsGolden(const HeadlessConsole& console, const ColourLegend& legend,
                                       const std::vector<GoldenRow>& rows) {
  std::string failures;
  for (const GoldenRow& golden : rows) {
    // A row of no text checks only the attributes its mask covers.
    const std::size_t length = golden.text.empty() ? golden.mask.size() : golden.text.size();
    const std::string text = console.Text(golden.row, golden.column, static_cast<int>(length));
    const bool textMatches = golden.text.empty() || text == golden.text;
    bool coloursMatch = true;
    // Text "ABC" with mask "T y" checks the attributes of the first and third cells only; mask
    // letters beyond the text are ignored.
    for (std::size_t i = 0; i < golden.mask.size() && i < length; ++i) {
      const char letter = golden.mask[i];
      if (letter == ' ') continue;
      const auto wanted = legend.find(letter);
      // An unknown letter is a mistake in the expectation itself, so it ends the check at once and
      // drops mismatches gathered from earlier rows.
      if (wanted == legend.end()) {
        return ::testing::AssertionFailure() << "mask letter '" << letter << "' of row " << golden.row
                                             << " is not in the legend";
      }
      if (console.Attr(golden.row, golden.column + static_cast<int>(i)) != wanted->second) {
        coloursMatch = false;
      }
    }
    if (textMatches && coloursMatch) continue;
    // The actual mask covers the full length, including cells the expected mask left unchecked.
    failures += "row " + std::to_string(golden.row) + ", column " + std::to_string(golden.column) +
                ":\n  expected \"" + std::string(golden.text) + "\"\n           \"" +
                std::string(golden.mask) + "\"\n  actual   \"" + text + "\"\n           \"" +
                ActualMask(console, legend, golden.row, golden.column, length) +
                "\"\n";
  }
  if (failures.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << failures;
}

}  // namespace lumora::testing
