#pragma once
// Replacing one file by a complete new one in a single step: a transaction
// of one file (common/file_transaction.h). The new file is flushed before
// the rename and the directory after it, so a crash leaves one of the two
// complete. On failure the error state is set, false is returned and both
// files are as they were.
#include "common/file_transaction.h"
