// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

#include "platform/Canvas.h"

namespace tessarine {

// Told by an edit control about what the user did to it.
class EditControlOwner {
 public:
  virtual ~EditControlOwner() = default;
  // The user changed the text (never called for SetText); text is the whole text.
  virtual void OnEditChange(const std::string& text) = 0;
  virtual void OnEditKillFocus() = 0;
};

// A single-line text field that is a true child window of the host (a dial's
// number field, the info field). GUI thread.
class EditControl {
 public:
  virtual ~EditControl() = default;
  // Replaces the text; this is not typing, so the owner hears nothing.
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetColors(ColorRef textColor, ColorRef backColor) = 0;
  // While off, the field does not repaint; switching on repaints it.
  virtual void SetRedraw(bool enabled) = 0;
};

}  // namespace tessarine
