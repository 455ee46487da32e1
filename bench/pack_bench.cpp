// The pack on a large board made by the board generator: 100,000 users of
// whom about every tenth is marked deleted, with their co-sysop records
// and, at 50 conferences, their extended records. The pack reads the three
// files, writes them anew, copies the old USERS and co-sysop bitmap to
// their backups and renames the new files in. Measured against copying the same three files with cp
// in the same run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/services.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/user_file_rewrite.h"
#include "platform/drives.h"
#include "platform/headless_console.h"
#include "tools/board_generator.h"

extern char** environ;

namespace lumora {
namespace {

using bench::RunCp;
using bench::Seconds;

namespace fs = std::filesystem;

constexpr int kUsers = 100000;
constexpr int kConferences = 50;
const char* const kFiles[] = {"users", "COSYSOP.BIT", "lmextusr"};

class Board {
 public:
  Board() {
    root_ = bench::MakeTempDir();
    fs::create_directories(Dir());
    BoardShape shape;
    shape.users = kUsers;
    shape.conferences = kConferences;
    shape.deletedPercent = 10;
    const MadeBoard made = MakeBoard(root_ / "pristine", shape);
    if (!made.ok) throw std::runtime_error(made.error);
    drives_.Map('C', root_.string());
  }
  ~Board() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path Dir() const { return root_ / "BBS"; }
  fs::path Pristine() const { return root_ / "pristine" / "BBS"; }
  fs::path Copies() const { return root_ / "copies"; }

  void Restore() {
    for (const char* name : kFiles) {
      fs::copy_file(Pristine() / name, Dir() / name, fs::copy_options::overwrite_existing);
    }
  }
  void Pack() {
    UserFileRewriter rewriter(dos_, PackFileSet(dos_, {"C:\\BBS", "C:\\BBS\\COSYSOP.BIT"}, kConferences));
    if (!rewriter.Open() || !rewriter.Copy(PackKeeps, nullptr) || !rewriter.Swap()) {
      throw std::runtime_error("pack failed");
    }
  }

 private:
  fs::path root_;
  HeadlessConsole console_;
  Drives drives_;
  Dos dos_{console_, drives_};
};


// The three user files copied once with cp.
void CopyUserFiles(Board& board) {
  fs::create_directories(board.Copies());
  for (const char* name : kFiles) RunCp(board.Dir() / name, board.Copies() / name);
}


void BM_Pack(benchmark::State& state) {
  Board board;
  for (auto _ : state) {
    state.PauseTiming();
    board.Restore();
    state.ResumeTiming();
    board.Pack();
  }
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);

void BM_CpUserFiles(benchmark::State& state) {
  Board board;
  board.Restore();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(board.Copies());
    state.ResumeTiming();
    CopyUserFiles(board);
  }
}
BENCHMARK(BM_CpUserFiles)->Unit(benchmark::kMillisecond);

// Both in turn on the same board, so they meet the same cache and disk;
// "ratio" is pack time over copy time.
void BM_PackOverCp(benchmark::State& state) {
  Board board;
  double pack = 0, copy = 0;
  for (auto _ : state) {
    board.Restore();
    fs::remove_all(board.Copies());
    const auto t0 = std::chrono::steady_clock::now();
    CopyUserFiles(board);
    const auto t1 = std::chrono::steady_clock::now();
    board.Pack();
    const auto t2 = std::chrono::steady_clock::now();
    copy += Seconds(t1 - t0);
    pack += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pack_ms"] = 1000 * pack / n;
  state.counters["cp_ms"] = 1000 * copy / n;
  state.counters["ratio"] = pack / copy;
}
BENCHMARK(BM_PackOverCp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
