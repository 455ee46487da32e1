#include "maint/user_file_job.h"

#include "maint/user_file_rewrite.h"

namespace lumora {

RewriteFailureText DescribeFailure(const UserFileRewriter& rewriter, std::string_view liveBackups) {
  const std::string& file = rewriter.FailedFile();
  const std::string unchanged = "The user files are unchanged.";
  switch (rewriter.FailedStage()) {
    case RewriteStage::kOpen:
      return {"Unable to open " + file, unchanged};
    case RewriteStage::kCopy:
      return {"Unable to copy the user files: error on " + file, unchanged};
    case RewriteStage::kBackup:
      return {"Unable to write the backup " + file, unchanged};
    case RewriteStage::kSwap:
      return {"Unable to replace " + file, unchanged};
    case RewriteStage::kUndo:
      return {"Unable to replace " + file,
              "Restore the user files from " + std::string(liveBackups)};
    case RewriteStage::kNone:
      break;
  }
  return {};
}

}  // namespace lumora
