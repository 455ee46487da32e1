#pragma once
// Work split over a few threads, for the jobs that read or sort a large
// board: the calling thread takes a share too, and where no thread can be
// started it does the whole work itself, so a job never fails for want of
// threads.
#include <cstddef>
#include <functional>

namespace lumora {

// Threads worth starting for work on this many items of about equal cost
// (1 below a threshold: starting threads would cost more than they save),
// at most `most`.
unsigned ThreadsFor(std::size_t items, std::size_t threshold, unsigned most);

// Runs work(t) for t = 1 .. n-1 on threads of their own and work(0) on the
// calling thread; returns when all are done. A share whose thread could not
// be started runs on the calling thread afterwards.
void RunOnThreads(unsigned n, const std::function<void(unsigned t)>& work);

}  // namespace lumora
