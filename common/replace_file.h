#pragma once
// Replacing a file by a complete new one in a single step. DOS can only
// delete the old file and then rename the new one, which leaves a moment
// with neither under the old name; on the host, rename(2) over an existing
// file is atomic, so at every moment the name holds either the whole old
// file or the whole new one.
#include <string_view>

namespace lumora {

class Dos;

// Renames source over target (both DOS names, on the same drive). The new
// file's data is flushed to the disk before the rename and the directory
// after it, so that a crash leaves one of the two complete. On failure the
// error state is set, false is returned and both files are as they were.
bool ReplaceFile(Dos& dos, std::string_view source, std::string_view target);

}  // namespace lumora
