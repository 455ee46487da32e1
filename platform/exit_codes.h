#pragma once
// The exit codes of both programs, for scripts and cron.
namespace lumora {

inline constexpr int kExitSuccess = 0;  // done (check: no problem found)
inline constexpr int kExitFailure = 1;  // nothing or not everything done; the reason on standard error
inline constexpr int kExitUsage = 2;    // the command line was wrong; nothing was done
inline constexpr int kExitProblems = 3;  // check found problems (with --repair: problems it could not mend)

}  // namespace lumora
