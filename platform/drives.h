#pragma once
// DOS drives on a POSIX host. Each drive letter maps to a host directory
// (LUMORA_DRIVES="C=/srv/bbs;D=/mnt/cd"); without a mapping for C:, drive C:
// is the host root. A letter without a mapping is a drive that is not ready.
// Like DOS, the layer keeps a current drive and one current directory per
// drive; relative names resolve against them. Path components match the
// host directory case-insensitively, the exact spelling first; a new file or
// directory gets the spelling the program uses.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Why a DOS name has no host path.
enum class PathFault {
  kNone,
  kUnmappedDrive,  // the drive letter has no mapping (a drive not ready)
  kInvalidName,    // a bad drive letter, a stray colon or NUL, or ".." above the root
};

// DOS names are code-page-437 bytes; host names are what the host file
// system holds. These convert one name between the two.
std::string HostSpelling(std::string_view dosName);
std::string DosSpelling(std::string_view hostName);

class Drives {
 public:
  // Only C: mapped, to the host root; current drive C:, directory "\".
  Drives();

  // Replaces the mappings with those of a LUMORA_DRIVES value. An empty
  // value keeps the default. Returns false and describes the fault in
  // *error for a malformed value (the mappings are then unchanged).
  bool Configure(std::string_view value, std::string* error);
  // Maps one letter (either case) to an absolute host directory.
  void Map(char letter, std::string hostDir);
  bool IsMapped(char letter) const;
  std::optional<std::string> HostRoot(char letter) const;

  // Sets the current drive and its directory from a host directory: the
  // mapped drive whose root contains it most closely. False when no mapped
  // drive contains it.
  bool StartIn(const std::string& hostDir);
  // The DOS path of an absolute host path on the closest mapped drive;
  // nullopt when no mapped drive contains it.
  std::optional<std::string> ToDos(std::string_view hostPath) const;
  // The mappings as a LUMORA_DRIVES value ("C=/srv/bbs;D=/mnt/cd").
  std::string MappingText() const;

  // The current drive letter (upper case) and the current directory of a
  // drive as "\" + path without drive ("\" at the root); drive 0 means the
  // current drive. Empty for an unmapped drive.
  char CurrentDrive() const { return current_; }
  std::string CurrentDir(char drive = 0) const;
  bool ChangeDrive(char letter);
  // Makes an existing directory current on its drive (DOS CHDIR semantics:
  // the drive itself does not become current).
  bool ChangeDir(std::string_view dosPath, PathFault* fault = nullptr);

  // The full DOS form of a name: drive, colon, absolute path, "." and ".."
  // folded. Empty for an unmapped drive or a name that climbs above the root.
  std::string FullDosPath(std::string_view dosPath) const;
  // The host path of a DOS name. Existing components are found
  // case-insensitively (exact spelling first); missing ones keep the
  // spelling given. nullopt for an unmapped drive or an invalid name.
  std::optional<std::string> ToHost(std::string_view dosPath, PathFault* fault = nullptr) const;
  // The host directory of the current drive's current directory.
  std::optional<std::string> CurrentHostDir() const;

  // Keeps the process's working directory on the current drive's current
  // directory, so that a started program inherits it.
  void SyncHostWorkingDirectory() const;

  // While a job runs (see RememberedDirectories), the directories on the
  // way to a name are looked up on the host once and then taken from
  // memory: a job reaches its hundred files through the same one or two
  // directories, and on a file system that ignores case each lookup reads
  // the whole parent directory. Only directories found are remembered
  // (never a missing one, never the last component of a name), and all is
  // forgotten when the job ends or when a name is renamed. So are the
  // directories found to tell case apart (an exact spelling there is taken
  // without asking for its case-swapped one too).
  // A file name missing from its directory is looked for in the
  // directory's names, read once for the job and again after this program
  // has made a name anywhere (NoteNameMade); a name found there that has
  // gone since is looked for afresh. (A file another program makes during
  // the job in a spelling other than the one asked for is not seen until
  // the job ends.)
  void ForgetDirectories() const {
    directories_.clear();
    caseSensitiveDirs_.clear();
    listings_.clear();
  }

 private:
  friend class RememberedDirectories;
  struct ParsedPath {
    char drive = 'C';
    std::vector<std::string> components;
  };
  std::optional<ParsedPath> Parse(std::string_view dosPath, PathFault* fault) const;
  // The host path of a parsed name; *found receives how many leading
  // components exist on the host, *spelled their host spelling.
  std::string Resolve(const ParsedPath& path, std::size_t* found,
                      std::vector<std::string>* spelled) const;
  // The closest mapped drive containing a host path, and the rest of it.
  bool Locate(std::string_view hostPath, char* letter, std::string* rest) const;

  std::array<std::optional<std::string>, 26> roots_;
  // Directory lookups of the running job: host directory + '/' + DOS
  // component -> the host spelling found. Empty outside a job.
  mutable std::map<std::string, std::string, std::less<>> directories_;
  // Host directories of the running job known to tell case apart.
  mutable std::set<std::string, std::less<>> caseSensitiveDirs_;
  // The names of host directories as read during the running job, with
  // the count of names made (NoteNameMade) when they were read.
  struct Listing {
    std::vector<std::string> names;
    std::uint64_t made = 0;
  };
  mutable std::map<std::string, Listing, std::less<>> listings_;
  // The remembered names of a host directory, read now when there are
  // none or names were made since (then *fresh is set); nullptr when the
  // directory cannot be read.
  const std::vector<std::string>* ListingOf(const std::string& hostDir, bool* fresh) const;
  int rememberDepth_ = 0;
  std::array<std::string, 26> currentDirs_;  // "\" or "\BBS\NODE1"
  char current_ = 'C';
};

// The names in a host directory as the host spells them ("." and ".."
// left out); nullopt when it cannot be opened or its reading fails.
std::optional<std::vector<std::string>> HostDirectoryNames(const std::string& hostDir);

// Tells the drives that this program made a name on the host (created,
// linked or renamed a file, made a directory): names of directories read
// for the running job are read again before a missing name is looked for.
// Every place that makes a name while a job runs calls it.
void NoteNameMade();

// Remembers the directories found while it lives (one job); they are
// forgotten when the outermost one ends.
class RememberedDirectories {
 public:
  explicit RememberedDirectories(Drives& drives) : drives_(drives) { ++drives_.rememberDepth_; }
  ~RememberedDirectories() {
    if (--drives_.rememberDepth_ == 0) drives_.ForgetDirectories();
  }
  RememberedDirectories(const RememberedDirectories&) = delete;
  RememberedDirectories& operator=(const RememberedDirectories&) = delete;

 private:
  Drives& drives_;
};

}  // namespace lumora
