/*
 * Pure string work on DOS names: nothing here looks at the disk, and every result is a copy that
 * outlives the view passed in. Splitting recognises only the backslash, while PathIn also takes a
 * slash or a colon as the end of a directory.
 */
#include "common/dos_path.h"

namespace lumora {

std::string DirectoryPart(std::string_view path) {
  const std::size_t last = path.rfind('\\');
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

std::string DirectoryWithBackslash(std::string_view path) {
  const std::size_t last = path.rfind('\\');
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNamePart(std::string_view path) {
  const std::size_t last = path.rfind('\\');
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

bool HasBackslash(std::string_view path) { return path.find('\\') != std::string_view::npos; }

std::string WithoutTrailingBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::string WithoutTrailingBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::string PathIn(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // Adding a backslash after a colon would turn "C:" and "USERS" from the drive-relative "C:USERS"
  // into "C:\USERS".
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  return path + std::string(name);
}

}  // namespace lumora
