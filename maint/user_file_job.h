#pragma once
// What the pack and the purge share on screen: the lines that say why a
// rewrite of the user files stopped and what became of the files.
#include <cstdint>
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

// A user record that could not be written (a full disk, a read-only file):
// the two lines, the tune and a key, as for a failed rewrite.
void ShowUserWriteFailure(MaintHost& app, std::int32_t record);

// The lock of the user files for a job started from the menu, held until
// the guard goes. Jobs that run inside another (the index rebuild after a
// pack) share the lock already held. When another program holds it, the
// guard shows which (as a failure, with a key) and Held() is false.
// `holder` is what another program is told holds the files.
class JobLockGuard {
 public:
  explicit JobLockGuard(MaintHost& app, std::string_view holder = "lmrasm");
  ~JobLockGuard();
  JobLockGuard(const JobLockGuard&) = delete;
  JobLockGuard& operator=(const JobLockGuard&) = delete;
  bool Held() const { return held_; }

 private:
  MaintHost& app_;
  bool held_ = false;
};

}  // namespace lumora
