#pragma once
// The conference configuration screen: one conference record's name,
// message base, security levels, upload files and locations, the menu and
// list files of its bulletins, doors and file directories, the download
// path list, the directory index file and four options.
#include <string>

#include "common/conference_record.h"
#include "common/dos_path.h"
#include "common/services.h"
#include "ui/edit_context.h"

namespace lumora {

// What the screen keeps between calls: the labels are drawn once per visit
// of the conference part of the menu and saved (rows 2-25); while the sysop
// pages through conferences they are restored instead of redrawn.
struct ConferenceScreenMemory {
  bool labelsShown = false;
  ScreenArea labels;
};

// Shows the labels (or restores them), the title "Editing Conference
// Configuration # n" and the values of `record`, then edits its fields in
// their circular chain until one leaves (FieldExit::kLeave);
// FieldEditState::ExitCommand then tells where to go (kPageUp, kPageDown or
// another command). The values are stored into `record` as each field is
// left. A message path whose directory is refused (a root directory, or no
// directory at all) keeps the sysop in that field; an accepted message base
// directory is created at once.
void EditConference(EditContext& ctx, ConferenceScreenMemory& memory, ConferenceRecord& record,
                    int conferenceNumber);

}  // namespace lumora
