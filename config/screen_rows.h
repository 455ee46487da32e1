#pragma once
// The field rows of the settings screens and of the conference screen, over
// a given Settings or ConferenceRecord, for what checks values outside the
// screens with the screens' own rules (lmcfg import): every row's width,
// upper-casing, item-line rule and after() rule are the ones the screen
// edits with.
#include <vector>

#include "common/conference_record.h"
#include "common/settings.h"
#include "ui/edit_context.h"
#include "ui/field_chain.h"

namespace lumora {

std::vector<FieldRow> GeneralInfo1Rows(EditContext& ctx, Settings& s);  // [B]
std::vector<FieldRow> GeneralInfo2Rows(Settings& s);                   // [C]
std::vector<FieldRow> ModemNodeRows(Settings& s);                      // [D]
std::vector<FieldRow> FileLocations1Rows(Settings& s);                 // [E]
std::vector<FieldRow> FileLocations2Rows(Settings& s);                 // [F]
std::vector<FieldRow> SecurityLevelRows(Settings& s);                  // [G]
std::vector<FieldRow> FunctionKeyRows(Settings& s);                    // [H]
std::vector<FieldRow> ConferenceRows(ConferenceRecord& record);        // the conference screen

}  // namespace lumora
