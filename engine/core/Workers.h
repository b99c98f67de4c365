// How many worker threads start-up work may use: one fewer than the cores
// this process may run on (its affinity, not the machine's count), at
// least one and at most `cap`, so that workers never crowd the main thread
// off a small machine.
#pragma once

namespace velmora {

int StartupWorkerCount(int cap = 4);

// Lowers the calling thread's scheduling priority: for start-up work that
// the first frame does not wait for (the sounds, the icons), so that it
// takes the cores only when the window and the game's start leave them
// some. The work still goes on under load, only more slowly.
void LowerThisThreadsPriority();

}  // namespace velmora
