// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer/TickThread.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace tessarine {

namespace {

constexpr std::int64_t kNsPerMs = 1000000;
// A tick scheduled further ahead than this is slept towards in steps.
constexpr std::int64_t kLongestSleepNs = 3600LL * 1000 * kNsPerMs;

std::int64_t MonotonicNs() {
  // steady_clock is CLOCK_MONOTONIC, the clock the condition variable waits on.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TickThread::TickThread(TickWaker& guiWaker) : waker(guiWaker), epochNs(MonotonicNs()) {}

TickThread::~TickThread() { Stop(); }

bool TickThread::Start(std::uint32_t periodMs, TickSink& tickSink) {
  Stop();
  sink = &tickSink;
  stopping = false;
  pending = false;
  stepNs = static_cast<std::int64_t>(periodMs == 0 ? 1 : periodMs) * kNsPerMs;
  epochNs = MonotonicNs();
  dueTick = 0;
  try {
    thread = std::thread([this] { Run(); });
  } catch (...) {
    return false;
  }
  started = true;
  return true;
}

void TickThread::Stop() {
  if (!started) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
  started = false;
}

void TickThread::Notify() {
  // Taking the lock after the store means the thread either sees the new
  // value before it waits or is already waiting and gets the notification.
  { std::lock_guard<std::mutex> lock(mutex); }
  wake.notify_one();
}

void TickThread::SetTicksNeeded(bool nowNeeded) {
  if (needed.exchange(nowNeeded) == nowNeeded || !nowNeeded) return;
  Notify();
}

std::int64_t TickThread::TickNow() const { return (MonotonicNs() - epochNs) / stepNs; }

void TickThread::ScheduleTick(std::int64_t tick) {
  // A later tick needs no wake: the thread finds it when its sleep ends.
  if (dueTick.exchange(tick) > tick) Notify();
}

bool TickThread::PostIfDue() {
  if (!needed.load()) return false;
  if (TickNow() < dueTick.load()) return false;
  if (pending.exchange(true)) return false;
  waker.Wake();
  return true;
}

void TickThread::Deliver() {
  if (started && sink) sink->OnTick();
  // Cleared only after the tick ran: a slow tick makes the thread skip
  // deadlines instead of queueing them.
  pending.store(false);
  Notify();
}

void TickThread::Run() {
  pthread_setname_np(pthread_self(), "tess-ticks");
  std::unique_lock<std::mutex> lock(mutex);
  // One wake per deadline at most, also while every deadline is due.
  std::int64_t lastPosted = -1;
  while (!stopping.load()) {
    const std::int64_t scheduled = dueTick.load();
    const std::int64_t due = scheduled == kNoTick ? kNoTick : std::max(scheduled, lastPosted + 1);
    if (!needed.load() || pending.load() || due == kNoTick) {
      wake.wait(lock);
      continue;
    }
    const std::int64_t now = MonotonicNs();
    const std::int64_t deadline =
        due > (now - epochNs) / stepNs + kLongestSleepNs / stepNs ? now + kLongestSleepNs : epochNs + due * stepNs;
    if (now < deadline) {
      wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
      continue;
    }
    lock.unlock();
    if (PostIfDue()) lastPosted = (now - epochNs) / stepNs;
    lock.lock();
  }
}

}  // namespace tessarine
