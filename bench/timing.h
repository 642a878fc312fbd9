// Best-of-N timing for the benchmark.
#ifndef TVR_BENCH_TIMING_H
#define TVR_BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <thread>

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

// The best of `rounds` rounds of `repeats` runs with a pause of 50 ms
// between rounds: for a short reference figure, so that a burst of load
// elsewhere on the machine does not decide it.
template <class Run>
double BestSecondsSpread(int rounds, int repeats, Run&& run) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    best = std::min(best, BestSeconds(repeats, run));
  }
  return best;
}

inline double MBps(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

}  // namespace bench

#endif  // TVR_BENCH_TIMING_H
