#pragma once
// EditTest with the configuration utility's keys in the edit context, and
// hooks that record what F2 and F3 asked for (external editor runs,
// list-file editor runs).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/field_keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora::testing {

class ConfigEditTest : public EditTest {
 protected:
  explicit ConfigEditTest(bool monochrome = false) : EditTest(monochrome) {
    ctx.keys = &keys;
    run.hooks.editWithExternalEditor = [this](int key, const std::string& file) {
      externalEdits.emplace_back(key, file);
    };
    run.hooks.editListFile = [this](ListKind kind, const std::string& file) {
      listEdits.emplace_back(kind, file);
      if (onListEdit) onListEdit();
    };
  }

  FieldKeyRun run;
  ConfigFieldKeys keys{run};
  std::vector<std::pair<int, std::string>> externalEdits;
  std::vector<std::pair<ListKind, std::string>> listEdits;
  std::function<void()> onListEdit;
};

}  // namespace lumora::testing
