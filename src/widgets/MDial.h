// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "platform/EditControl.h"
#include "widgets/MBar.h"
#include "widgets/MBmpButton.h"
#include "widgets/MWnd.h"

namespace tessarine {

// Where a dial's parts go, relative to the dial's origin, and its range.
// An empty upArrowBase means no arrows; a 0 x 0 edit field or bar means that
// part is absent.
struct DialLayout {
  std::string upArrowBase;  // "UPARROW": images base + "UP" / base + "DN"
  int upArrowDx = 0;
  int upArrowDy = 0;
  std::string downArrowBase;
  int downArrowDx = 0;
  int downArrowDy = 0;
  int editDx = 0;
  int editDy = 0;
  int editWidth = 0;
  int editHeight = 0;
  int minimum = 0;
  int defaultValue = 0;
  int maximum = 100;
  int fastStep = 1;  // an arrow step is multiplied by this while Ctrl is held
  int barDx = 0;
  int barDy = 0;
  int barWidth = 0;
  int barHeight = 0;
  int thumbSize = 2;
  bool horizontal = false;
};

// Decimal text to a number as the dials read it: leading white space, an
// optional sign and the digits after it; anything else reads as 0. Numbers
// beyond the int range are held at its ends.
int ReadNumber(const std::string& text);

// A number edited with an up and a down arrow, a number field and a bar.
// One class serves every such control of the panel, each with the parts its
// DialLayout gives it: the dials (arrows, field and bar), the spin boxes
// (arrows and field), the colour sliders and the pan bar (a bar alone). The
// parts are widgets of their own with ids baseId + 1 (up), + 2 (down), + 3
// (number field) and + 4 (bar); the dial itself is passive, keeps them
// consistent and holds the value clamped to its range.
struct DialColors {
  ColorRef arrowText = 0;
  ColorRef arrowBack = 0;
  ColorRef editText = 0;  // the number field
  ColorRef editBack = 0;
  ColorRef barFill = 0;
  ColorRef barEmpty = 0;
  ColorRef barThumb = 0;
};

class MDial : public MWnd, public EditControlOwner {
 public:
  MDial() = default;

  void CreateDial(int newId, int x, int y, WidgetHost* newHost, const DialLayout& layout);

  void Draw(Canvas& canvas) override;
  void Show() override;
  void Hide() override;
  void SetRedraw(bool enabled) override;
  // Typing: the bar follows at once, the text stays as typed.
  void OnEditChange(const std::string& typed) override;
  // Leaving the field rewrites its text clamped and in plain decimal form.
  void OnEditKillFocus() override;
  virtual void Step(int delta);

  void SetValue(int v);
  // As SetValue, but the number field's text is left alone.
  void SetValueQuiet(int v);
  // The number in the field's text, unclamped, becomes the value.
  int ReadEditValue();
  // What the controller calls with the id of the part that took a mouse event.
  void OnPartClicked(int childId);
  void SetDialColors(const DialColors& colors);

  int GetValue() const { return value; }
  int GetMinimum() const { return minimum; }
  int GetMaximum() const { return maximum; }
  int GetDefaultValue() const { return defaultValue; }
  int GetFastStep() const { return fastStep; }
  bool HasArrows() const { return hasArrows; }
  bool HasBar() const { return hasBar; }
  bool HasEdit() const { return hasEdit; }
  MBmpButton& GetUpArrow() { return upArrow; }
  MBmpButton& GetDownArrow() { return downArrow; }
  MBar& GetBar() { return bar; }
  // Null when the host could not make the field.
  EditControl* GetEditField() { return editField.get(); }

 private:
  int Clamp(int v) const;

  int baseId = 0;
  MBmpButton upArrow;
  MBmpButton downArrow;
  std::unique_ptr<EditControl> editField;
  MBar bar;
  int value = 0;
  int minimum = 0;
  int defaultValue = 0;
  int maximum = 0;
  int fastStep = 1;
  bool noSelfDraw = false;
  bool created = false;
  bool hasArrows = true;
  bool hasBar = true;
  bool hasEdit = true;
};

}  // namespace tessarine
