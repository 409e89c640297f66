// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/EditControl.h"
#include "platform/Rect.h"

namespace tessarine::fakes {

// An in-memory edit field. Type and LoseFocus play the user's part: they
// change the text and tell the owner, as the real field does.
class FakeEditControl : public EditControl {
 public:
  FakeEditControl(int controlId, const Rect& bounds, EditControlOwner* listener)
      : id(controlId), rect(bounds), owner(listener) {}

  void SetText(const std::string& t) override {
    text = t;
    ++setTextCount;
  }
  std::string GetText() const override { return text; }
  void Show() override {
    visible = true;
    ++showCount;
  }
  void Hide() override {
    visible = false;
    ++hideCount;
  }
  void SetColors(ColorRef t, ColorRef b) override {
    textColor = t;
    backColor = b;
  }
  void SetRedraw(bool enabled) override { redraw = enabled; }

  void Type(const std::string& t) {
    text = t;
    if (owner) owner->OnEditChange(text);
  }
  void LoseFocus() {
    if (owner) owner->OnEditKillFocus();
  }

  int id;
  Rect rect;
  EditControlOwner* owner;
  std::string text;
  bool visible = true;  // created visible, as a child window is
  bool redraw = true;
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  int setTextCount = 0;
  int showCount = 0;
  int hideCount = 0;
};

}  // namespace tessarine::fakes
