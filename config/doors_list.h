#pragma once
// The doors list of a conference: a text file of one door per line, edited
// with the line-list editor.
#include <string>

#include "config/line_list_editor.h"
#include "ui/edit_context.h"

namespace lumora {

// Edits the doors list in `file`: file name, password, security level,
// login, SYS and shell options and the door's directory, one door per line.
void EditDoorsList(EditContext& ctx, ListEditing& lists, const std::string& file);

}  // namespace lumora
