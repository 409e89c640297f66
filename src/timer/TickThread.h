#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/TickSource.h"

namespace tessarine {

// A tick source built on a thread of its own: it sleeps to absolute 1 ms
// deadlines, and at each one wakes the GUI thread through the waker, but only
// when the previous tick has been delivered (so ticks never pile up) and only
// while ticks are needed. While they are not, the thread sleeps on a condition
// variable and costs nothing.
class TickThread : public TickSource {
 public:
  explicit TickThread(TickWaker& waker);
  ~TickThread() override;
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  TickCaps Caps() const override { return TickCaps{}; }
  bool Start(std::uint32_t periodMs, TickSink& sink) override;  // GUI thread
  void Stop() override;                                          // GUI thread
  void SetTicksNeeded(bool needed) override;                     // GUI thread

  // GUI thread, in answer to a Wake: runs one tick and lets the next one through.
  void Deliver();

  // The decision taken at every deadline (tick thread; tests call it
  // directly). True when it woke the GUI thread.
  bool PostIfDue();

 private:
  void Run(std::uint32_t periodMs);

  TickWaker& waker_;
  TickSink* sink_ = nullptr;  // GUI thread only
  bool started_ = false;      // GUI thread only
  std::atomic<bool> pending_{false};
  std::atomic<bool> needed_{false};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;  // only for sleeping while no ticks are needed
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace tessarine
