// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tessarine {

// Wakes the GUI thread from any thread: Signal writes an eventfd, and the
// GUI thread's loop runs onWake once for however many signals came since.
// No QEvent is allocated per signal, and Signal never blocks.
class QtEventFdWake {
 public:
  explicit QtEventFdWake(std::function<void()> wakeHandler);  // GUI thread, application alive
  ~QtEventFdWake();
  QtEventFdWake(const QtEventFdWake&) = delete;
  QtEventFdWake& operator=(const QtEventFdWake&) = delete;

  bool Valid() const { return fd >= 0; }
  void Signal() noexcept;  // any thread

 private:
  void OnReadable();

  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void()> onWake;
};

}  // namespace tessarine
