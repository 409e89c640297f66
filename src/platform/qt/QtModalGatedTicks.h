// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/TickSource.h"

namespace tessarine {

// Passes the ticks of another source on, except while a modal dialog, a
// message box or a popup menu runs its own loop: those ticks are held back
// (the sink hears OnTicksHeld), so fades and playback pause as they would
// under the dialog's loop.
class QtModalGatedTicks : public TickSource, private TickSink {
 public:
  explicit QtModalGatedTicks(TickSource& passedOn) : inner(passedOn) {}
  ~QtModalGatedTicks() override { inner.Stop(); }

  TickCaps Caps() const override { return inner.Caps(); }
  bool Start(std::uint32_t periodMs, TickSink& tickSink) override;
  void Stop() override { inner.Stop(); }
  void SetTicksNeeded(bool needed) override { inner.SetTicksNeeded(needed); }
  std::int64_t TickNow() const override { return inner.TickNow(); }
  void ScheduleTick(std::int64_t tick) override { inner.ScheduleTick(tick); }
  void Nudge() override { inner.Nudge(); }

  // Whether a tick would be passed on now.
  static bool TicksAllowed();

 private:
  void OnTick() override;
  void OnNudge() override {
    if (sink) sink->OnNudge();
  }

  TickSource& inner;
  TickSink* sink = nullptr;
};

}  // namespace tessarine
