// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "widgets/MGroupButton.h"
#include "widgets/MWnd.h"

namespace tessarine {

// A set of toggle buttons of which one is selected, like radio buttons. The
// selected button is the one that is off (drawn up, its lit image); the
// others are on. Button i has the id groupId + 1 + i. The group's own widget
// is never shown.
class MButtonGroup : public MWnd {
 public:
  // Images base + "UP"/"DN" for every button with singleImagePair, else
  // base + (i + 1) + "UP"/"DN". Buttons start stacked upwards from y 144 at
  // x until moved.
  void CreateGroup(int id, const std::string& base, int x, int y, WidgetHost* host, int count,
                   bool singleImagePair);
  void Show() override;
  void Hide() override;

  void MoveButton(int i, int x, int y);
  // An index outside 0..count-1 leaves none selected.
  void Select(int index);
  void SelectById(int buttonId) { Select(buttonId - id - 1); }
  int GetSelected() const { return selectedIndex; }
  void Highlight(int index);
  int GetHighlighted() const { return highlightedIndex; }
  void SetGroupColors(ColorRef normalText, ColorRef normalBack, ColorRef pressedText, ColorRef pressedBack,
                      ColorRef hiText, ColorRef hiBack, ColorRef hiPressedText, ColorRef hiPressedBack, ColorRef spare,
                      ColorRef groupColor);
  int GetCount() const { return count; }
  MGroupButton& GetButton(int i) { return *buttons[i]; }

 private:
  bool InGroup(int index) const { return index >= 0 && index < count; }
  void UpdateRect();

  std::vector<std::unique_ptr<MGroupButton>> buttons;
  int count = 0;
  int selectedIndex = -1;
  int highlightedIndex = -1;
  bool noSelfShow = false;
  bool singleImagePair = false;
};

}  // namespace tessarine
