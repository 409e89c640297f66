#include "panel/PanelEdit.h"

#include "platform/WidgetHost.h"
#include "platform/SystemColors.h"

namespace tessarine {

void PanelEdit::Create(int newId, WidgetHost* newHost, ColorRef text, ColorRef back, int x, int y, int width,
                       int height, std::string_view alignment) {
  rect = RectFromSize(x, y, width, height);
  id = newId;
  host = newHost;
  textColor = text != 0 ? text : kSystemHighlightColor;
  backColor = back != 0 ? back : kSystemButtonFaceColor;
  control = host != nullptr ? host->CreateEditControl(id, textColor, backColor, rect, alignment, nullptr) : nullptr;
  visible = true;
}

void PanelEdit::SetColors(ColorRef text, ColorRef back) {
  textColor = text;
  backColor = back;
  if (control) control->SetColors(text, back);
}

void PanelEdit::SetText(const std::string& newText) {
  text = newText;
  if (control) control->SetText(newText);
}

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
