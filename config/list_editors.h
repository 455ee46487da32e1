#pragma once
// F2 on a list field of the conference screen: which list-file editor runs
// for which kind of list.
#include <string>

#include "config/field_keys.h"
#include "config/line_list_editor.h"
#include "ui/edit_context.h"

namespace lumora {

// A list-file editor: edits the file, with what the list editors keep for
// the run.
using ListFileEditor = void (*)(EditContext& ctx, ListEditing& lists, const std::string& file);

struct ListFileEditorEntry {
  ListKind kind;
  ListFileEditor edit;
};

// The editor of a kind, or nullptr when there is none.
ListFileEditor ListFileEditorFor(ListKind kind);

// The FieldKeyHooks::editListFile of the program: runs the kind's editor on
// the file (nothing for a kind without one).
void EditListFile(EditContext& ctx, ListEditing& lists, ListKind kind, const std::string& file);

}  // namespace lumora
