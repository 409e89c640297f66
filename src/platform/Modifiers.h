// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// Modifier state at the moment of the question, not when the event was queued.
class Modifiers {
 public:
  virtual ~Modifiers() = default;
  virtual bool IsAltDown() const = 0;
  virtual bool IsCtrlDown() const = 0;
  virtual bool IsLeftButtonDown() const = 0;
};

}  // namespace tessarine
