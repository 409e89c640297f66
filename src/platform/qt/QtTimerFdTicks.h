// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "platform/TickSource.h"

class QSocketNotifier;

namespace tessarine {

// Tick source without a thread: a timerfd armed on the GUI thread's event
// loop while ticks are needed and disarmed otherwise. Expirations that pile
// up while the loop is busy are read together and run as one tick.
class QtTimerFdTicks : public TickSource {
 public:
  QtTimerFdTicks();
  ~QtTimerFdTicks() override;

  TickCaps Caps() const override { return TickCaps{}; }
  bool Start(std::uint32_t requestedMs, TickSink& tickSink) override;
  void Stop() override;
  void SetTicksNeeded(bool nowNeeded) override;

 private:
  void Arm(bool on);
  void OnReadable();

  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  TickSink* sink = nullptr;
  std::uint32_t periodMs = 1;
  bool started = false;
  bool needed = false;
  bool armed = false;
};

}  // namespace tessarine
