// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MDial.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace tessarine {

// Joins two arrow buttons, a bar and an edit field into one numeric control. Clicks arrive through
// OnPartClicked and typed text through OnEditChange; both lead to SetValue or SetValueQuiet, which
// clamp the value and pass it to the bar. CreateDial must run first, since Show, Hide and
// SetRedraw do nothing until it sets created. ReadNumber gives 0 for text without a leading number
// and holds large ones at the int limits.
int ReadNumber(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Part ids are fixed offsets from newId: 1 up arrow, 2 down arrow, 3 edit field, 4 bar.
// OnPartClicked tells the parts apart by these offsets, so both must change together.
void MDial::CreateDial(int newId, int x, int y, WidgetHost* newHost, const DialLayout& layout) {
  baseId = newId;
  host = newHost;
  minimum = layout.minimum;
  defaultValue = layout.defaultValue;
  maximum = layout.maximum;
  fastStep = layout.fastStep;
  created = false;
  MWnd::CreateRect(newId, "dial", Rect{x, y, x, y}, newHost);

  upArrow.CreateBitmapButton(newId + 1, "up", x + layout.upArrowDx, y + layout.upArrowDy, newHost,
                             layout.upArrowBase + "UP", layout.upArrowBase + "DN");
  upArrow.SetCursorByName("UPCUR");
  downArrow.CreateBitmapButton(newId + 2, "dn", x + layout.downArrowDx, y + layout.downArrowDy, newHost,
                               layout.downArrowBase + "UP", layout.downArrowBase + "DN");
  downArrow.SetCursorByName("DNCUR");
  hasArrows = !layout.upArrowBase.empty();

  bar.CreateBar(newId + 4, "bar", x + layout.barDx, y + layout.barDy, layout.barWidth, layout.barHeight, newHost,
                layout.horizontal);
  bar.SetRange(minimum, maximum);
  bar.SetThumbSize(layout.thumbSize);
  bar.SetCursorByName(layout.horizontal ? "BARHCUR" : "BARVCUR");
  hasBar = !(layout.barWidth == 0 && layout.barHeight == 0);

  const Rect editRect = RectFromSize(x + layout.editDx, y + layout.editDy, layout.editWidth, layout.editHeight);
  editField = newHost ? newHost->CreateEditControl(newId + 3, 0, 0, editRect, "center", this) : nullptr;
  hasEdit = !(layout.editWidth == 0 && layout.editHeight == 0);

  rect = Union(Union(Union(upArrow.GetRect(), downArrow.GetRect()), editRect), bar.GetRect());
  SetValue((maximum - minimum) / 2);
  noSelfDraw = true;
  created = true;
  SetRedraw(true);
  Show();
}

int MDial::Clamp(int v) const {
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  return v;
}

void MDial::SetValue(int v) {
  value = Clamp(v);
  if (editField) editField->SetText(std::to_string(value));
  bar.SetValue(value);
}

// Leaves the field's text alone, so that OnEditChange does not rewrite it under the user's typing:
// with a maximum of 127, typing 500 sets 127 while the field still shows 500.
void MDial::SetValueQuiet(int v) {
  value = Clamp(v);
  bar.SetValue(value);
}

// Takes the field's number unclamped, so value may lie outside the range until the next SetValue.
int MDial::ReadEditValue() {
  // Without a field there is no text to read; the value stands.
  if (editField) value = ReadNumber(editField->GetText());
  return value;
}

void MDial::OnEditChange(const std::string& typed) { SetValueQuiet(ReadNumber(typed)); }

// Each check reads the text again, so once SetValue has rewritten it the later reads see the
// clamped number. With a range of 0..127, 500 becomes 127 and an empty field becomes 0.
void MDial::OnEditKillFocus() {
  if (!editField) return;
  if (ReadEditValue() > maximum) SetValue(maximum);
  if (ReadEditValue() < minimum) SetValue(minimum);
  SetValue(ReadNumber(editField->GetText()));
}

void MDial::Step(int delta) {
  std::int64_t step = static_cast<std::int16_t>(delta);
  // With Ctrl held and a fastStep of 10, one arrow click moves the value by 10. The 64-bit type
  // keeps the product and the sum from overflowing.
  if (host && host->GetModifiers().IsCtrlDown()) step *= fastStep;
  // Steps are taken on the button's release, so there is nothing to wait for.
  std::int64_t v = static_cast<std::int64_t>(value) + step;
  if (v > maximum)
    v = maximum;
  else if (v < minimum)
    v = minimum;
  SetValue(static_cast<int>(v));
}

void MDial::OnPartClicked(int childId) {
  switch (childId - baseId) {
    case 1:
      Step(+1);
      break;
    case 2:
      Step(-1);
      break;
    case 4:
      // The bar has already changed its own value from the pointer; this brings the dial and its
      // text into line.
      SetValue(bar.GetValue());
      break;
    default:
      break;
  }
}

void MDial::SetDialColors(const DialColors& colors) {
  // Redraw is off while the parts change colour, so that the one Show at the end can cover them
  // together.
  SetRedraw(false);
  textColor = colors.editBack;
  backColor = colors.editBack;
  upArrow.SetColors(colors.arrowText, colors.arrowBack);
  downArrow.SetColors(colors.arrowText, colors.arrowBack);
  if (editField) editField->SetColors(colors.editText, colors.editBack);
  bar.SetBarColors(colors.barFill, colors.barEmpty, colors.barThumb);
  SetRedraw(true);
  if (visible) Show();
}

void MDial::SetRedraw(bool enabled) {
  if (!created) return;
  redrawEnabled = enabled;
  upArrow.SetRedraw(enabled);
  downArrow.SetRedraw(enabled);
  if (editField) editField->SetRedraw(enabled);
  bar.SetRedraw(enabled);
}

void MDial::Show() {
  if (!created) return;
  if (hasArrows) {
    upArrow.Show();
    downArrow.Show();
  }
  if (hasBar) bar.Show();
  if (hasEdit && editField) editField->Show();
  MWnd::Show();
}

void MDial::Hide() {
  if (!created) return;
  visible = false;
  MWnd::Hide();
  if (hasArrows) {
    upArrow.Hide();
    downArrow.Hide();
  }
  if (hasBar) bar.Hide();
  if (hasEdit && editField) editField->Hide();
}

// Once created, the parts are widgets of their own and paint themselves.
void MDial::Draw(Canvas& canvas) {
  if (!noSelfDraw) MWnd::Draw(canvas);
}

}  // namespace tessarine
