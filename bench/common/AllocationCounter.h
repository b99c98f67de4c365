// Counts heap allocations by replacing the global allocation functions.
// Include in exactly one source file of a benchmark executable.
#pragma once

#include <cstdlib>
#include <new>

// GCC cannot see that malloc and free pair up through these replacements.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace velmora::bench {
inline long long allocations = 0;
}

void* operator new(std::size_t n) {
  ++velmora::bench::allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
