#pragma once
// Making sure a configured directory exists. Board files are never stored in
// a root directory: a root path is refused with a message box.
#include <string>
#include <string_view>

#include "common/dos_path.h"
#include "common/services.h"
#include "ui/edit_context.h"

namespace lumora {

// 1 when the path was refused as a root directory (after the sysop read the
// box); 0 otherwise, whether or not every level could be created.
int MakeDirectoryPath(Dos& dos, const ScreenColours& colours, std::string_view path);

// The levels of MakeDirectoryPath without its box: false, with nothing
// made, for a root path ("C:", "C:\" and anything shorter); true otherwise,
// whether or not every level could be created.
bool MakeDirectoryLevels(Dos& dos, std::string_view path);

}  // namespace lumora
