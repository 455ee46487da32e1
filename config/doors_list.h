#pragma once
// The doors list of a conference: a text file of one door per line, edited
// with the line-list editor.
#include "ui/edit_context.h"

namespace lumora {

// Edits the doors list named in FieldEditState::ListFileName: file name,
// password, security level, login, SYS and shell options and the door's
// directory, one door per line.
void EditDoorsList(EditContext& ctx);

}  // namespace lumora
