// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtTickPump.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace tessarine {

// Brings tick wakes and nudges from other threads onto the Qt loop through one eventfd. Both add 1
// to its counter, and OnReadable tells them apart by nudged_ and the thread's pending state.
QtTickPump::QtTickPump() : thread_(*this) {
  fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd_ >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  }
}

QtTickPump::~QtTickPump() {
  // The thread stops before the descriptor it writes to is closed, and the notifier goes before it
  // could watch a closed one.
  thread_.Stop();
  notifier_.reset();
  if (fd_ >= 0) close(fd_);
}

bool QtTickPump::Start(std::uint32_t periodMs, TickSink& sink) {
  if (fd_ < 0) return false;
  sink_ = &sink;
  return thread_.Start(periodMs, sink);
}

void QtTickPump::Stop() { thread_.Stop(); }

void QtTickPump::Wake() {
  const std::uint64_t one = 1;
  // A full counter cannot happen: at most one wake is outstanding.
  [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void QtTickPump::Nudge() {
  nudged_.store(true);
  const std::uint64_t one = 1;
  // A full counter (2^64 - 2 unread) cannot happen.
  [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void QtTickPump::OnReadable() {
  std::uint64_t value = 0;
  // One read resets the counter, so several signals may arrive as one.
  if (read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return;
  if (nudged_.exchange(false) && sink_) sink_->OnNudge();
  if (thread_.Pending()) thread_.Deliver();
}

}  // namespace tessarine
