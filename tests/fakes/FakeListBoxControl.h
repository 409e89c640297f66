// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "platform/ListBoxControl.h"
#include "platform/Rect.h"

namespace tessarine::fakes {

// An in-memory list child.
class FakeListBoxControl : public ListBoxControl {
 public:
  FakeListBoxControl() = default;
  FakeListBoxControl(int controlId, const Rect& bounds) : id(controlId), rect(bounds) {}

  // The selection goes with the entries, so GetSelection answers -1 and not an index into the
  // emptied list.
  void ResetContent() override {
    entries.clear();
    selection = -1;
  }
  void InsertEntry(int index, const std::string& text) override {
    // Any index outside 0..Count() means append. With three entries, -1 and 7 both become 3, and 3
    // itself is already the end position, so insert gets a valid iterator.
    if (index < 0 || index > Count()) index = Count();
    entries.insert(entries.begin() + index, text);
  }
  int Count() const override { return static_cast<int>(entries.size()); }
  std::string Text(int index) const override {
    return index >= 0 && index < Count() ? entries[index] : std::string();
  }
  // An index that names no entry clears the selection: with two entries, 1 is kept but 2 gives -1.
  void SetSelection(int index) override { selection = index >= 0 && index < Count() ? index : -1; }
  int GetSelection() const override { return selection; }
  void SetColors(ColorRef t, ColorRef b, ColorRef st, ColorRef sb) override {
    textColor = t;
    backColor = b;
    selectedTextColor = st;
    selectedBackColor = sb;
  }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  // Nothing in the class sets focused back to false; a test that plays the loss of focus writes
  // the public field itself.
  void SetFocus() override { focused = true; }
  bool HasFocus() const override { return focused; }

  int id = 0;
  Rect rect{};
  std::vector<std::string> entries;
  int selection = -1;
  bool visible = true;
  bool focused = false;
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  ColorRef selectedTextColor = 0;
  ColorRef selectedBackColor = 0;
};

}  // namespace tessarine::fakes
