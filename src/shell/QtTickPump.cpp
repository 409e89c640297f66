// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtTickPump.h"

namespace tessarine {

QtTickPump::QtTickPump() : wake_([this] { OnWake(); }), thread_(*this) {}

QtTickPump::~QtTickPump() { thread_.Stop(); }

bool QtTickPump::Start(std::uint32_t periodMs, TickSink& sink) {
  if (!wake_.Valid()) return false;
  sink_ = &sink;
  return thread_.Start(periodMs, sink);
}

void QtTickPump::Stop() { thread_.Stop(); }

void QtTickPump::Nudge() {
  nudged_.store(true);
  wake_.Signal();
}

void QtTickPump::OnWake() {
  if (nudged_.exchange(false) && sink_) sink_->OnNudge();
  if (thread_.Pending()) thread_.Deliver();
}

}  // namespace tessarine
