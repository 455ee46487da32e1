#pragma once
// Bringing the user files in line with conferences added during this run:
// the new conference numbers start with cleared flags for every user, and
// while there are more than 40 conferences the extended user file lmextusr
// grows to the new record width.
//
// Both passes work in blocks of many records per read and write. The
// progress line shows the first record of the block being worked on,
// redrawn by the clock (many times a second, never for every record or
// block), and the last record at the end.
#include <cstdint>
#include <string_view>

namespace lumora {

class Dos;

// The USERS pass, run only when the count changed and fewer than 40
// conferences were loaded: in every user record of MainDir + "\USERS" the
// flags of conferences min(loaded, now) .. 39 are cleared in the three flag
// sets at 193, 198 and 203. Flags of the conferences that existed before
// are never touched. False when a read or write failed (the records before
// it are done).
bool ClearNewConferenceFlags(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                             std::int32_t confCount);

// The extended pass, run only when conferences were added and there are now
// more than 40: builds the complete new MainDir + "\lmextusr.$$$", one
// record per user record of USERS (the old value block followed by zero
// bytes, each old flag set followed by blanks, the flags of the added
// conferences cleared), and only then renames it over lmextusr in one step.
// On any failure lmextusr is left untouched, the temporary stays beside it
// and the result is false. Without user records there is nothing to widen
// and both files are left alone.
bool WidenExtendedUserFile(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                           std::int32_t confCount);

// Both passes, each when its condition holds, with their headings and
// progress lines. False when a pass that ran failed.
bool UpdateUserFiles(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                     std::int32_t confCount);

}  // namespace lumora
