#pragma once
#include "platform/Modifiers.h"

namespace tessarine {

// The modifier keys and the left button as the window system knows them now.
class QtModifiers : public Modifiers {
 public:
  bool IsAltDown() const override;
  bool IsCtrlDown() const override;
  bool IsLeftButtonDown() const override;
};

}  // namespace tessarine
