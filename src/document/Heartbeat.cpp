// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/Heartbeat.h"

#include <algorithm>

#include "engine/SoundEngine.h"
#include "recorder/Performance.h"

namespace tessarine {

Heartbeat::Heartbeat(SoundEngine& soundEngine, Performance& recorder)
    : engine(soundEngine), performance(recorder) {}

void Heartbeat::RunTick() {
  changed = false;
  engine.Tick();
  if (performance.playing) {
    const std::int16_t cursor = performance.playCursor;
    performance.PlayStep();
    // A replayed event may have stopped a voice: the next tick notices.
    if (performance.playCursor != cursor) changed = true;
  }
  if (performance.recording) performance.Blink(false);
  ++last;
}

void Heartbeat::Count(std::int64_t ticks) {
  if (ticks <= 0) return;
  engine.CountTicks(ticks);
  last += ticks;
}

void Heartbeat::AdvanceTo(std::int64_t tick) {
  while (last < tick) {
    const std::int64_t due = NextDue(tick);
    if (due > tick) {
      Count(tick - last);
      return;
    }
    Count(due - last - 1);
    RunTick();
  }
}

void Heartbeat::HoldTo(std::int64_t tick) { last = std::max(last, tick); }

std::int64_t Heartbeat::NextDue(std::int64_t nowTick) {
  const std::int64_t next = last + 1;
  if (changed) return next;
  std::int64_t due = kNoTick;
  const int engineTicks = engine.TicksUntilDue();
  if (engineTicks > 0) due = last + engineTicks;
  // The clock runs on its own: a performance's action due in m ms comes m
  // ticks after the present one; one already due comes at the next tick.
  const std::int64_t ms = performance.MsUntilNextAction();
  if (ms == 0) return next;
  if (ms > 0) due = std::min(due, std::max(next, std::max(nowTick, last) + ms));
  return due;
}

}  // namespace tessarine
