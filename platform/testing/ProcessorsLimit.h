#pragma once
// Lets the process run on its first Count processors only, while the object lives: how a test
// sees what the library does on a machine of fewer cores.
#include <sched.h>

namespace qel::testing {

class ProcessorsLimit {
 public:
  explicit ProcessorsLimit(int Count) {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&fewer) < Count; ++cpu)
      if (CPU_ISSET(cpu, &before_)) CPU_SET(cpu, &fewer);
    sched_setaffinity(0, sizeof fewer, &fewer);
  }
  ~ProcessorsLimit() { sched_setaffinity(0, sizeof before_, &before_); }
  ProcessorsLimit(const ProcessorsLimit&) = delete;
  ProcessorsLimit& operator=(const ProcessorsLimit&) = delete;

 private:
  cpu_set_t before_;
};

}  // namespace qel::testing
