#include "config/directory_path.h"

namespace lumora {
namespace {

void ShowRootRefusal(Dos& dos, const ScreenColours& colours, std::string_view path) {
  ScreenArea saved;
  const CursorState cursor = dos.GetCursor();
  dos.SaveScreenArea(1, 1, 25, 80, saved);
  dos.ClearBox(7, 20, 18, 60, Dos::MakeColour(15, 0));
  dos.DrawBox(6, 19, 18, 61, 2, Dos::MakeColour(14, 1));
  dos.PaintBox(7, 20, 17, 60, colours.monochrome ? Dos::MakeColour(15, 0) : Dos::MakeColour(8, 7));
  dos.PlayTone(2);
  dos.PrintAt("Path in Question: " + std::string(path) + "\\", 9, 29, Dos::MakeColour(15, 4));
  const int text = colours.monochrome ? Dos::MakeColour(7, 0) : Dos::MakeColour(4, 7);
  dos.PrintAt("You can not use a \x60root' directory", 11, 22, text);
  dos.PrintAt("to store Lumora files.  Specify", 12, 22, text);
  dos.PrintAt("a sub-directory for this purpose.", 13, 22, text);
  dos.PrintAt("Example: C:\\LMRA\\MSG\\", 15, 30, text);
  dos.Locate(17, 44);
  dos.ShowCursor(true);
  dos.PrintAt("Press a Key", 17, 33, 255);
  // Only an ordinary key closes the box; extended keys are passed over.
  while (dos.WaitKey() < 0) {
  }
  dos.ShowCursor(false);
  dos.RestoreScreenArea(1, 1, 25, 80, saved);
  CursorState restored = dos.GetCursor();
  restored.row = cursor.row;
  restored.col = cursor.col;
  dos.SetCursor(restored);
}

}  // namespace

int MakeDirectoryPath(Dos& dos, const ScreenColours& colours, std::string_view path) {
  if (MakeDirectoryLevels(dos, path)) return 0;
  ShowRootRefusal(dos, colours, path);
  return 1;
}

bool MakeDirectoryLevels(Dos& dos, std::string_view path) {
  // "C:", "C:\" and anything shorter name a root directory.
  if (path.size() < 4) return false;
  // Every level from the left; failures (the level exists, a bare drive
  // letter, no disk) are passed over.
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\') dos.MakeDir(path.substr(0, i));
  }
  dos.MakeDir(path);
  return true;
}

}  // namespace lumora
