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
  explicit QtModalGatedTicks(TickSource& inner) : inner_(inner) {}
  ~QtModalGatedTicks() override { inner_.Stop(); }

  TickCaps Caps() const override { return inner_.Caps(); }
  bool Start(std::uint32_t periodMs, TickSink& sink) override;
  void Stop() override { inner_.Stop(); }
  void SetTicksNeeded(bool needed) override { inner_.SetTicksNeeded(needed); }
  std::int64_t TickNow() const override { return inner_.TickNow(); }
  void ScheduleTick(std::int64_t tick) override { inner_.ScheduleTick(tick); }
  void Nudge() override { inner_.Nudge(); }

  // Whether a tick would be passed on now.
  static bool TicksAllowed();

 private:
  void OnTick() override;
  void OnNudge() override {
    if (sink_) sink_->OnNudge();
  }

  TickSource& inner_;
  TickSink* sink_ = nullptr;
};

}  // namespace tessarine
