#pragma once
#include <memory>

#include "platform/TickSource.h"
#include "timer/TickThread.h"

class QSocketNotifier;

namespace tessarine {

// Tick source for the Qt event loop: the tick thread keeps the deadlines and
// signals an eventfd; a socket notifier on the GUI thread's loop reads it and
// runs the tick. No QEvent is allocated or queued per tick.
class QtTickPump : public TickSource, private TickWaker {
 public:
  QtTickPump();  // on the GUI thread, with the application object alive
  ~QtTickPump() override;

  TickCaps Caps() const override { return thread_.Caps(); }
  bool Start(std::uint32_t periodMs, TickSink& sink) override;
  void Stop() override;
  void SetTicksNeeded(bool needed) override { thread_.SetTicksNeeded(needed); }

 private:
  void Wake() override;
  void OnReadable();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  TickThread thread_;
};

}  // namespace tessarine
