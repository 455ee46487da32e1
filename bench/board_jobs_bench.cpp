// One job of the maintenance programs on a board made by mkboard, run
// headless with the real clock, for bench/large_board.sh:
//
//   board_jobs_bench JOB BOARD_DIR [ARGS...]
//
//   index                     menu item 2, the index rebuild
//   pack                      menu item 3 with its index rebuild
//   pack-copy                 the pack's copy, one flush per new file and the
//                             index table's sort, leaving the board unchanged
//   purge MMDDYY LEVEL        menu item 4 with its index rebuild
//   search TEXT               the user editor's text search (Alt-S) from record 1
//   lookup NAME               the user editor's name lookup
//   list NAMES                the user list [L] until about NAMES names are shown
//   update LOADED NOW         lmcfg's user-file update from LOADED to NOW conferences
//   check                     lmrasm check, without the repair
//
// and, for the limits the jobs are measured against (no board needed):
//
//   board_jobs_bench touch FILE...        every page of the files mapped and
//                                         read once (the fastest way to look
//                                         at every byte already in memory)
//   board_jobs_bench direct FILE BYTES    BYTES written to FILE past the
//                                         file cache (O_DIRECT) and flushed
//
// BOARD_DIR becomes drive C:; the board lives in C:\BBS. Prints one line:
// the job's seconds, its peak memory beyond the program's own at the start,
// how often the screen was presented, how long presenting took, the
// longest time the screen stood still, and a job-specific result (records
// found, names listed ...).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/services.h"
#include "common/user_file_update.h"
#include "maint/board_check.h"
#include "maint/lmrasm_app.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "maint/script_commands.h"
#include "maint/user_editor.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/user_file_rewrite.h"
#include "maint/user_index.h"
#include "maint/user_lookup.h"
#include "platform/drives.h"
#include "platform/keys.h"

namespace lumora {
namespace {

using Wall = std::chrono::steady_clock;

double Since(Wall::time_point t) { return std::chrono::duration<double>(Wall::now() - t).count(); }

// Resident memory now, in kB (from /proc/self/status).
long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return 0;
}

// A console with the real clock: keys from a script, and no terminal. A
// present renders the screen's text, about what a terminal update costs
// the program before the terminal itself draws.
class BenchConsole final : public Console {
 public:
  void Keys(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }
  void Type(std::string_view text) {
    for (const char c : text) keys_.push_back(static_cast<unsigned char>(c));
  }
  CellScreen& Screen() override { return screen_; }
  lumora::Clock& GetClock() override { return clock_; }
  void Present() override {
    const auto t = Wall::now();
    ++presents_;
    // The longest time the screen stood still while the job ran.
    if (timing_ && lastPresent_ != Wall::time_point{}) {
      maxGap_ = std::max(maxGap_, std::chrono::duration<double>(t - lastPresent_).count());
    }
    // Each new title on row 25 starts a phase of the job; the present
    // before it ends the one before.
    if (timing_) {
      const std::string title = TrimBoth(screen_.RowText(25));
      if (title != title_) {
        phases_ += " [" + std::to_string(Seconds(lastPresent_)) + "] " + title + " @" + std::to_string(Seconds(t));
        title_ = title;
      }
    }
    lastPresent_ = t;
    std::string text;
    for (int row = 1; row <= 25; ++row) text += screen_.RowText(row);
    sink_ += text.size();
    presentSeconds_ += Since(t);
  }
  int ReadKey(SteadyTime deadline) override {
    Present();
    if (!keys_.empty()) {
      const int key = keys_.front();
      keys_.pop_front();
      keyTimes_.push_back(Wall::now());
      return key;
    }
    if (++idle_ > 200) throw std::runtime_error("the job waits for a key the script does not have");
    if (deadline > clock_.Now()) clock_.SleepUntil(deadline);
    return 0;
  }
  LockStates Locks() override { return {}; }
  bool Monochrome() override { return false; }
  void Tone(int) override {}
  // The script's keys count as typed later, as on the headless console.
  void DiscardTypedKeys() override {}

  // Gaps are counted from the job's start on; the end of the job closes
  // the last one.
  void StartTiming() {
    timing_ = true;
    start_ = lastPresent_ = Wall::now();
    title_ = TrimBoth(screen_.RowText(25));
  }
  double Seconds(Wall::time_point t) const { return std::chrono::duration<double>(t - start_).count(); }
  void StopTiming() {
    Present();
    timing_ = false;
  }
  int presents_ = 0;
  double presentSeconds_ = 0;
  double maxGap_ = 0;
  bool timing_ = false;
  Wall::time_point lastPresent_{};
  Wall::time_point start_{};
  std::string title_;
  // "[end of the phase before] title @start" for every title shown.
  std::string phases_;
  std::vector<Wall::time_point> keyTimes_;

