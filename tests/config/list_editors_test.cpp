// Which list-file editor F2 opens for each kind of list field.
#include "config/list_editors.h"

#include <gtest/gtest.h>

#include "config/bulletin_lists.h"
#include "config/doors_list.h"
#include "platform/keys.h"
#include "tests/support/list_editor_fixture.h"

namespace lumora {
namespace {

TEST(ListFileEditorsTest, OneEditorPerKind) {
  EXPECT_EQ(ListFileEditorFor(2), &EditDownloadPaths);
  EXPECT_EQ(ListFileEditorFor(3), &EditBulletinList);
  EXPECT_EQ(ListFileEditorFor(4), &EditDoorsList);
  EXPECT_EQ(ListFileEditorFor(0), nullptr);
  EXPECT_EQ(ListFileEditorFor(5), nullptr);
}

class EditListFileTest : public testing::ListEditorTest {};

TEST_F(EditListFileTest, RunsTheKindsEditorOnTheFile) {
  console.Then([this] { EXPECT_EQ(console.Text(2, 33, 15), "Edit DOORS File"); });
  console.Type("game").Keys({key::kEscape, 'Y'});
  EditListFile(ctx, 4, "C:\\BBS\\DOORS.LST");
  EXPECT_EQ(state.ListFileName, "C:\\BBS\\DOORS.LST");
  EXPECT_EQ(root.ReadFile("BBS/DOORS.LST"), "GAME,,0,,0,,0,N\r\n");
}

}  // namespace
}  // namespace lumora
