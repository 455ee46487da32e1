#pragma once
// A fresh board with an edit context: colours, field edit state, and a help
// hook that records the topics shown. No program keys: the editing keys only
// (ConfigEditTest adds the configuration utility's).
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/edit_context.h"
#include "tests/support/board_fixture.h"

namespace lumora::testing {

// A key script item: a DOS key code, or a text typed key by key.
struct KeyItem {
  std::vector<int> codes;
  KeyItem(int code) : codes{code} {}  // NOLINT: implicit by design
  KeyItem(const char* text) {         // NOLINT: implicit by design
    for (const char* c = text; *c != '\0'; ++c) codes.push_back(static_cast<unsigned char>(*c));
  }
};
inline std::vector<int> KeySequence(std::initializer_list<KeyItem> items) {
  std::vector<int> out;
  for (const KeyItem& item : items) out.insert(out.end(), item.codes.begin(), item.codes.end());
  return out;
}

class EditTest : public BoardTest {
 protected:
  explicit EditTest(bool monochrome = false) : colours(ScreenColours::For(monochrome)) {
    ctx.hooks.showHelp = [this] { helpShown.push_back(state.HelpTopic); };
  }
  void Script(const std::vector<int>& keys) {
    for (int k : keys) console.Key(k);
  }
  void Script(std::initializer_list<KeyItem> items) { Script(KeySequence(items)); }

  ScreenColours colours;
  FieldEditState state;
  EditContext ctx{dos, colours, state, {}};
  std::vector<int> helpShown;
};

}  // namespace lumora::testing

namespace lumora {

// Names for test messages.
inline void PrintTo(FieldExit exit, std::ostream* os) {
  switch (exit) {
    case FieldExit::kNext: *os << "kNext"; return;
    case FieldExit::kPrevious: *os << "kPrevious"; return;
    case FieldExit::kLeave: *os << "kLeave"; return;
  }
}
inline void PrintTo(Command command, std::ostream* os) {
  *os << "Command " << static_cast<int>(command);
}

}  // namespace lumora
