// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/EditControl.h"
#include "platform/Rect.h"

namespace tessarine {

class WidgetHost;

// A single-line text field of the panel drawn in the panel's colours: the
// info field. Its text is set by the program; nobody listens to typing.
// Without a field (the host could not make one) it keeps its text and
// colours only. GUI thread.
class PanelEdit {
 public:
  // Colours of 0 select the system colours; alignment "center", "right" or
  // anything else (left).
  void Create(int newId, WidgetHost* newHost, ColorRef newTextColor, ColorRef newBackColor, int x, int y, int width,
              int height, std::string_view alignment);
  void SetColors(ColorRef newTextColor, ColorRef newBackColor);
  // Not typing: nothing is reported.
  void SetText(const std::string& newText);
  std::string GetText() const;
  void Show();
  void Hide();

  int GetId() const { return id; }
  Rect GetRect() const { return rect; }
  bool IsVisible() const { return visible; }
  ColorRef GetTextColor() const { return textColor; }
  ColorRef GetBackColor() const { return backColor; }
  // Null when the host could not make the field.
  EditControl* GetControl() { return control.get(); }

 private:
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  Rect rect;
  int id = 0;
  WidgetHost* host = nullptr;
  bool visible = false;
  std::string text;
  std::unique_ptr<EditControl> control;
};

}  // namespace tessarine
