// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MLabel.h"

namespace tessarine {

// Paints a line of text on a filled background, using the font and the alignment flags that the
// setters store for the next Draw.
void MLabel::SetFont(const std::string& name, int size) {
  fontName = name;
  pointSize = size;
}

void MLabel::SetHAlign(const std::string& word) {
  hAlign = word == "left" ? text_format::kLeft : word == "right" ? text_format::kRight : text_format::kCenter;
}

void MLabel::SetVAlign(const std::string& word) {
  vAlign = word == "top" ? text_format::kTop : word == "bottom" ? text_format::kBottom : text_format::kVCenter;
}

void MLabel::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  // The fill wipes what the rectangle showed before, such as a longer earlier text.
  canvas.FillSolidRect(rect, backColor);
  canvas.DrawText(text, rect, hAlign | vAlign | text_format::kSingleLine, textColor, fontName, pointSize);
  canvas.ExcludeClipRect(rect);
}

}  // namespace tessarine
