#include "engine/core/Workers.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace velmora {

int StartupWorkerCount(int cap) {
  int cores = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  if (cores <= 0) cores = int(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, std::max(1, cap));
}

}  // namespace velmora
