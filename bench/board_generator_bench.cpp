// The board generator on a million users at 45 conferences: the three user
// files, the index files, the conferences and their lists. Measured
// against copying the generated user files with cp in the same run, since
// writing them is most of the work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

constexpr int kUsers = 1000000;
constexpr int kConferences = 45;
const char* const kUserFiles[] = {"users", "COSYSOP.BIT", "lmextusr"};

class TempRoot {
 public:
  TempRoot() {
    root_ = bench::MakeTempDir();
  }
  ~TempRoot() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& Path() const { return root_; }

 private:
  fs::path root_;
};

// Both in turn, so they meet the same cache and disk; "ratio" is the
// generator's time over the copy's.
void BM_MakeBoardOverCp(benchmark::State& state) {
  TempRoot root;
  BoardShape shape;
  shape.users = kUsers;
  shape.conferences = kConferences;
  double make = 0, copy = 0;
  for (auto _ : state) {
    fs::remove_all(root.Path() / "board");
    fs::remove_all(root.Path() / "copies");
    fs::create_directories(root.Path() / "copies");
    const auto t0 = std::chrono::steady_clock::now();
    const MadeBoard made = MakeBoard(root.Path() / "board", shape);
    const auto t1 = std::chrono::steady_clock::now();
    if (!made.ok) throw std::runtime_error(made.error);
    for (const char* name : kUserFiles) bench::RunCp(made.homeDir / name, root.Path() / "copies" / name);
    const auto t2 = std::chrono::steady_clock::now();
    make += bench::Seconds(t1 - t0);
    copy += bench::Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["make_s"] = make / n;
  state.counters["cp_s"] = copy / n;
  state.counters["ratio"] = make / copy;
}
BENCHMARK(BM_MakeBoardOverCp)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
