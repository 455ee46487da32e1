#pragma once
// What the pack and the purge need of the running maintenance utility: the
// user-file locations, the conference count, the screen conventions of its
// function screens, and the index rebuild that follows a rewrite.
#include <functional>
#include <string>
#include <string_view>

#include "maint/user_file_purge.h"

namespace lumora {

class Dos;

struct UserFileJobHost {
  Dos* dos = nullptr;
  std::string homeDir;  // holds LMCONF.@@@
  UserFileLocations where;
  int confCount = 0;  // as read at start-up
  // The colour rule of the program (monochrome: every pair is 15 on 0).
  std::function<void(int foreground, int background)> setColour;
  std::function<int(int foreground, int background)> colourAttr;
  std::function<void(std::string_view title)> showFrame;
  std::function<void()> waitKey;
  std::function<void()> warningTune;
  // Closes the user files the menu opened, before they are replaced.
  std::function<void()> closeUserFiles;
  // Rebuilds the index files; ends with its own key wait.
  std::function<void()> rebuildIndex;
};

// The lines that say why a rewrite stopped and what became of the files,
// for the screen.
struct RewriteFailureText {
  std::string what;
  std::string files;
};
class UserFileRewriter;
RewriteFailureText DescribeFailure(const UserFileRewriter& rewriter, std::string_view liveBackups);

}  // namespace lumora
