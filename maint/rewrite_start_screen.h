#pragma once
// How the pack [3] and the purge [4] start on screen, as lmrasm pack and
// purge start (StartRewrite in user_jobs.h): nothing replaced when nobody
// would be removed, a backup set first when backups are kept.
#include <string_view>

#include "maint/user_file_rewrite.h"

namespace lumora {

class MaintHost;

// Before the pack or the purge rewrites anything, with the lock held and
// the user files closed. False when the job is not to go on: nobody would
// be removed (said on rows 20 and 21, a key, then the index rebuilt as
// after every pack, and nothing else replaced) or the backup set could not
// be made (the failure shown). A backup set made is named on row 19.
bool StartRewriteOnScreen(MaintHost& app, std::string_view job, const RecordFilter& keeps);

}  // namespace lumora
