// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>

#include "platform/TickSource.h"
#include "platform/qt/QtEventFdWake.h"
#include "timer/TickThread.h"

namespace tessarine {

// Tick source for the Qt event loop: the tick thread keeps the deadlines and
// wakes the GUI thread's loop through an eventfd, which runs the tick. No
// QEvent is allocated or queued per tick. A nudge (from any thread) wakes
// the same way.
class QtTickPump : public TickSource, private TickWaker {
 public:
  QtTickPump();  // on the GUI thread, with the application object alive
  ~QtTickPump() override;

  TickCaps Caps() const override { return thread.Caps(); }
  bool Start(std::uint32_t periodMs, TickSink& tickSink) override;
  void Stop() override;
  void SetTicksNeeded(bool needed) override { thread.SetTicksNeeded(needed); }
  std::int64_t TickNow() const override { return thread.TickNow(); }
  void ScheduleTick(std::int64_t tick) override { thread.ScheduleTick(tick); }
  void Nudge() override;

 private:
  void Wake() override { wake.Signal(); }
  void OnWake();

  TickSink* sink = nullptr;
  std::atomic<bool> nudged{false};
  QtEventFdWake wake;
  TickThread thread;
};

}  // namespace tessarine
