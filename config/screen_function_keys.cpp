/*
 * Edits ten text settings, one for each shifted function key, as a single screen. FunctionKeyRows
 * builds the fields from a table of member pointers, and EditFunctionKeys adds numbered labels on
 * the same rows before running them; RowOfKey serves both, which keeps label and value on one
 * line.
 */
#include "config/screen_function_keys.h"
#include "config/screen_rows.h"

#include <array>
#include <string>
#include <vector>

#include "config/help_topics.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

constexpr int kValueColumn = 22;
constexpr int kKeyWidth = 50;
constexpr int kHelpTopic = lmcfg_topic::kFunctionKeys;

// Key k sits at index k - 1, so the order here decides which setting each numbered line edits.
constexpr std::array<std::string Settings::*, 10> kKeys = {
    &Settings::ShiftFKey1, &Settings::ShiftFKey2, &Settings::ShiftFKey3, &Settings::ShiftFKey4,
    &Settings::ShiftFKey5, &Settings::ShiftFKey6, &Settings::ShiftFKey7, &Settings::ShiftFKey8,
    &Settings::ShiftFKey9, &Settings::ShiftFKey10,
};

// Key k (1-10) is on row 3 + 2k.
int RowOfKey(int k) { return 3 + 2 * k; }

}  // namespace

std::vector<FieldRow> FunctionKeyRows(Settings& s) {
  std::vector<FieldRow> fields;
  for (int k = 1; k <= 10; ++k) {
    fields.push_back(TextField(RowOfKey(k), kValueColumn, kHelpTopic, kKeyWidth,
                               s.*kKeys[static_cast<std::size_t>(k - 1)]));
  }
  return fields;
}

void EditFunctionKeys(EditContext& ctx, Settings& s) {
  std::vector<std::string> labelTexts;
  std::vector<FieldRow> fields = FunctionKeyRows(s);
  for (int k = 1; k <= 10; ++k) {
    // "Function Key #1  :" ... "Function Key #10 :": the colons line up.
    labelTexts.push_back("Function Key #" + std::to_string(k) + (k < 10 ? "  :" : " :"));
  }
  // A ScreenLabel does not own its text, so the labels are made only after labelTexts has stopped
  // growing; a reallocation would leave earlier ones dangling.
  std::vector<ScreenLabel> labels;
  for (int k = 1; k <= 10; ++k) labels.push_back({RowOfKey(k), 3, labelTexts[static_cast<std::size_t>(k - 1)]});
  RunSettingsScreen(ctx, labels, std::move(fields));
}

}  // namespace lumora
