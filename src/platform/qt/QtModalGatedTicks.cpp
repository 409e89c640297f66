// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtModalGatedTicks.h"

#include <QApplication>

namespace tessarine {

// Stands between a tick source and its sink, checking at each tick whether Qt has a modal or popup
// widget open. The sink is stored before the inner source starts, so a tick arriving during that
// call already finds it.
bool QtModalGatedTicks::Start(std::uint32_t periodMs, TickSink& sink) {
  sink_ = &sink;
  return inner_.Start(periodMs, *this);
}

bool QtModalGatedTicks::TicksAllowed() {
  return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

void QtModalGatedTicks::OnTick() {
  if (!sink_) return;
  if (TicksAllowed())
    sink_->OnTick();
  else
    sink_->OnTicksHeld();
}

}  // namespace tessarine
