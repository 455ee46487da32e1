#pragma once
// Splitting DOS paths ("C:\BBS\MSG\MAIN") at their backslashes, as the
// stored settings and lists spell them.
#include <string>
#include <string_view>

namespace lumora {

// The text before the last backslash; empty when there is none
// ("C:\BBS\COSYSOP.BIT" gives "C:\BBS", "C:\" gives "C:").
std::string DirectoryPart(std::string_view path);
// The text up to and including the last backslash; empty when there is
// none ("C:\BBS\LMCFG.EXE" gives "C:\BBS\").
std::string DirectoryWithBackslash(std::string_view path);
// The text after the last backslash; the whole path when there is none.
std::string FileNamePart(std::string_view path);
// A name in a directory: the directory, a backslash unless it ends in one
// (or a slash) or in a drive's colon, and the name ("C:\BBS" and "USERS" give
// "C:\BBS\USERS"; an empty directory gives the name alone).
std::string PathIn(std::string_view directory, std::string_view name);
// Whether the path holds a backslash at all.
bool HasBackslash(std::string_view path);

// The path without one trailing backslash ("C:\HOLD\\" gives "C:\HOLD\"),
// as the save writes directories the board appends its own backslash to.
std::string WithoutTrailingBackslash(std::string_view path);
// The path without any trailing backslashes ("C:\BBS\\" gives "C:\BBS").
std::string WithoutTrailingBackslashes(std::string_view path);

}  // namespace lumora
