// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer/SystemTimeSource.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Reads the processor's cycle counter and the monotonic clock, and lifts the calling thread's
// priority for a short measurement. Without this macro the cycle counter reports itself absent and
// reads 0. RaisePriority and RestorePriority form a pair that must run on the same thread, since
// both act on the caller.
#define TESSARINE_HAVE_TSC 1
#endif

namespace tessarine {

bool SystemTimeSource::HasTsc() {
#ifdef TESSARINE_HAVE_TSC
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  // Bit 4 of EDX in CPUID leaf 1 is the time-stamp counter flag.
  return (edx & (1u << 4)) != 0;
#else
  return false;
#endif
}

std::int64_t SystemTimeSource::ReadTsc() {
#ifdef TESSARINE_HAVE_TSC
  return static_cast<std::int64_t>(__rdtsc());
#else
  return 0;
#endif
}

std::int64_t SystemTimeSource::CounterFrequency() { return 1000000000; }

std::int64_t SystemTimeSource::ReadCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool SystemTimeSource::RaisePriority() {
  // Real-time scheduling needs a privilege ordinary users lack; a refusal
  // only makes the calibration a little noisier.
  sched_param old{};
  if (pthread_getschedparam(pthread_self(), &oldPolicy, &old) == 0) {
    oldThreadPriority = old.sched_priority;
    sched_param fifo{};
    fifo.sched_priority = sched_get_priority_max(SCHED_FIFO);
    threadRaised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
  }
  // getpriority can return -1 as a real nice value, so only errno tells a failure apart.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) {
    oldNice = nice;
    processRaised = setpriority(PRIO_PROCESS, 0, -20) == 0;
  }
  return threadRaised || processRaised;
}

void SystemTimeSource::RestorePriority() {
  // Each half is undone only if its raise succeeded, and clearing the flag makes a second call
  // harmless.
  if (threadRaised) {
    sched_param old{};
    old.sched_priority = oldThreadPriority;
    pthread_setschedparam(pthread_self(), oldPolicy, &old);
    threadRaised = false;
  }
  if (processRaised) {
    setpriority(PRIO_PROCESS, 0, oldNice);
    processRaised = false;
  }
}

}  // namespace tessarine
