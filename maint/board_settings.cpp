/*
 * Turns the command tail into a home directory, then fills one BoardSettings from the files there.
 * If srconfig cannot be opened, HasConfiguration stays false, but the conferences are still read.
 */
#include "maint/board_settings.h"

#include <algorithm>
#include <span>

#include "common/dos_file.h"
#include "common/services.h"

namespace lumora {

std::string HomeDirFromTail(Dos& dos, std::string_view commandTail) {
  std::string home(commandTail);
  if (home.empty()) home = std::string(1, static_cast<char>(dos.CurrentDrive())) + ":" + dos.CurrentDir("");
  // "C:\" becomes "C:", so a file name can be added after one backslash.
  if (!home.empty() && home.back() == '\\') home.pop_back();
  return home;
}

BoardSettings ReadBoardSettings(Dos& dos, std::string_view homeDir) {
  BoardSettings board;
  board.HomeDir = std::string(homeDir);
  DosFile file;
  if (file.Open(dos, board.HomeDir + "\\srconfig", OpenMode::kRead)) {
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Size())), '\0');
    bytes.resize(file.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
    file.Close();
    Settings settings;
    ReadSettingsText(bytes, settings);
    board.MainDir = settings.MainDir;
    board.UserIndexDir = settings.UserIndexDir;
    board.CoSysopFile = settings.CoSysopFile;
    board.HasConfiguration = true;
    // Defaults go into this copy only; the three paths above keep srconfig's values.
    board.Full = settings;
    // "C:" alone would mean the drive's current directory, so a root gets its backslash back.
    ApplyDefaults(board.Full, board.HomeDir.size() == 2 ? board.HomeDir + "\\" : board.HomeDir);
  }
  board.Conferences = ReadConferenceInfo(dos, ConferenceFileName(board.HomeDir));
  dos.ClearError();
  return board;
}

}  // namespace lumora
