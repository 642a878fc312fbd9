// Best-of-N timing for the benchmark.
#ifndef TVR_BENCH_TIMING_H
#define TVR_BENCH_TIMING_H

#include <algorithm>
#include <chrono>

namespace bench {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The shortest of `repeats` runs of `run`, in seconds.
template <class Run>
double BestSeconds(int repeats, Run&& run) {
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const double t0 = Now();
    run();
    best = std::min(best, Now() - t0);
  }
  return best;
}

inline double MBps(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

}  // namespace bench

#endif  // TVR_BENCH_TIMING_H
