// DOS path mapping: any DOS name maps to a host path inside the root of its
// drive's mapping or to none, never above it; the full DOS form stays on
// its drive; and DOS names survive their host spelling.
#include <filesystem>

#include "fuzz/fuzz_target.h"
#include "platform/drives.h"

namespace {

bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  const std::filesystem::path normal = path.lexically_normal();
  auto p = normal.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == normal.end() || *p != *r) return false;
  }
  for (; p != normal.end(); ++p) {
    if (*p == "..") return false;
  }
  return true;
}

}  // namespace

LUMORA_FUZZ_TARGET(dos_path) {
  using namespace lumora;
  const std::string_view name = fuzz::AsText(data, size);
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  // Two drives with a few names in two spellings, made once and kept apart
  // from the files the other drivers write.
  const std::filesystem::path rootC = board.Root() / "paths" / "c";
  const std::filesystem::path rootD = board.Root() / "paths" / "d";
  static const bool made = [&] {
    for (const auto& dir : {rootC / "BBS" / "Work", rootC / "bbs", rootD / "GAMES"}) {
      std::filesystem::create_directories(dir);
    }
    return true;
  }();
  (void)made;
  Drives drives;
  drives.Map('C', rootC.string());
  drives.Map('d', rootD.string());
  drives.ChangeDir("C:\\BBS");

  PathFault fault = PathFault::kNone;
  const std::optional<std::string> host = drives.ToHost(name, &fault);
  const bool hasDrive = name.size() >= 2 && name[1] == ':';
  const char letter = hasDrive ? static_cast<char>(name[0] & ~0x20) : 'C';
  if (host) {
    FUZZ_CHECK(fault == PathFault::kNone, "");
    FUZZ_CHECK(letter == 'C' || letter == 'D', std::string(name));
    FUZZ_CHECK(Inside(*host, letter == 'D' ? rootD : rootC), *host);
    const std::optional<std::string> back = drives.ToDos(*host);
    FUZZ_CHECK(back && back->size() >= 3 && (*back)[0] == letter, *host);
  } else {
    FUZZ_CHECK(fault != PathFault::kNone, std::string(name));
  }
  const std::string full = drives.FullDosPath(name);
  if (!full.empty()) {
    FUZZ_CHECK(full.size() >= 3 && full[0] == letter && full[1] == ':' && full[2] == '\\', full);
    FUZZ_CHECK(full.find("\\..\\") == std::string::npos && !full.ends_with("\\.."), full);
  }
  FUZZ_CHECK(DosSpelling(HostSpelling(name)) == name, std::string(name));
  (void)drives.ChangeDir(name);
  FUZZ_CHECK(drives.CurrentDir('C').starts_with("\\"), drives.CurrentDir('C'));
  return 0;
}
