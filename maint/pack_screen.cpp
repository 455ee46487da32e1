#include "maint/pack_screen.h"

#include <optional>
#include <string>

#include "common/services.h"
#include "maint/user_file_job.h"
#include "maint/user_file_rewrite.h"

namespace lumora {
namespace {

int WaitForKey(Dos& dos) {
  int key = 0;
  while ((key = dos.ReadKeyNoWait()) == 0) {
  }
  return key;
}

// The failure lines below the progress, then a key so they can be read
// before the menu comes back.
void ShowFailure(UserFileJobHost& host, const RewriteFailureText& text) {
  Dos& dos = *host.dos;
  host.warningTune();
  const int attr = host.colourAttr(15, 4);
  dos.PrintAt(text.what.substr(0, 76), 20, 3, attr);
  dos.PrintAt(text.files.substr(0, 76), 21, 3, attr);
  host.setColour(11, 1);
  dos.Locate(22, 1);
  dos.ShowCursor(true);
  host.waitKey();
}

}  // namespace

bool PackUserFile(UserFileJobHost& host) {
  Dos& dos = *host.dos;
  dos.PrintAt("Packing 'PERMANENTLY' removes deleted users from the USERS file.", 17, 9,
              host.colourAttr(14, 1));
  const std::string question = "Pack the 'USERS' file!  Are you sure (N, y)? ";
  dos.PrintAt(question, 19, 22, host.colourAttr(14, 1));
  dos.Locate(19, 22 + static_cast<int>(question.size()));
  dos.ShowCursor(true);
  const int answer = WaitForKey(dos);
  if (answer != 'y' && answer != 'Y') return false;

  host.closeUserFiles();
  host.showFrame("Packing User File ... Please sit tight!");
  dos.ShowCursor(false);
  host.setColour(11, 1);
  dos.PrintAt("Writing Record #            ", 10, 25, dos.TextAttribute());

  // The opening phase: the sources, the conference count and the
  // temporaries, tried again while another program may still hold a file.
  std::optional<UserFileRewriter> rewriter;
  int confCount = host.confCount;
  for (int attempt = 1;; ++attempt) {
    const std::optional<int> counted =
        ReadConferenceCount(dos, host.homeDir + "\\LMCONF.@@@", host.confCount);
    if (counted) {
      confCount = *counted;
      rewriter.emplace(dos, PackFileSet(dos, host.where, confCount));
      if (rewriter->Open()) break;
      rewriter->Abandon();
    }
    if (attempt == kPackOpenAttempts) {
      dos.NewLine();
      dos.NewLine();
      host.warningTune();
      dos.PrintAt("Unable to Access 'USERS' file!! Packing Aborted", 20, 20, host.colourAttr(15, 4));
      host.setColour(11, 1);
      dos.Locate(22, 1);
      host.waitKey();
      return false;
    }
    dos.WaitTicks(kPackRetryTicks);
  }

  dos.PrintAt("Working.. Ensure no other programs access the USERS File!", 12, 12, host.colourAttr(30, 1));
  host.setColour(11, 1);
  const int attr = dos.TextAttribute();
  dos.PrintAt(std::string(6, ' '), 10, 42, attr);
  dos.Locate(10, 42);
  const bool copied = rewriter->Copy(PackKeeps, [&](const UserRecord&, bool kept, std::int64_t written) {
    if (kept) dos.PrintAt(std::to_string(written), 10, 42, attr);
  });
  if (!copied || !rewriter->Swap()) {
    if (!copied) rewriter->Abandon();
    ShowFailure(host, DescribeFailure(*rewriter, confCount > kUserRecordConferences
                                                     ? "USERS.BAK, Cosys.bak and lmextusr.bk$"
                                                     : "USERS.BAK and Cosys.bak"));
    return false;
  }
  host.rebuildIndex();
  return true;
}

}  // namespace lumora
