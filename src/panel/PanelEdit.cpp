// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/PanelEdit.h"

#include "platform/WidgetHost.h"
#include "platform/SystemColors.h"

namespace tessarine {

// Keeps a text field's id, rectangle, colours and text, and forwards changes to the edit control
// the host makes here. The setters store their value first and forward it when a control exists,
// so they also work without one. A colour of 0 picks a system colour here, while SetColors takes 0
// literally, as black.
void PanelEdit::Create(int newId, WidgetHost* newHost, ColorRef newTextColor, ColorRef newBackColor, int x, int y,
                       int width, int height, std::string_view alignment) {
  rect = RectFromSize(x, y, width, height);
  id = newId;
  host = newHost;
  textColor = newTextColor != 0 ? newTextColor : kSystemHighlightColor;
  backColor = newBackColor != 0 ? newBackColor : kSystemButtonFaceColor;
  control = host != nullptr ? host->CreateEditControl(id, textColor, backColor, rect, alignment, nullptr) : nullptr;
  visible = true;
}

void PanelEdit::SetColors(ColorRef newTextColor, ColorRef newBackColor) {
  textColor = newTextColor;
  backColor = newBackColor;
  if (control) control->SetColors(newTextColor, newBackColor);
}

void PanelEdit::SetText(const std::string& newText) {
  text = newText;
  if (control) control->SetText(newText);
}

// Typed text reaches the control without updating the stored copy, so the control is asked first.
std::string PanelEdit::GetText() const { return control ? control->GetText() : text; }

void PanelEdit::Show() {
  visible = true;
  if (control) control->Show();
}

void PanelEdit::Hide() {
  visible = false;
  if (control) control->Hide();
}

}  // namespace tessarine
