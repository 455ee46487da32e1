#pragma once
// F2 on a list field of the conference screen: which list-file editor runs
// for which FieldEditState::ListKind.
#include <string>

#include "ui/edit_context.h"

namespace lumora {

// A list-file editor: edits the file named in FieldEditState::ListFileName.
using ListFileEditor = void (*)(EditContext& ctx);

struct ListFileEditorEntry {
  int kind;  // 1 directory list, 2 download paths, 3 bulletins, 4 doors
  ListFileEditor edit;
};

// The editor of a kind, or nullptr when there is none.
ListFileEditor ListFileEditorFor(int kind);

// The EditorHooks::editListFile of the program: runs the kind's editor on
// the file (nothing for a kind without one).
void EditListFile(EditContext& ctx, int kind, const std::string& file);

}  // namespace lumora
