// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/TickSource.h"

namespace tessarine {

// A counting tick source built on a thread of its own: deadlines fall every
// period from Start, and the thread sleeps until the one the GUI last
// scheduled, then wakes the GUI thread through the waker, but only when the
// previous tick has been delivered (so ticks never pile up) and only while
// ticks are needed. While nothing is due the thread sleeps on a condition
// variable and costs nothing.
class TickThread : public TickSource {
 public:
  explicit TickThread(TickWaker& guiWaker);
  ~TickThread() override;
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  TickCaps Caps() const override { return TickCaps{}; }
  bool Start(std::uint32_t periodMs, TickSink& tickSink) override;  // GUI thread
  void Stop() override;                                             // GUI thread
  void SetTicksNeeded(bool nowNeeded) override;                     // GUI thread
  std::int64_t TickNow() const override;                            // any thread
  void ScheduleTick(std::int64_t tick) override;                    // GUI thread

  // GUI thread, in answer to a Wake: runs one tick and lets the next one through.
  void Deliver();
  // Whether a wake has been sent and not yet delivered.
  bool Pending() const { return pending.load(); }

  // The decision taken at a deadline (tick thread; tests call it directly).
  // True when it woke the GUI thread.
  bool PostIfDue();

 private:
  void Run();
  void Notify();

  TickWaker& waker;
  TickSink* sink = nullptr;  // GUI thread only
  bool started = false;      // GUI thread only
  // Set before the thread starts; read by both.
  std::int64_t epochNs = 0;
  std::int64_t stepNs = 1000000;
  std::atomic<bool> pending{false};
  std::atomic<bool> needed{false};
  std::atomic<bool> stopping{false};
  std::atomic<std::int64_t> dueTick{0};
  std::mutex mutex;  // only for sleeping between deadlines
  std::condition_variable wake;
  std::thread thread;
};

}  // namespace tessarine
