// A backup set of a large board made by the board generator (100,000
// users, 50 conferences: USERS, lmextusr and the co-sysop file about 53 MB
// together, the 26 index files, the configuration): "lmrasm backup" against
// copying the same files with cp, both in the same run, in turn on the same
// board so that they meet the same cache and disk. The set is flushed file
// by file (cp does not flush); the ratio includes that.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/board_backup.h"
#include "common/services.h"
#include "maint/board_settings.h"
#include "platform/drives.h"
#include "platform/headless_console.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using bench::RunCp;
using bench::Seconds;

class Board {
 public:
  Board() {
    root_ = bench::MakeTempDir();
    BoardShape shape;
    shape.users = 100000;
    shape.conferences = 50;
    const MadeBoard made = MakeBoard(root_, shape);
    if (!made.ok) throw std::runtime_error(made.error);
    drives_.Map('C', root_.string());
    board_ = ReadBoardSettings(dos_, "C:\\BBS");
  }
  ~Board() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void Backup() {
    const BackupResult made = MakeBackup(dos_, board_.Paths(), "backup", 1);
    if (!made.ok) throw std::runtime_error(made.error);
  }
  // The same files with cp, into a folder of their own.
  void Copy() {
    const fs::path copies = root_ / "copies";
    fs::remove_all(copies);
    fs::create_directories(copies);
    for (const auto& entry : fs::directory_iterator(root_ / "BBS")) {
      const std::string name = entry.path().filename().string();
      const bool inSet = name == "users" || name == "lmextusr" || name == "COSYSOP.BIT" || name == "SRCONFIG" ||
                         name == "LMCONF.@@@" || name == "lmconf.sec" || name == "LMRASM.CFG" ||
                         name.rfind("pcbndx.", 0) == 0;
      if (inSet && entry.is_regular_file()) RunCp(entry.path(), copies / name);
    }
  }

 private:
  fs::path root_;
  HeadlessConsole console_;
  Drives drives_;
  Dos dos_{console_, drives_};
  BoardSettings board_;
};

// "ratio": backup time over cp time; min, median and max over the runs.
void BM_BackupOverCp(benchmark::State& state) {
  Board board;
  std::vector<double> backups, copies;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    board.Copy();
    const auto t1 = std::chrono::steady_clock::now();
    board.Backup();
    const auto t2 = std::chrono::steady_clock::now();
    copies.push_back(Seconds(t1 - t0));
    backups.push_back(Seconds(t2 - t1));
  }
  // The median, after min and max as counters.
  const auto stats = [&](std::vector<double> v, const std::string& name) {
    std::sort(v.begin(), v.end());
    state.counters[name + "_min_ms"] = 1000 * v.front();
    state.counters[name + "_med_ms"] = 1000 * v[v.size() / 2];
    state.counters[name + "_max_ms"] = 1000 * v.back();
    return v[v.size() / 2];
  };
  const double backup = stats(backups, "backup");
  state.counters["ratio_med"] = backup / stats(copies, "cp");
}
BENCHMARK(BM_BackupOverCp)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
