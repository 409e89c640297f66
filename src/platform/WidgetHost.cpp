// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WidgetHost.h"

#include "platform/Resources.h"

namespace tessarine {

bool WidgetHost::SetCursorByName(std::string_view name) {
  const CursorImage* cursor = FindCursor(name);
  // Returning before SetCursor is what leaves the current cursor in place for an unknown name.
  if (!cursor) return false;
  SetCursor(*cursor);
  return true;
}

}  // namespace tessarine
