/*
 * Chooses a thread count for a job and runs its numbered shares.
 */
#include "common/run_on_threads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace lumora {

unsigned ThreadsFor(std::size_t items, std::size_t threshold, unsigned most) {
  if (items < threshold) return 1;
  // hardware_concurrency may return 0 for unknown, which becomes 1 here.
  return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(most, 1u));
}

void RunOnThreads(unsigned n, const std::function<void(unsigned t)>& work) {
  std::vector<std::thread> helpers;
  helpers.reserve(n);
  // Share 0 counts as started; if share 3 of 5 gets no thread, the last loop runs 3 and 4.
  unsigned started = 1;
  try {
    for (; started < n; ++started) helpers.emplace_back(work, started);
  } catch (const std::system_error&) {
    // No thread to be had: the calling thread does the rest.
  }
  work(0);
  for (std::thread& helper : helpers) helper.join();
  for (unsigned t = started; t < n; ++t) work(t);
}

}  // namespace lumora
