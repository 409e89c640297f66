// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtEventFdWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace tessarine {

// Turns writes to an eventfd into calls of onWake: Signal adds one to the counter, the notifier
// sees it readable, and OnReadable takes the whole count, so three signals before a read give one
// call.
QtEventFdWake::QtEventFdWake(std::function<void()> wakeHandler) : onWake(std::move(wakeHandler)) {
  fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return;
  notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
}

QtEventFdWake::~QtEventFdWake() {
  // The notifier goes first: it must not watch a closed descriptor.
  notifier.reset();
  if (fd >= 0) close(fd);
}

void QtEventFdWake::Signal() noexcept {
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // The counter only overflows after 2^64 - 1 unread signals.
  [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

void QtEventFdWake::OnReadable() {
  std::uint64_t value = 0;
  // Reading resets the counter; otherwise the notifier would keep firing.
  if (read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return;
  if (onWake) onWake();
}

}  // namespace tessarine
