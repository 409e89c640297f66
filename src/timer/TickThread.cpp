#include "timer/TickThread.h"

#include <time.h>

#include <cerrno>

namespace tessarine {

namespace {

constexpr std::int64_t kNsPerMs = 1000000;
// After a stall (suspend, debugger) longer than this, the deadlines restart
// from now instead of firing a burst to catch up.
constexpr std::int64_t kMaxLagNs = 50 * kNsPerMs;

std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(std::int64_t deadline) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

TickThread::TickThread(TickWaker& waker) : waker_(waker) {}

TickThread::~TickThread() { Stop(); }

bool TickThread::Start(std::uint32_t periodMs, TickSink& sink) {
  Stop();
  sink_ = &sink;
  stopping_ = false;
  pending_ = false;
  try {
    thread_ = std::thread([this, periodMs] { Run(periodMs == 0 ? 1 : periodMs); });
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

void TickThread::SetTicksNeeded(bool needed) {
  if (needed_.exchange(needed) == needed || !needed) return;
  // Taking the lock after the store means the thread either sees the new
  // value before it waits or is already waiting and gets the notification.
  { std::lock_guard<std::mutex> lock(mutex_); }
  wake_.notify_one();
}

bool TickThread::PostIfDue() {
  if (!needed_.load()) return false;
  if (pending_.exchange(true)) return false;
  waker_.Wake();
  return true;
}

void TickThread::Deliver() {
  if (started_ && sink_) sink_->OnTick();
  // Cleared only after the tick ran: a slow tick makes the thread skip
  // deadlines instead of queueing them.
  pending_.store(false);
}

void TickThread::Run(std::uint32_t periodMs) {
  const std::int64_t step = static_cast<std::int64_t>(periodMs) * kNsPerMs;
  std::int64_t deadline = MonotonicNs();
  while (!stopping_.load()) {
    if (!needed_.load()) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_.load() || needed_.load(); });
      deadline = MonotonicNs();
      continue;
    }
    deadline += step;
    SleepUntilNs(deadline);
    const std::int64_t now = MonotonicNs();
    if (now - deadline > kMaxLagNs) deadline = now;
    PostIfDue();
  }
}

}  // namespace tessarine
