// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtTimerFdTicks.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace tessarine {

// Turns the expirations of a kernel timer into OnTick calls from the event loop. Start, Stop and
// SetTicksNeeded all go through Arm, which keeps the timer running only while ticks are both
// started and needed. The notifier made here calls OnReadable, which has to read the count, or the
// descriptor would stay readable and wake the loop again at once.
QtTimerFdTicks::QtTimerFdTicks() {
  fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd >= 0) {
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  }
}

QtTimerFdTicks::~QtTimerFdTicks() {
  Stop();
  notifier.reset();
  if (fd >= 0) close(fd);
}

bool QtTimerFdTicks::Start(std::uint32_t requestedMs, TickSink& tickSink) {
  if (fd < 0) return false;
  // Disarms first, because Arm ignores a request for the state it is in and a running timer would
  // keep its old period.
  Stop();
  sink = &tickSink;
  periodMs = requestedMs == 0 ? 1 : requestedMs;
  started = true;
  Arm(needed);
  return true;
}

void QtTimerFdTicks::Stop() {
  Arm(false);
  started = false;
}

void QtTimerFdTicks::SetTicksNeeded(bool nowNeeded) {
  if (nowNeeded == needed) return;
  needed = nowNeeded;
  if (started) Arm(nowNeeded);
}

void QtTimerFdTicks::Arm(bool on) {
  if (fd < 0 || on == armed) return;
  itimerspec spec{};
  if (on) {
    const long ns = static_cast<long>(periodMs % 1000) * 1000000;
    spec.it_interval.tv_sec = static_cast<time_t>(periodMs / 1000);
    spec.it_interval.tv_nsec = ns;
    // A zero it_value would leave the timer disarmed. The first tick comes one period after
    // arming: 1500 ms becomes 1 s and 500000000 ns.
    spec.it_value = spec.it_interval;
  }
  timerfd_settime(fd, 0, &spec, nullptr);
  armed = on;
}

void QtTimerFdTicks::OnReadable() {
  std::uint64_t expirations = 0;
  if (read(fd, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
  if (started && needed && sink) sink->OnTick();
}

}  // namespace tessarine