 private:
  CellScreen screen_;
  SystemClock clock_;
  std::deque<int> keys_;
  int idle_ = 0;
  std::size_t sink_ = 0;
};

// Touches every page of the files, mapped: the read limit of a job that
// must look at all of their bytes.
int TouchFiles(const std::vector<std::string>& files) {
  const long page = ::sysconf(_SC_PAGESIZE);
  std::uint64_t bytes = 0;
  unsigned sum = 0;
  const auto start = Wall::now();
  for (const std::string& name : files) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      std::cerr << "board_jobs_bench: cannot open " << name << "\n";
      return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > 0) {
      void* at = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
      if (at == MAP_FAILED) return 1;
      const auto* p = static_cast<const volatile unsigned char*>(at);
      for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(page)) sum += p[i];
      ::munmap(at, size);
    }
    ::close(fd);
    bytes += size;
  }
  std::printf("job=touch seconds=%.4f bytes=%llu sum=%u\n", Since(start), static_cast<unsigned long long>(bytes), sum);
  return 0;
}

// Writes `bytes` (rounded up to whole 64 kB pieces) past the file cache and
// flushes: the write limit of a job that must write that much.
int WriteDirect(const std::string& name, std::uint64_t bytes) {
  constexpr std::size_t kPiece = 64 * 1024;
  void* buffer = nullptr;
  if (::posix_memalign(&buffer, 4096, kPiece) != 0) return 1;
  std::memset(buffer, 'x', kPiece);
  const auto start = Wall::now();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT, 0600);
  if (fd < 0) {
    std::cerr << "board_jobs_bench: cannot write " << name << " directly\n";
    return 1;
  }
  for (std::uint64_t done = 0; done < bytes; done += kPiece) {
    if (::write(fd, buffer, kPiece) != static_cast<ssize_t>(kPiece)) return 1;
  }
  ::fsync(fd);
  ::close(fd);
  std::printf("job=direct seconds=%.4f bytes=%llu\n", Since(start), static_cast<unsigned long long>(bytes));
  ::unlink(name.c_str());
  std::free(buffer);
  return 0;
}

