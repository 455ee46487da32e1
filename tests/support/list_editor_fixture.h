#pragma once
// A list-file editor under test: the edit context of ConfigEditTest with a list
// file on drive C:, the editor run on it, and helpers to build and read the
// file's records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/list_editors.h"
#include "tests/support/config_edit_fixture.h"

namespace lumora::testing {

class ListEditorTest : public ConfigEditTest {
 protected:
  // Runs the editor of `kind` on the DOS file name with the keys scripted
  // so far, and expects it to have read every key.
  void RunEditor(ListKind kind, const std::string& file) {
    ListFileEditorFor(kind)(ctx, lists, file);
    EXPECT_TRUE(console.ScriptDone()) << "every scripted key is read\n" << console.Dump();
  }
  ListEditing lists;
  // Runs a check at this point of the key script.
  void Check(std::function<void()> check) { console.Then(std::move(check)); }
  // The text from a column to the end of the screen line, without trailing
  // blanks.
  std::string From(int row, int column) const {
    return TrimRight(console.Text(row, column, 81 - column));
  }

  // Records of blank-padded texts (30 characters each).
  static std::string PathRecords(const std::vector<std::string>& paths) {
    std::string bytes;
    for (const std::string& path : paths) bytes += path + std::string(30 - path.size(), ' ');
    return bytes;
  }
  // Download path records: the path padded to 30, the level little-endian.
  static std::string DownloadRecord(const std::string& path, int level) {
    const auto raw = static_cast<unsigned>(static_cast<std::uint16_t>(level));
    return path + std::string(30 - path.size(), ' ') + static_cast<char>(raw & 0xff) +
           static_cast<char>(raw >> 8);
  }
};

}  // namespace lumora::testing
