// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "platform/EditControl.h"
#include "platform/ListBoxControl.h"
#include "platform/Rect.h"

namespace tessarine {

// What the panel asks of its window beyond hosting widgets: the list child
// and the tab order of the fields. GUI thread.
class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // A visible, empty list child at rect (client coordinates) with control id
  // id. Null when it cannot be made.
  virtual std::unique_ptr<ListBoxControl> CreateListBoxControl(int id, const Rect& rect) = 0;
  // Tab no longer moves the keyboard focus into field.
  virtual void RemoveTabStop(EditControl& field) = 0;
};

}  // namespace tessarine
