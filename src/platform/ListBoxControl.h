// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/Canvas.h"

namespace tessarine {

// A list of text entries that is a true child window of the host: the
// window's sound list. It keeps its entries in the order they were added
// (the program sorts them). The user's selection changes and presses reach
// the host that made it, which routes them; what the program does through
// this interface is never reported back. GUI thread.
class ListBoxControl {
 public:
  virtual ~ListBoxControl() = default;
  // Removes every entry; no entry is selected afterwards.
  virtual void ResetContent() = 0;
  // Inserts text before entry index; an index outside 0..Count() appends.
  virtual void InsertEntry(int index, const std::string& text) = 0;
  virtual int Count() const = 0;
  // Empty for an index outside 0..Count()-1.
  virtual std::string Text(int index) const = 0;
  // An index outside 0..Count()-1 clears the selection.
  virtual void SetSelection(int index) = 0;
  // -1 when no entry is selected.
  virtual int GetSelection() const = 0;
  // Text and back of unselected entries (back also of the empty area) and of
  // the selected entry.
  virtual void SetColors(ColorRef textColor, ColorRef backColor, ColorRef selectedTextColor,
                         ColorRef selectedBackColor) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetFocus() = 0;
  virtual bool HasFocus() const = 0;
};

}  // namespace tessarine
