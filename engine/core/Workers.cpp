#include "engine/core/Workers.h"

#include <sched.h>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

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

void LowerThisThreadsPriority() {
#ifdef __linux__
  // Linux keeps a nice value per thread; raising one's own needs no rights.
  // Failing leaves the thread as it was, which is only slower for the rest.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

}  // namespace velmora
