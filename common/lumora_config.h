#pragma once
// lumora.toml: the host's settings for both programs, so that a cron line
// or a timer needs no environment. It is looked for in
// $XDG_CONFIG_HOME/lumora/ (default ~/.config/lumora/), then in
// /etc/lumora/; the first file found is the one read.
//
//   home_dir = 'C:\BBS'          # the board's home directory (DOS or host path)
//   log_file = "/var/log/lumora/lmrasm.log"
//   syslog = true                # the log lines also to syslog
//   backups_kept = 5             # backup sets kept; 0: no backups before a job
//   [drives]
//   C = "/srv/bbs"
//
// Every key is optional. LUMORA_DRIVES, when set, wins over [drives]; an
// argument on the command line wins over the other keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct LumoraConfig {
  std::string file;     // the file read; empty when there is none
  std::string drives;   // [drives] as a LUMORA_DRIVES value ("C=/srv/bbs;D=/mnt/cd")
  std::string homeDir;  // home_dir
  std::string logFile;  // log_file
  bool syslog = false;
  std::optional<int> backupsKept;  // backups_kept
};

// The directories looked in, in order: $XDG_CONFIG_HOME/lumora (or
// $HOME/.config/lumora), then /etc/lumora.
std::vector<std::string> DefaultConfigDirs();

// Reads the first lumora.toml found in dirs. No file at all is no error.
// A file that cannot be read or has an error: false, with the file, the
// line and the key in *why.
bool LoadLumoraConfig(const std::vector<std::string>& dirs, LumoraConfig& config, std::string* why);

// Parses a lumora.toml text; `file` names it in the messages.
bool ParseLumoraConfig(std::string_view text, std::string_view file, LumoraConfig& config, std::string* why);

// The largest number of backup sets a setting may keep.
inline constexpr int kMaxBackupsKept = 100;

}  // namespace lumora
