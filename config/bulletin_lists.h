#pragma once
// The bulletin list and the download path list of a conference: record
// files edited with the line-list editor.
#include <string>

#include "config/line_list_editor.h"
#include "ui/edit_context.h"

namespace lumora {

// Edits the bulletin list (BLT.LST) in `file`: one cell per line, the
// bulletin's path and file name.
void EditBulletinList(EditContext& ctx, ListEditing& lists, const std::string& file);

// Edits the download path list (DLPATH.LST) in `file`: a directory and a
// security level per line.
void EditDownloadPaths(EditContext& ctx, ListEditing& lists, const std::string& file);

}  // namespace lumora
