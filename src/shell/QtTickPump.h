// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <memory>

#include "platform/TickSource.h"
#include "timer/TickThread.h"

class QSocketNotifier;

namespace tessarine {

// Tick source for the Qt event loop: the tick thread keeps the deadlines and
// signals an eventfd; a socket notifier on the GUI thread's loop reads it and
// runs the tick. No QEvent is allocated or queued per tick. A nudge (from
// any thread) signals the same eventfd.
class QtTickPump : public TickSource, private TickWaker {
 public:
  QtTickPump();  // on the GUI thread, with the application object alive
  ~QtTickPump() override;

  TickCaps Caps() const override { return thread_.Caps(); }
  bool Start(std::uint32_t periodMs, TickSink& sink) override;
  void Stop() override;
  void SetTicksNeeded(bool needed) override { thread_.SetTicksNeeded(needed); }
  std::int64_t TickNow() const override { return thread_.TickNow(); }
  void ScheduleTick(std::int64_t tick) override { thread_.ScheduleTick(tick); }
  void Nudge() override;

 private:
  void Wake() override;
  void OnReadable();

  int fd_ = -1;
  TickSink* sink_ = nullptr;
  std::atomic<bool> nudged_{false};
  std::unique_ptr<QSocketNotifier> notifier_;
  TickThread thread_;
};

}  // namespace tessarine
