// How many worker threads start-up work may use: one fewer than the cores
// this process may run on (its affinity, not the machine's count), at
// least one and at most `cap`, so that workers never crowd the main thread
// off a small machine.
#pragma once

namespace velmora {

int StartupWorkerCount(int cap = 4);

}  // namespace velmora
