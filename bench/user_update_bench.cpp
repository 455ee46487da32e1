// The user-file update on a large board made by the board generator:
// 100,000 users, 38 conferences at start and 50 now, so the USERS pass
// rewrites every record's flags and the extended file is built at its new
// width. Measured against copying the
// user files (USERS and an lmextusr of the new width) with cp in the same
// run; the update should stay within twice the time of the copy.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/services.h"
#include "common/user_file_update.h"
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
constexpr int kLoadedConferences = 38;
constexpr int kConferences = 50;
constexpr std::size_t kNewExtendedLength = 4 * 10 + 3 * 2;  // L1 for 50 conferences

void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A board in a temporary directory with a pristine USERS beside the one the
// update works on.
class Board {
 public:
  Board() {
    root_ = bench::MakeTempDir();
    BoardShape shape;
    shape.users = kUsers;
    shape.conferences = kLoadedConferences;
    const MadeBoard made = MakeBoard(root_, shape);
    if (!made.ok) throw std::runtime_error(made.error);
    fs::rename(Dir() / "users", Pristine());
    WriteBytes(root_ / "BBS" / "lmextusr.copysource",
               std::vector<char>(static_cast<std::size_t>(kUsers) * kNewExtendedLength, '\x20'));
    drives_.Map('C', root_.string());
  }
  ~Board() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path Pristine() const { return root_ / "BBS" / "USERS.pristine"; }
  fs::path Users() const { return root_ / "BBS" / "USERS"; }
  fs::path Dir() const { return root_ / "BBS"; }

  void Restore() {
    fs::copy_file(Pristine(), Users(), fs::copy_options::overwrite_existing);
    fs::remove(Dir() / "lmextusr");
  }
  void Update() {
    if (!UpdateUserFiles(dos_, "C:\\BBS", kLoadedConferences, kConferences)) {
      throw std::runtime_error("user-file update failed");
    }
  }

 private:
  fs::path root_;
  HeadlessConsole console_;
  Drives drives_;
  Dos dos_{console_, drives_};
};


// The same user files copied: USERS and an extended file of the new width.
void CopyUserFiles(Board& board) {
  RunCp(board.Users(), board.Dir() / "USERS.copy");
  RunCp(board.Dir() / "lmextusr.copysource", board.Dir() / "lmextusr.copy");
}

void RemoveCopies(Board& board) {
  fs::remove(board.Dir() / "USERS.copy");
  fs::remove(board.Dir() / "lmextusr.copy");
}


void BM_UserFileUpdate(benchmark::State& state) {
  Board board;
  for (auto _ : state) {
    state.PauseTiming();
    board.Restore();
    state.ResumeTiming();
    board.Update();
  }
}
BENCHMARK(BM_UserFileUpdate)->Unit(benchmark::kMillisecond);

void BM_CpUserFiles(benchmark::State& state) {
  Board board;
  board.Restore();
  for (auto _ : state) {
    state.PauseTiming();
    RemoveCopies(board);
    state.ResumeTiming();
    CopyUserFiles(board);
  }
}
BENCHMARK(BM_CpUserFiles)->Unit(benchmark::kMillisecond);

// Both in turn on the same board, so they meet the same cache and disk;
// the counter "ratio" is update time over copy time.
void BM_UpdateOverCp(benchmark::State& state) {
  Board board;
  double update = 0, copy = 0;
  for (auto _ : state) {
    board.Restore();
    RemoveCopies(board);
    const auto t0 = std::chrono::steady_clock::now();
    board.Update();
    const auto t1 = std::chrono::steady_clock::now();
    board.Restore();
    const auto t2 = std::chrono::steady_clock::now();
    CopyUserFiles(board);
    const auto t3 = std::chrono::steady_clock::now();
    update += Seconds(t1 - t0);
    copy += Seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["update_ms"] = 1000 * update / n;
  state.counters["cp_ms"] = 1000 * copy / n;
  state.counters["ratio"] = update / copy;
  state.counters["within_2x"] = update <= 2 * copy ? 1 : 0;
}
BENCHMARK(BM_UpdateOverCp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
