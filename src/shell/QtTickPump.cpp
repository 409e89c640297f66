// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtTickPump.h"

namespace tessarine {

// Carries ticks and nudges to the GUI thread over one shared wake; OnWake sorts out which of them
// asked.
QtTickPump::QtTickPump() : wake([this] { OnWake(); }), thread(*this) {}

QtTickPump::~QtTickPump() { thread.Stop(); }

bool QtTickPump::Start(std::uint32_t periodMs, TickSink& tickSink) {
  if (!wake.Valid()) return false;
  sink = &tickSink;
  return thread.Start(periodMs, tickSink);
}

void QtTickPump::Stop() { thread.Stop(); }

void QtTickPump::Nudge() {
  // Set before the signal, so the woken loop finds it.
  nudged.store(true);
  wake.Signal();
}

void QtTickPump::OnWake() {
  if (nudged.exchange(false) && sink) sink->OnNudge();
  if (thread.Pending()) thread.Deliver();
}

}  // namespace tessarine
