#pragma once
// What the pack and the purge share on screen: the lines that say why a
// rewrite of the user files stopped and what became of the files.
#include <string>
#include <string_view>

namespace lumora {

class MaintHost;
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
void ShowRewriteFailure(MaintHost& app, const RewriteFailureText& text);

}  // namespace lumora
