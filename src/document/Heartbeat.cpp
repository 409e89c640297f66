// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/Heartbeat.h"

#include <algorithm>

#include "engine/SoundEngine.h"
#include "platform/Clock.h"
#include "recorder/Performance.h"

namespace tessarine {

Heartbeat::Heartbeat(SoundEngine& engine, Performance& performance, Clock& clock)
    : engine_(engine), performance_(performance), clock_(clock) {}

void Heartbeat::RunTick() {
  changed_ = false;
  engine_.Tick();
  if (performance_.playing) {
    const std::int16_t cursor = performance_.playCursor;
    performance_.PlayStep();
    // A replayed event may have stopped a voice: the next tick notices.
    if (performance_.playCursor != cursor) changed_ = true;
  }
  if (performance_.recording) performance_.Blink(false);
  ++last_;
}

void Heartbeat::Count(std::int64_t ticks) {
  if (ticks <= 0) return;
  engine_.CountTicks(ticks);
  last_ += ticks;
}

void Heartbeat::AdvanceTo(std::int64_t tick) {
  while (last_ < tick) {
    const std::int64_t due = NextDue(tick);
    if (due > tick) {
      Count(tick - last_);
      return;
    }
    Count(due - last_ - 1);
    RunTick();
  }
}

void Heartbeat::HoldTo(std::int64_t tick) { last_ = std::max(last_, tick); }

std::int64_t Heartbeat::NextDue(std::int64_t nowTick) {
  const std::int64_t next = last_ + 1;
  if (changed_) return next;
  std::int64_t due = kNoTick;
  const int engineTicks = engine_.TicksUntilDue();
  if (engineTicks > 0) due = last_ + engineTicks;
  // The clock runs on its own: a performance's action due in m ms comes m
  // ticks after the present one; one already due comes at the next tick.
  const std::int64_t ms = performance_.MsUntilNextAction();
  if (ms == 0) return next;
  if (ms > 0) due = std::min(due, std::max(next, std::max(nowTick, last_) + ms));
  return due;
}

}  // namespace tessarine
