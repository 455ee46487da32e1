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
#include <string>
#include <string_view>
#include <vector>

#include "common/file_transaction.h"

namespace lumora {

class Dos;

// The temporaries the update builds beside USERS and lmextusr.
std::string UsersTemporaryName(std::string_view mainDir);
std::string ExtendedTemporaryName(std::string_view mainDir);

// The conference count whose extended layout lmextusr has on disk (one
// record per user): the loaded count when it fits or the width says
// nothing; at most 40 when there is no extended file.
std::int32_t ExtendedWidthConfCount(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount);

// Whether UpdateUserFiles has anything to do.
bool UserFileUpdateNeeded(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                          std::int32_t confCount);

// The USERS pass, run only when the count changed and fewer than 40
// conferences were loaded: MainDir + "\USERS" is built anew as
// UsersTemporaryName with the flags of conferences min(loaded, now) .. 39
// cleared in the three flag sets at 193, 198 and 203 of every record, and
// renamed over USERS in one step. Flags of the conferences that existed
// before are never touched. False when a read or write failed (USERS is
// then as it was and no temporary is left).
bool ClearNewConferenceFlags(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                             std::int32_t confCount);

// The extended pass, run only when conferences were added and there are now
// more than 40: builds the complete new MainDir + "\lmextusr.$$$", one
// record per user record of USERS (the old value block followed by zero
// bytes, each old flag set followed by blanks, the flags of the added
// conferences cleared), which then replaces lmextusr in one step. False on
// a failure (lmextusr as it was, no temporary left). Without user records
// there is nothing to widen and nothing is written.
bool WidenExtendedUserFile(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                           std::int32_t confCount);

// Both passes, each when its condition holds, with their headings and
// progress lines, and the replacement of both files in one transaction in
// MainDir. The extended pass also runs when lmextusr is narrower than the
// conference count loaded (a run that added conferences and was not
// saved). False when a pass or the replacement failed; the live files are
// then as they were and no temporary is left.
[[nodiscard]] bool UpdateUserFiles(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                     std::int32_t confCount);

// The two halves of UpdateUserFiles for a save that replaces the user files
// in one transaction with files of its own: the replacements the passes
// make (none without user records), to be added to the transaction before
// it begins, and the passes themselves, which build those temporaries with
// their headings and progress lines and replace nothing. False when a pass
// failed; the caller's transaction then abandons the temporaries.
std::vector<FileReplacement> UserFileReplacements(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                                                  std::int32_t confCount);
[[nodiscard]] bool BuildUserFileTemporaries(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                                            std::int32_t confCount);

}  // namespace lumora
