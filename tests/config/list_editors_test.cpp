// Which list-file editor F2 opens for each kind of list field.
#include "config/list_editors.h"

#include <gtest/gtest.h>

#include "config/bulletin_lists.h"
#include "config/doors_list.h"
#include "platform/keys.h"
#include "tests/support/list_editor_fixture.h"

namespace lumora {
namespace {

// Checks that each list kind maps to its own editor function, that kNone gives a null pointer
// callers must expect, and that EditListFile runs the chosen editor on the named file.
TEST(ListFileEditorsTest, OneEditorPerKind) {
  EXPECT_EQ(ListFileEditorFor(ListKind::kDownloadPaths), &EditDownloadPaths);
  EXPECT_EQ(ListFileEditorFor(ListKind::kBulletins), &EditBulletinList);
  EXPECT_EQ(ListFileEditorFor(ListKind::kDoors), &EditDoorsList);
  EXPECT_EQ(ListFileEditorFor(ListKind::kNone), nullptr);
}

class EditListFileTest : public testing::ListEditorTest {};

TEST_F(EditListFileTest, RunsTheKindsEditorOnTheFile) {
  console.Then([this] { EXPECT_EQ(console.Text(2, 33, 15), "Edit DOORS File"); });
  console.Type("game").Keys({key::kEscape, 'Y'});
  EditListFile(ctx, lists, ListKind::kDoors, "C:\\BBS\\DOORS.LST");
  // Typing fills the first item, in upper case; the others keep a new door's values, zeros, empty
  // texts and N.
  EXPECT_EQ(root.ReadFile("BBS/DOORS.LST"), "GAME,,0,,0,,0,N\r\n");
}

}  // namespace
}  // namespace lumora
