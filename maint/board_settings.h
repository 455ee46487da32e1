#pragma once
// What lmrasm reads of a board at start-up, from its home directory: the
// settings of SRCONFIG, the board's paths made from them, and what it keeps
// of each conference.
#include <string>
#include <string_view>
#include <vector>

#include "common/board.h"
#include "common/settings.h"
#include "common/user_files.h"

namespace lumora {

class Dos;

struct BoardSettings {
  std::string HomeDir;       // no trailing backslash
  std::string MainDir;       // SRCONFIG line 3
  std::string UserIndexDir;  // SRCONFIG line 135
  std::string CoSysopFile;   // SRCONFIG line 138
  bool HasConfiguration = false;  // HomeDir + "\srconfig" could be read
  // Every setting, with the defaults LMCFG applies when run in HomeDir.
  Settings Full;
  std::vector<ConferenceInfo> Conferences;

  // The board's files, from the four paths above.
  BoardPaths Paths() const { return BoardPaths::Of(HomeDir, MainDir, UserIndexDir, CoSysopFile); }
};

// The home directory as lmrasm takes it: the command tail, else the current
// drive and directory, with one trailing backslash removed.
std::string HomeDirFromTail(Dos& dos, std::string_view commandTail);

// Lines 3, 135 and 138 of HomeDir + "\srconfig" and the conferences of
// HomeDir + "\LMCONF.@@@".
BoardSettings ReadBoardSettings(Dos& dos, std::string_view homeDir);

}  // namespace lumora
