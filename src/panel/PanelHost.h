#pragma once
#include <memory>

#include "platform/EditControl.h"
#include "platform/ListBoxControl.h"
#include "platform/Rect.h"
#include "platform/WidgetHost.h"

namespace tessarine {

// The window the control panel is built in: a widget host that can also
// make the list child and take a field out of the tab order. GUI thread.
class PanelHost : public WidgetHost {
 public:
  // A visible, empty list child at rect (client coordinates) with control id
  // id. Null when it cannot be made.
  virtual std::unique_ptr<ListBoxControl> CreateListBoxControl(int id, const Rect& rect) = 0;
  // Tab no longer moves the keyboard focus into field.
  virtual void RemoveTabStop(EditControl& field) = 0;
};

}  // namespace tessarine
