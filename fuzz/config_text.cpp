// The configuration as text ("lmcfg import"): any text is read or refused
// with its errors, never more conferences than 1024 and never fewer than
// the node has; a text that is taken, written out again and read against
// the configuration it made, is taken again and changes nothing.
#include <string>
#include <vector>

#include "common/conference_record.h"
#include "common/settings.h"
#include "config/config_text.h"
#include "fuzz/fuzz_target.h"
#include "ui/edit_context.h"

namespace {

// The node the texts are read against: the defaults of a first run with two
// conferences.
struct Node {
  lumora::Settings settings;
  std::vector<lumora::ConferenceRecord> conferences;
  Node() {
    lumora::Settings defaults;
    lumora::ApplyDefaults(defaults, "C:\\BBS");
    lumora::ReadSettingsText(lumora::WriteSettingsText(defaults), settings);
    lumora::ConferenceRecord main;
    main.ConfName = "MAIN BOARD";
    main.MsgBase = "C:\\BBS\\MSGS\\MAIN";
    main.MsgBlocks = 1;
    lumora::ConferenceRecord second = main;
    second.ConfName = "SECOND";
    second.MsgBase = "C:\\BBS\\MSGS\\SECOND";
    conferences = {main, second};
  }
};

}  // namespace

LUMORA_FUZZ_TARGET(config_text) {
  using namespace lumora;
  static const Node node;
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  board.Reset();
  ScreenColours colours = ScreenColours::For(false);
  FieldEditState state;
  EditContext ctx{board.GetDos(), colours, state, EditorHooks{}, nullptr};

  Settings settings = node.settings;
  std::vector<ConferenceRecord> conferences = node.conferences;
  std::vector<ConfigurationError> errors, notices;
  const bool taken =
      ReadConfigurationText(fuzz::AsText(data, size), ctx, "C:\\BBS", settings, conferences, &errors, &notices);
  if (!taken) {
    FUZZ_CHECK(!errors.empty(), "refused without an error");
    for (const ConfigurationError& e : errors) FUZZ_CHECK(!e.message.empty() && e.line >= 0, e.key);
    return 0;
  }
  FUZZ_CHECK(errors.empty(), errors.front().message);
  FUZZ_CHECK(conferences.size() >= node.conferences.size() && conferences.size() <= 1024,
             std::to_string(conferences.size()));

  // Written out and read back against what it made: taken, and the same.
  const std::string again = ConfigurationText(settings, conferences);
  Settings settings2 = settings;
  std::vector<ConferenceRecord> conferences2 = conferences;
  const bool retaken = ReadConfigurationText(again, ctx, "C:\\BBS", settings2, conferences2, &errors, &notices);
  FUZZ_CHECK(retaken, errors.empty() ? std::string() : errors.front().key + ": " + errors.front().message);
  FUZZ_CHECK(conferences2 == conferences, "the conferences changed");
  for (int line = 1; line <= kSettingsLineCount; ++line) {
    FUZZ_CHECK(SameSettingLine(settings2, settings, line), "line " + std::to_string(line) + " changed");
  }
  return 0;
}
