#include "config/list_editors.h"

#include <array>

#include "config/bulletin_lists.h"
#include "config/doors_list.h"

namespace lumora {
namespace {

constexpr std::array kListFileEditors = {
    ListFileEditorEntry{2, EditDownloadPaths},
    ListFileEditorEntry{3, EditBulletinList},
    ListFileEditorEntry{4, EditDoorsList},
};

}  // namespace

ListFileEditor ListFileEditorFor(int kind) {
  for (const ListFileEditorEntry& entry : kListFileEditors) {
    if (entry.kind == kind) return entry.edit;
  }
  return nullptr;
}

void EditListFile(EditContext& ctx, int kind, const std::string& file) {
  const ListFileEditor edit = ListFileEditorFor(kind);
  if (edit == nullptr) return;
  ctx.state.ListFileName = file;
  edit(ctx);
}

}  // namespace lumora
