// Replaces the C allocator's entry points with counting ones that hand the
// work to glibc's own allocator (__libc_malloc and friends). operator new
// and delete of libstdc++ call malloc and free, so they are counted here
// too; the counter checks that at start-up.
#include "bench/common/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

namespace {

std::atomic<int64_t> processCount{0};
thread_local int64_t threadCount = 0;

// Where the call stack of each allocation goes, or -1.
std::atomic<int> stackFd{-1};
thread_local bool writingStack = false;

inline void Count() {
  processCount.fetch_add(1, std::memory_order_relaxed);
  ++threadCount;
  int fd = stackFd.load(std::memory_order_relaxed);
  if (fd >= 0 && !writingStack) {
    writingStack = true;
    void* frames[20];
    int n = backtrace(frames, 20);
    backtrace_symbols_fd(frames, n, fd);  // writes straight to fd, allocating nothing
    (void)!write(fd, "--\n", 3);
    writingStack = false;
  }
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}

void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t n) {
  // Shrinking or freeing through realloc is not an allocation; growing is.
  if (n != 0) Count();
  return __libc_realloc(p, n);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) {
  Count();
  return __libc_valloc(n);
}

void* pvalloc(size_t n) {
  Count();
  return __libc_pvalloc(n);
}

}  // extern "C"

namespace velmora::bench {

void WriteStacksTo(int fd) {
  if (fd >= 0) {
    // The first backtrace loads the unwinder, which allocates: done here,
    // outside the allocator.
    void* frames[2];
    backtrace(frames, 2);
  }
  stackFd.store(fd, std::memory_order_relaxed);
}

int64_t Allocations() { return processCount.load(std::memory_order_relaxed); }
int64_t ThreadAllocations() { return threadCount; }

namespace {

// Fails loudly if the replacement is not in effect (a static link, another
// allocator preloaded), rather than printing zeros that mean nothing.
struct SelfCheck {
  SelfCheck() {
    int64_t before = Allocations();
    // Through volatile pointers, so the compiler cannot drop the pair.
    void* (*volatile viaNew)(std::size_t) = &::operator new;
    void* (*volatile viaMalloc)(std::size_t) = &std::malloc;
    void* a = viaNew(16);
    void* b = viaMalloc(16);
    std::free(b);
    ::operator delete(a);
    if (Allocations() - before != 2) {
      std::fprintf(stderr, "allocation counter: malloc or operator new is not counted\n");
      std::abort();
    }
  }
} selfCheck;

}  // namespace
}  // namespace velmora::bench
