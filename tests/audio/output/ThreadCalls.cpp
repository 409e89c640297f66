// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in front of glibc's allocator and pthread_mutex_lock for the whole
// test program, counting the calls of one watched thread. Nothing here may
// allocate or lock itself.
#include "audio/output/ThreadCalls.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
// glibc's own entry points, under names this program does not replace: a wrapper that called plain
// malloc or free would come back into itself.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace tessarine::test {
namespace {

std::atomic<bool> watching{false};
std::atomic<pthread_t> watched{};
std::atomic<std::uint64_t> allocations{0}, frees{0}, locks{0};

// The acquire pairs with the release in WatchThread, so a thread that reads true here also sees
// the thread id stored before it.
bool Watched() {
  return watching.load(std::memory_order_acquire) && pthread_equal(pthread_self(), watched.load(std::memory_order_relaxed));
}
void Note(std::atomic<std::uint64_t>& count) {
  if (Watched()) count.fetch_add(1, std::memory_order_relaxed);
}

using LockFunction = int (*)(pthread_mutex_t*);
// The next pthread_mutex_lock after this one, looked up at the first lock and kept; null until
// then.
std::atomic<LockFunction> realLock{nullptr};

}  // namespace

// Counting is off while the counters and the thread change, and the flag goes up last, so no call
// is matched against the old thread once it reads the new true.
void WatchThread(pthread_t thread) {
  watching.store(false, std::memory_order_release);
  allocations = 0;
  frees = 0;
  locks = 0;
  watched.store(thread, std::memory_order_relaxed);
  watching.store(true, std::memory_order_release);
}

void StopWatching() { watching.store(false, std::memory_order_release); }

// Three separate loads, so the numbers belong together only once the watched thread has stopped
// counting.
ThreadCalls Counted() { return {allocations.load(), frees.load(), locks.load()}; }

}  // namespace tessarine::test

using tessarine::test::Note;

extern "C" {

void* malloc(std::size_t size) {
  Note(tessarine::test::allocations);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  Note(tessarine::test::allocations);
  return __libc_calloc(count, size);
}
// Counts as one allocation whatever becomes of the old block; no free is noted.
void* realloc(void* old, std::size_t size) {
  Note(tessarine::test::allocations);
  return __libc_realloc(old, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Note(tessarine::test::allocations);
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  Note(tessarine::test::allocations);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Note(tessarine::test::allocations);
  // Errors are returned, not left in errno, and *out stays untouched. An alignment of 24 is
  // refused since 24 & 23 is 16; 64 passes, 64 & 63 being 0.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  // Freeing null releases nothing, so it is not counted.
  if (p != nullptr) Note(tessarine::test::frees);
  __libc_free(p);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  Note(tessarine::test::locks);
  tessarine::test::LockFunction real = tessarine::test::realLock.load(std::memory_order_acquire);
  // Threads that arrive here together before the first store each look up the same address.
  if (real == nullptr) {
    real = reinterpret_cast<tessarine::test::LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    tessarine::test::realLock.store(real, std::memory_order_release);
  }
  return real(mutex);
}

}  // extern "C"
