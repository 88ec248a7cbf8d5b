// The benchmarks' clock: the calling thread's CPU time in milliseconds, so that a loaded
// machine taking the processor away does not count.
#pragma once

#include <time.h>

namespace benchclock {

inline double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace benchclock
