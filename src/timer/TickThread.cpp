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

TickThread::TickThread(TickWaker& waker) : waker_(waker), epochNs_(MonotonicNs()) {}

TickThread::~TickThread() { Stop(); }

bool TickThread::Start(std::uint32_t periodMs, TickSink& sink) {
  Stop();
  sink_ = &sink;
  stopping_ = false;
  pending_ = false;
  stepNs_ = static_cast<std::int64_t>(periodMs == 0 ? 1 : periodMs) * kNsPerMs;
  epochNs_ = MonotonicNs();
  dueTick_ = 0;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    return false;
  }
  started_ = true;
  return true;
}

void TickThread::Stop() {
  if (!started_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  started_ = false;
}

void TickThread::Notify() {
  // Taking the lock after the store means the thread either sees the new
  // value before it waits or is already waiting and gets the notification.
  { std::lock_guard<std::mutex> lock(mutex_); }
  wake_.notify_one();
}

void TickThread::SetTicksNeeded(bool needed) {
  if (needed_.exchange(needed) == needed || !needed) return;
  Notify();
}

std::int64_t TickThread::TickNow() const { return (MonotonicNs() - epochNs_) / stepNs_; }

void TickThread::ScheduleTick(std::int64_t tick) {
  // A later tick needs no wake: the thread finds it when its sleep ends.
  if (dueTick_.exchange(tick) > tick) Notify();
}

bool TickThread::PostIfDue() {
  if (!needed_.load()) return false;
  if (TickNow() < dueTick_.load()) return false;
  if (pending_.exchange(true)) return false;
  waker_.Wake();
  return true;
}

void TickThread::Deliver() {
  if (started_ && sink_) sink_->OnTick();
  // Cleared only after the tick ran: a slow tick makes the thread skip
  // deadlines instead of queueing them.
  pending_.store(false);
  Notify();
}

void TickThread::Run() {
  pthread_setname_np(pthread_self(), "tess-ticks");
  std::unique_lock<std::mutex> lock(mutex_);
  // One wake per deadline at most, also while every deadline is due.
  std::int64_t lastPosted = -1;
  while (!stopping_.load()) {
    const std::int64_t scheduled = dueTick_.load();
    const std::int64_t due = scheduled == kNoTick ? kNoTick : std::max(scheduled, lastPosted + 1);
    if (!needed_.load() || pending_.load() || due == kNoTick) {
      wake_.wait(lock);
      continue;
    }
    const std::int64_t now = MonotonicNs();
    const std::int64_t deadline =
        due > (now - epochNs_) / stepNs_ + kLongestSleepNs / stepNs_ ? now + kLongestSleepNs : epochNs_ + due * stepNs_;
    if (now < deadline) {
      wake_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
      continue;
    }
    lock.unlock();
    if (PostIfDue()) lastPosted = (now - epochNs_) / stepNs_;
    lock.lock();
  }
}

}  // namespace tessarine
