// A whole-process heap allocation counter for benchmarks. The executable
// that links bench/common/AllocationCounter.cpp replaces malloc, calloc,
// realloc and the aligned allocators for every library in the process
// (glibc lets a program supply its own), so operator new, the standard
// library, C libraries and every thread are counted alike.
#pragma once

#include <cstdint>

namespace velmora::bench {

// Allocations made by the whole process so far (every thread).
int64_t Allocations();
// Allocations made so far by the calling thread.
int64_t ThreadAllocations();
// From now on, writes the call stack of every allocation to the file
// descriptor fd (addresses as offsets into each binary, for addr2line;
// stacks end in a line "--"); -1 stops.
void WriteStacksTo(int fd);

}  // namespace velmora::bench
