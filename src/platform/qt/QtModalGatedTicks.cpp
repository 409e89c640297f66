// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtModalGatedTicks.h"

#include <QApplication>

namespace tessarine {

// Stands between inner and the sink: Start stores the sink before starting inner with itself as
// receiver, so an early tick finds it; OnTick forwards or holds.
bool QtModalGatedTicks::Start(std::uint32_t periodMs, TickSink& tickSink) {
  sink = &tickSink;
  return inner.Start(periodMs, *this);
}

bool QtModalGatedTicks::TicksAllowed() {
  return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

void QtModalGatedTicks::OnTick() {
  if (!sink) return;
  if (TicksAllowed())
    sink->OnTick();
  else
    sink->OnTicksHeld();
}

}  // namespace tessarine
