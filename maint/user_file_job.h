#pragma once
// What the pack and the purge share on screen: the lines that say why a
// rewrite of the user files stopped and what became of the files.
#include <string>
#include <cstdint>
#include <string_view>

namespace lumora {

class FileTransaction;
class LmrasmApp;
class UserFileRewriter;

struct RewriteFailureText {
  std::string what;
  std::string files;
};

// `backups` names the backups to restore from should the old files not
// have been put back.
RewriteFailureText DescribeFailure(const UserFileRewriter& rewriter, std::string_view backups);

// The warning tune, the two lines at rows 20 and 21 in white on red, and a
// key, so the sysop reads them before the menu comes back.
void ShowRewriteFailure(LmrasmApp& app, const RewriteFailureText& text);

// A user record that could not be written (a full disk, a read-only file):
// the two lines, the tune and a key, as for a failed rewrite.
void ShowUserWriteFailure(LmrasmApp& app, std::int32_t record);

// The end of the pack and the purge once the new user files are written:
// the index files built from the new USERS into the same transaction
// (begun already), the one commit of all of them, then the end of the
// index rebuild. On a failure the screen says what became of the files;
// false then.
bool RunJoinedIndexJob(LmrasmApp& app, UserFileRewriter& rewriter, FileTransaction& transaction,
                       std::string_view backups);

}  // namespace lumora
