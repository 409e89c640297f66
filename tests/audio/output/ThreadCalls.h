// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "audio/mixer/SoundDevice.h"

namespace tessarine::test {

// What one watched thread asked of the allocator and of the mutexes. A
// program linked with ThreadCalls.cpp counts them (it stands in front of
// malloc and pthread_mutex_lock); not for the sanitizer builds, which stand
// there themselves.
struct ThreadCalls {
  std::uint64_t allocations = 0;  // malloc, calloc, realloc, the aligned ones
  std::uint64_t frees = 0;
  std::uint64_t locks = 0;  // pthread_mutex_lock, which std::mutex comes to
};

// From now on the calls of `thread` are counted, from zero.  // any thread
void WatchThread(pthread_t thread);
void StopWatching();
ThreadCalls Counted();

// Tells which thread renders a device's mix: set as the device's listener,
// it takes the thread of the render in which a pass first ends.
struct RenderThread final : PassEndListener {
  std::atomic<bool> known{false};
  std::atomic<pthread_t> thread{};
  void OnPassEnded() noexcept override {
    if (known.load(std::memory_order_relaxed)) return;
    thread.store(pthread_self(), std::memory_order_relaxed);
    known.store(true, std::memory_order_release);
  }
};

}  // namespace tessarine::test
