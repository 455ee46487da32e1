/*
 * Finds the editor for a list kind by a linear search of one constant table, then calls it with
 * the caller's context, list state and file name passed through unchanged.
 */
#include "config/list_editors.h"

#include <array>

#include "config/bulletin_lists.h"
#include "config/directory_list.h"
#include "config/doors_list.h"

namespace lumora {
namespace {

// A kind without a row here compiles but does nothing when edited; of two rows for one kind, the
// first wins.
constexpr std::array kListFileEditors = {
    ListFileEditorEntry{ListKind::kDirectories, EditDirectoryList},
    ListFileEditorEntry{ListKind::kDownloadPaths, EditDownloadPaths},
    ListFileEditorEntry{ListKind::kBulletins, EditBulletinList},
    ListFileEditorEntry{ListKind::kDoors, EditDoorsList},
};

}  // namespace

ListFileEditor ListFileEditorFor(ListKind kind) {
  for (const ListFileEditorEntry& entry : kListFileEditors) {
    if (entry.kind == kind) return entry.edit;
  }
  return nullptr;
}

void EditListFile(EditContext& ctx, ListEditing& lists, ListKind kind, const std::string& file) {
  const ListFileEditor edit = ListFileEditorFor(kind);
  if (edit == nullptr) return;
  edit(ctx, lists, file);
}

}  // namespace lumora
