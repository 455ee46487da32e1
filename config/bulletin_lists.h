#pragma once
// The bulletin list and the download path list of a conference: record
// files edited with the line-list editor.
#include "ui/edit_context.h"

namespace lumora {

// Edits the bulletin list (BLT.LST) named in FieldEditState::ListFileName:
// one cell per line, the bulletin's path and file name.
void EditBulletinList(EditContext& ctx);

// Edits the download path list (DLPATH.LST) named in
// FieldEditState::ListFileName: a directory and a security level per line.
void EditDownloadPaths(EditContext& ctx);

}  // namespace lumora
