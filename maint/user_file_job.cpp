/*
 * Reports failed work on the user files to the operator and guards jobs with a lock.
 * DescribeFailure turns the stage where a rewrite stopped into two lines of text, and
 * ShowRewriteFailure displays such a pair and waits for a key; a failed record write and a refused
 * lock use the same display. JobLockGuard keeps its nesting count in the shared LmrasmState, so
 * guards may be nested within one job.
 */
#include "maint/user_file_job.h"

#include "common/services.h"
#include "maint/maint_host.h"
#include "maint/user_file_rewrite.h"
#include "platform/dos_errors.h"

namespace lumora {

RewriteFailureText DescribeFailure(const UserFileRewriter& rewriter, std::string_view liveBackups) {
  const std::string& file = rewriter.FailedFile();
  const std::string cause = ": " + DosErrorText(rewriter.FailedError());
  // The replacement's own line names its step, the file and the cause.
  const std::string swap = rewriter.SwapFailure().empty() ? "Unable to replace " + file + cause : rewriter.SwapFailure();
  const std::string unchanged = "The user files are unchanged.";
  switch (rewriter.FailedStage()) {
    case RewriteStage::kOpen:
      if (!rewriter.ReadProblemText().empty()) return {file + " " + rewriter.ReadProblemText(), unchanged};
      return {"Unable to open " + file + cause, unchanged};
    case RewriteStage::kCopy:
      return {rewriter.SwapFailure().empty() ? "Unable to copy the user files: error on " + file + cause : swap,
              unchanged};
    case RewriteStage::kBackup:
    case RewriteStage::kRecord:
    case RewriteStage::kSwap:
      return {swap, unchanged};
    // From this stage on the text stops promising unchanged files and points to the next start
    // instead.
    case RewriteStage::kFinish:
      return {swap, "It is completed at the next start."};
    case RewriteStage::kUndo:
      return {swap, "The job is completed at the next start; backups: " + std::string(liveBackups)};
    case RewriteStage::kNone:
      break;
  }
  return {};
}

void ShowRewriteFailure(MaintHost& app, const RewriteFailureText& text) {
  Dos& dos = app.GetDos();
  app.WarningTune();
  // 76 characters from column 3 end at column 78, so a long cause or path is cut rather than
  // wrapped.
  dos.PrintAt(text.what.substr(0, 76), 20, 3, app.ColourAttr(15, 4));
  dos.PrintAt(text.files.substr(0, 76), 21, 3, app.ColourAttr(15, 4));
  app.SetColour(11, 1);
  dos.Locate(22, 1);
  dos.ShowCursor(true);
  app.WaitKey();
}

void ShowUserWriteFailure(MaintHost& app, std::int32_t record) {
  ShowRewriteFailure(app, {"Unable to write user record " + std::to_string(record) + " to the user files!",
                           "It may be saved in part: check it and save it again."});
}

JobLockGuard::JobLockGuard(MaintHost& app, std::string_view holder) : app_(app) {
  LmrasmState& state = app.State();
  // Only the outermost guard acquires; a nested one finds the depth above 0 and just counts
  // itself.
  if (state.jobLockDepth == 0 && !state.jobLock.Acquire(app.GetDos(), state.MainDir, holder)) {
    // Keys typed ahead were meant for the job, not for this message.
    app.GetDos().DiscardKeys();
    ShowRewriteFailure(app, {state.jobLock.Message(), "Nothing was changed."});
    // The depth was not raised here, so held_ must stay unset or the destructor would lower it.
    return;
  }
  ++state.jobLockDepth;
  held_ = true;
}

JobLockGuard::~JobLockGuard() {
  if (!held_) return;
  LmrasmState& state = app_.State();
  // With two nested guards the depth goes 2, 1, 0, and the lock is released only at 0.
  if (--state.jobLockDepth == 0) state.jobLock.Release();
}

}  // namespace lumora
