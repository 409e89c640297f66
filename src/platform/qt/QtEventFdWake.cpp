// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtEventFdWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace tessarine {

// Carries a wake-up to the Qt loop through an eventfd: a write raises its counter, the notifier
// sees it readable, and one read empties it before the callback runs.
QtEventFdWake::QtEventFdWake(std::function<void()> onWake) : onWake_(std::move(onWake)) {
  fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
}

QtEventFdWake::~QtEventFdWake() {
  // The notifier goes first, so that it never watches a descriptor already closed.
  notifier_.reset();
  if (fd_ >= 0) close(fd_);
}

void QtEventFdWake::Signal() noexcept {
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  // The counter only overflows after 2^64 - 1 unread signals.
  [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void QtEventFdWake::OnReadable() {
  std::uint64_t value = 0;
  // Three signals before this read leave a count of 3, which one read takes back to zero: one
  // callback.
  if (read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return;
  if (onWake_) onWake_();
}

}  // namespace tessarine
