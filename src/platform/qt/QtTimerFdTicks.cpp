// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtTimerFdTicks.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace tessarine {

// Turns timerfd expirations into OnTick calls through a Qt socket notifier. Start and
// SetTicksNeeded may come in either order, and the timer runs only while both hold.
QtTimerFdTicks::QtTimerFdTicks() {
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  }
}

QtTimerFdTicks::~QtTimerFdTicks() {
  Stop();
  // The notifier goes before the descriptor is closed, so it never watches a closed one.
  notifier_.reset();
  if (fd_ >= 0) close(fd_);
}

bool QtTimerFdTicks::Start(std::uint32_t periodMs, TickSink& sink) {
  if (fd_ < 0) return false;
  // Disarming first makes Arm program the new period; it returns early when already armed.
  Stop();
  sink_ = &sink;
  // A zero it_value would disarm the timer.
  periodMs_ = periodMs == 0 ? 1 : periodMs;
  started_ = true;
  Arm(needed_);
  return true;
}

void QtTimerFdTicks::Stop() {
  Arm(false);
  started_ = false;
}

void QtTimerFdTicks::SetTicksNeeded(bool needed) {
  if (needed == needed_) return;
  needed_ = needed;
  if (started_) Arm(needed);
}

void QtTimerFdTicks::Arm(bool on) {
  if (fd_ < 0 || on == armed_) return;
  itimerspec spec{};
  if (on) {
    // 1500 ms becomes 1 s and 500000000 ns.
    const long ns = static_cast<long>(periodMs_ % 1000) * 1000000;
    spec.it_interval.tv_sec = static_cast<time_t>(periodMs_ / 1000);
    spec.it_interval.tv_nsec = ns;
    spec.it_value = spec.it_interval;
  }
  timerfd_settime(fd_, 0, &spec, nullptr);
  armed_ = on;
}

void QtTimerFdTicks::OnReadable() {
  std::uint64_t expirations = 0;
  // Reading resets the expiration count, which also ends the readable state.
  if (read(fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
  if (started_ && needed_ && sink_) sink_->OnTick();
}

}  // namespace tessarine
