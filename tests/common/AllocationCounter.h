// Counts heap allocations while `counting` is set, by replacing the global
// allocation functions. Include in exactly one source file of a test binary.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
// GCC cannot see that malloc and free pair up through these replacements.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace velmora::testalloc {
inline bool counting = false;
inline long allocations = 0;
}  // namespace velmora::testalloc

void* operator new(std::size_t n) {
  if (velmora::testalloc::counting) ++velmora::testalloc::allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (velmora::testalloc::counting) ++velmora::testalloc::allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
