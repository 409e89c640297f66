// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "widgets/MBmpButton.h"

namespace tessarine {

// A bitmap button with an on state. It looks down when exactly one of
// "pressed" and "on" holds, so an on button shows released while held.
class MToggleButton : public MBmpButton {
 public:
  MToggleButton();

  void Draw(Canvas& canvas) override;
  int OnMouse(int event, int x, int y) override;

  void SetOn(bool on);
  bool IsOn() const { return on; }

 protected:
  bool IsDrawnDown() const { return (pressed != 0) != on; }

  bool on = false;
};

}  // namespace tessarine
