#pragma once
// Golden screens: the part of the screen a test expects, written as text
// with an attribute mask under it instead of one attribute number per cell.
//
//   const ColourLegend colours = {{'T', kTitleColour}, {'y', Colour(14, 0)}};
//   EXPECT_TRUE(ShowsGolden(console, colours, {
//       {2, 25, "Bulletin List (BLT.LST) Editor",
//               "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
//       {8, 2,  "   2)  C:\\B\\TWO",
//               "       yyyyyyyyy"},
//   }));
//
// Each mask letter names a colour of the legend; a blank in the mask leaves
// that cell's attribute unchecked, and a mask shorter than its text checks
// only the cells it covers; a row of no text checks only the attributes
// its mask covers. The text is CP437, as the screen holds it. On a
// mismatch the message shows the expected and the actual row with its mask
// ('?' for an attribute the legend has no letter for).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_console.h"

namespace lumora::testing {

using ColourLegend = std::map<char, std::uint8_t>;

// The attribute of a foreground (0-15) on a background (0-7).
constexpr std::uint8_t Colour(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 15) | (background & 7) << 4);
}

struct GoldenRow {
  int row;
  int column;
  std::string_view text;
  std::string_view mask = {};
};

::testing::AssertionResult ShowsGolden(const HeadlessConsole& console, const ColourLegend& legend,
                                       const std::vector<GoldenRow>& rows);

}  // namespace lumora::testing
