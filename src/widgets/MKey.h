// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "widgets/MLabel.h"
#include "widgets/MToggleButton.h"

namespace tessarine {

// One key of the key grid: a toggle button (on = the selected key) with the
// sample number in its top band and its character below. The band's colours
// show the key's voice: 0 idle, 1 sounding, 2 latched, 3 muted.
struct KeyColors {
  ColorRef text = 0;  // the key's face, up and pressed
  ColorRef back = 0;
  ColorRef pressedText = 0;
  ColorRef pressedBack = 0;
  ColorRef labelText = 0;  // the sample number and character, key up and down
  ColorRef labelTextDown = 0;
  ColorRef latchedText = 0;  // the number band while latched, sounding, muted
  ColorRef latchedBack = 0;
  ColorRef soundingText = 0;
  ColorRef soundingBack = 0;
  ColorRef mutedText = 0;
  ColorRef mutedBack = 0;
};

class MKey : public MToggleButton {
 public:
  void CreateKey(int id, const std::string& text, int x, int y, WidgetHost* host, const std::string& upName,
                 const std::string& downName);
  void Draw(Canvas& canvas) override;
  void PreparePaint() override;

  void SetKeyColors(const KeyColors& colors);
  void SetNumber(int n);
  // Repaints the key (labels included) only when the state changes.
  void SetIndicator(int state);
  int GetIndicator() const { return indicator; }
  MLabel& GetNumberLabel() { return numberLabel; }
  MLabel& GetCharLabel() { return charLabel; }

 private:
  // The labels' colours for the key's state, set without a repaint of their
  // own: the key's area is being repainted.
  void PassColorsToLabels();

  MLabel numberLabel;
  MLabel charLabel;
  ColorRef labelTextColor = 0;
  ColorRef labelTextColorDown = 0;
  ColorRef latchedText = 0;
  ColorRef latchedBack = 0;
  ColorRef soundingText = 0;
  ColorRef soundingBack = 0;
  ColorRef mutedText = 0;
  ColorRef mutedBack = 0;
  int indicator = 0;
};

}  // namespace tessarine
