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
  bool Start(std::uint32_t periodMs, TickSink& sink) override;
  void Stop() override;
  void SetTicksNeeded(bool needed) override;

 private:
  void Arm(bool on);
  void OnReadable();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  TickSink* sink_ = nullptr;
  std::uint32_t periodMs_ = 1;
  bool started_ = false;
  bool needed_ = false;
  bool armed_ = false;
};

}  // namespace tessarine
