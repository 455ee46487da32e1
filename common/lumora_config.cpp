/*
 * Finds lumora.toml in a list of directories, reads it whole and turns its settings into a
 * LumoraConfig. LoadLumoraConfig picks the file and hands its text to ParseLumoraConfig, which
 * checks each key and stops at the first bad one with a one-line reason in *why. Settings the file
 * does not name keep the values the caller put in config, so defaults belong there before the
 * call.
 */
#include "common/lumora_config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <toml++/toml.h>

#include "platform/drives.h"

namespace lumora {

// The order is the search order: the user's own directory comes before /etc/lumora. HOME counts
// only when XDG_CONFIG_HOME is unset or not absolute; with neither usable, /etc/lumora is the sole
// entry.
std::vector<std::string> DefaultConfigDirs() {
  std::vector<std::string> dirs;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory
  // rules say.
  if (xdg && xdg[0] == '/') {
    dirs.push_back(std::string(xdg) + "/lumora");
  } else if (home && home[0] == '/') {
    dirs.push_back(std::string(home) + "/.config/lumora");
  }
  dirs.emplace_back("/etc/lumora");
  return dirs;
}

namespace {

// Builds the start of a message, such as "lumora.toml:7: syslog: "; the line number is left out
// when the node carries none.
std::string Where(std::string_view file, const toml::node& node, std::string_view key) {
  std::string where(file);
  if (node.source().begin.line > 0) where += ":" + std::to_string(node.source().begin.line);
  return where + ": " + std::string(key) + ": ";
}

}  // namespace

bool ParseLumoraConfig(std::string_view text, std::string_view file, LumoraConfig& config, std::string* why) {
  toml::table root;
  try {
    root = toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    *why = std::string(file) + ":" + std::to_string(error.source().begin.line) + ": " +
           std::string(error.description());
    return false;
  }
  // Set once the syntax is good but before the keys are checked, so after a false return config
  // may be partly filled.
  config.file = std::string(file);
  for (const auto& [key, node] : root) {
    const std::string name(key.str());
    if (name == "home_dir" || name == "log_file") {
      const auto* value = node.as_string();
      if (!value || value->get().empty()) {
        *why = Where(file, node, name) + "wants a path as a text";
        return false;
      }
      (name == "home_dir" ? config.homeDir : config.logFile) = value->get();
    } else if (name == "syslog") {
      const auto* value = node.as_boolean();
      if (!value) {
        *why = Where(file, node, name) + "wants true or false";
        return false;
      }
      config.syslog = value->get();
    } else if (name == "backups_kept") {
      const auto* value = node.as_integer();
      // The range is checked on the 64-bit value, before the cast to int could cut it.
      if (!value || value->get() < 0 || value->get() > kMaxBackupsKept) {
        *why = Where(file, node, name) + "wants a number 0-" + std::to_string(kMaxBackupsKept);
        return false;
      }
      config.backupsKept = static_cast<int>(value->get());
    } else if (name == "drives") {
      const toml::table* drives = node.as_table();
      if (!drives) {
        *why = Where(file, node, name) + "wants a table of drive letters: [drives] C = \"/srv/bbs\"";
        return false;
      }
      std::string mapping;
      for (const auto& [letter, dir] : *drives) {
        const auto* path = dir.as_string();
        const std::string drive(letter.str());
        // A semicolon separates the drives in the mapping, so a path holding one would be split
        // into two entries.
        if (!path || path->get().find(';') != std::string::npos) {
          *why = Where(file, dir, "drives." + drive) + "wants an absolute host directory as a text";
          return false;
        }
        // C and D give "C=/srv/bbs;D=/srv/files". The whole mapping so far is tried after each
        // addition, so a fault is reported at the line of the drive that brought it in.
        mapping += (mapping.empty() ? "" : ";") + drive + "=" + path->get();
        // The drives' own rules: one letter, an absolute directory, once.
        Drives check;
        std::string fault;
        if (!check.Configure(mapping, &fault)) {
          *why = Where(file, dir, "drives." + drive) + fault;
          return false;
        }
      }
      config.drives = mapping;
    } else {
      *why = Where(file, node, name) +
             "is not a setting of lumora.toml (home_dir, log_file, syslog, backups_kept, [drives])";
      return false;
    }
  }
  return true;
}

// The first file that opens decides alone; later directories are not merged in.
bool LoadLumoraConfig(const std::vector<std::string>& dirs, LumoraConfig& config, std::string* why) {
  for (const std::string& dir : dirs) {
    const std::string file = dir + "/lumora.toml";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      // Only an absent file moves the search on. One that exists but cannot be opened is an error,
      // so that its settings are not silently passed over.
      if (errno == ENOENT || errno == ENOTDIR) continue;
      *why = "cannot read " + file + ": " + std::strerror(errno);
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
      *why = "cannot read " + file;
      return false;
    }
    return ParseLumoraConfig(text.str(), file, config, why);
  }
  // Having no file at all is a success and leaves config untouched.
  return true;
}

}  // namespace lumora