int Usage() {
  std::cerr << "usage: board_jobs_bench index|pack|pack-copy|purge|search|lookup|list|update|check BOARD_DIR [ARGS...]\n"
               "       board_jobs_bench touch FILE...\n"
               "       board_jobs_bench direct FILE BYTES\n";
  return 2;
}

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  using namespace lumora;
  if (argc < 3) return Usage();
  const std::string job = argv[1];
  if (job == "touch") return TouchFiles(std::vector<std::string>(argv + 2, argv + argc));
  if (job == "direct" && argc == 4) return WriteDirect(argv[2], std::strtoull(argv[3], nullptr, 10));
  const std::vector<std::string> args(argv + 3, argv + argc);
  Drives drives;
  drives.Map('C', argv[2]);
  if (::chdir((std::string(argv[2]) + "/BBS").c_str()) != 0) {
    std::cerr << "board_jobs_bench: no board in " << argv[2] << "\n";
    return 2;
  }
  BenchConsole console;
  Dos dos(console, drives);
  LmrasmOptions options;
  options.commandTail = "C:\\BBS";
  options.functions.editUsers = EditUsers;
  options.functions.packUsers = [](LmrasmApp& app) { PackUserFile(app); };
  options.functions.purgeUsers = [](LmrasmApp& app) { PurgeUsers(app); };
  options.helpIndexPath = "/nonexistent";
  options.helpTextPath = "/nonexistent";

  std::string result;
  double seconds = 0;
  long baseKb = 0;
  try {
    LmrasmApp app(dos, options);
    app.StartUp();
    app.State().users.SetPaths(app.State().MainDir, app.State().CoSysopFile);
    baseKb = ResidentKb("VmRSS:");
    const auto start = Wall::now();
    console.StartTiming();
    const auto runMenu = [&] {
      while (app.EnterMenu()) {
        if (!app.Dispatch(app.ChooseItem())) break;
      }
    };
    if (job == "index") {
      console.Keys({'2', key::kEnter, '8'});
      runMenu();
    } else if (job == "pack") {
      console.Keys({'3', 'y', key::kEnter, '8'});
      runMenu();
    } else if (job == "purge" && args.size() == 2) {
      console.Keys({'4'});
      console.Type(args[0]);
      console.Keys({key::kEnter});
      console.Type(args[1]);
      console.Keys({key::kEnter, 'y', key::kEnter, '8'});
      runMenu();
    } else if (job == "pack-copy") {
      // The pack's own part, apart from how the new files replace the old:
      // the copy (with the index table gathered), one flush of each new
      // file, and the index files made from the table. The new files are
      // removed afterwards; the board is left as it was.
      const LmrasmState& s = app.State();
      const int confCount = ReadConferenceCount(dos, s.HomeDir + "\\LMCONF.@@@", app.ConfCount()).value_or(0);
      const UserFileSet files = PackFileSet(dos, {s.MainDir, s.CoSysopFile}, confCount);
      UserFileRewriter rewriter(dos, files);
      if (!rewriter.Open()) throw std::runtime_error("the user files cannot be opened");
      UserIndexTable index;
      index.Reserve(static_cast<std::size_t>(rewriter.UserCount()));
      const bool copied = rewriter.Copy(PackKeeps, {}, [&](const CopiedBlock& block) {
        index.AddRecords(static_cast<std::int32_t>(block.firstKept), block.keptUsers, kUserRecordLength);
      });
      const double copySeconds = Since(start);
      const auto flushStart = Wall::now();
      std::vector<std::string> temps = {files.users.temp, files.coSysop.temp};
      if (files.extended) temps.push_back(files.extended->temp);
      for (const std::string& temp : temps) {
        const auto host = dos.HostFileName(temp);
        const int fd = host ? ::open(host->c_str(), O_RDONLY) : -1;
        if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + temp);
        ::close(fd);
      }
      const double flushSeconds = Since(flushStart);
      const auto indexStart = Wall::now();
      const auto made = index.MakeFiles();
      const double indexSeconds = Since(indexStart);
      rewriter.Abandon();
      if (!copied) throw std::runtime_error("the copy failed");
      result = "copy=" + std::to_string(copySeconds) + " flush=" + std::to_string(flushSeconds) +
               " sort=" + std::to_string(indexSeconds) + " A=" + std::to_string(made[0].size() / 27);
    } else if (job == "search" && args.size() == 1) {
      if (!app.OpenUserFilesOrFail()) throw std::runtime_error("the user files cannot be opened");
      const UserSearch search{UserSearch::Kind::kText, 0, SearchTextOf(args[0])};
      const std::int32_t count = app.State().users.UserCount();
      const std::int32_t found = SearchUserFile(dos, app.State().users.UsersName(), search, 1, count, {});
      result = "found=" + std::to_string(found) + " of " + std::to_string(count);
    } else if (job == "lookup" && args.size() == 1) {
      const IndexFileOf indexFileOf = [&app](char letter) { return app.IndexFileName(letter); };
      const auto hit = FindUserByName(dos, indexFileOf, app.State().users.UsersName(), args[0], 0);
      result = hit ? "record=" + std::to_string(hit->record) + " position=" + std::to_string(hit->position)
                   : "not found";
    } else if (job == "list" && args.size() == 1) {
      // Menu item 1 opens the editor on SYSOP; Esc back to the prompt, L,
      // then "More Y,n?" answered Y page by page, N at the end.
      const int pages = std::max(1, std::atoi(args[0].c_str()) / 20);
      console.Keys({'1', key::kEscape, 'L', key::kEnter});
      for (int p = 1; p < pages; ++p) console.Keys({'Y'});
      console.Keys({'N', key::kEnter, 'Q', key::kEnter, '8'});
      runMenu();
      // From the Enter after L to the N that ends the list.
      const auto& t = console.keyTimes_;
      const std::size_t first = 3, last = 3 + static_cast<std::size_t>(pages);
      if (t.size() > last) {
        const double listSeconds = std::chrono::duration<double>(t[last] - t[first]).count();
        result = "names=" + std::to_string(pages * 20) + " list_seconds=" + std::to_string(listSeconds) +
                 " names_per_second=" + std::to_string(static_cast<int>(pages * 20 / listSeconds));
      }
    } else if (job == "check") {
      const BoardSettings board = ReadBoardSettings(dos, "C:\\BBS");
      const BoardCheck check = CheckBoard(dos, board);
      result = "problems=" + std::to_string(check.problems.size());
    } else if (job == "update" && args.size() == 2) {
      const bool ok = UpdateUserFiles(dos, "C:\\BBS", std::atoi(args[0].c_str()), std::atoi(args[1].c_str()));
      result = ok ? "ok" : "FAILED";
    } else {
      return Usage();
    }
    console.StopTiming();
    seconds = Since(start);
  } catch (const std::exception& e) {
    std::cerr << "board_jobs_bench: " << job << ": " << e.what() << "\n";
    return 1;
  }
  const long peakKb = ResidentKb("VmHWM:");
  std::printf("job=%s seconds=%.4f peak_extra_kb=%ld presents=%d present_seconds=%.4f longest_still=%.3f %s\n",
              job.c_str(), seconds, peakKb - baseKb, console.presents_, console.presentSeconds_, console.maxGap_,
              result.c_str());
  if (std::getenv("BENCH_PHASES")) std::printf("phases:%s\n", console.phases_.c_str());
  return 0;
}
