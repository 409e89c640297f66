// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MButtonGroup.h"

namespace tessarine {

// Builds a set of toggle buttons and keeps track of the selected and the highlighted one.
// CreateGroup turns every button on, and Select and Highlight then move the exception by undoing
// the old index before applying the new one. Colours, showing and hiding are passed on to each
// button, and the group's rectangle is the union of theirs, recomputed when one moves through
// MoveButton.
void MButtonGroup::CreateGroup(int newId, const std::string& base, int x, int y, WidgetHost* newHost,
                               int newCount, bool single) {
  MWnd::Create(newId, base, x, y, 10, 10, newHost);
  Hide();
  singleImagePair = single;
  count = newCount < 0 ? 0 : newCount;
  // From here on Show reaches the buttons but not the group's own widget.
  noSelfShow = true;
  buttons.clear();
  for (int i = 0; i < count; ++i) {
    const std::string stem = single ? base : base + std::to_string(i + 1);
    auto button = std::make_unique<MGroupButton>();
    // Ids start one above the group's and each button sits 20 pixels above the one before: i = 2
    // gets newId + 3 and y 104.
    button->CreateBitmapButton(newId + i + 1, "", x, 144 - 20 * i, newHost, stem + "UP", stem + "DN");
    button->SetCursorByName("GENCUR");
    button->SetOn(true);
    button->SetHighlight(false);
    buttons.push_back(std::move(button));
  }
  UpdateRect();
  Select(0);
  Highlight(-1);
  if (count > 0) buttons[0]->SetOn(false);
  Show();
}

void MButtonGroup::UpdateRect() {
  Rect r;
  for (const auto& b : buttons) r = Union(r, b->GetRect());
  rect = r;
}

void MButtonGroup::MoveButton(int i, int x, int y) {
  if (!InGroup(i)) return;
  buttons[i]->MoveTo(x, y);
  UpdateRect();
}

void MButtonGroup::Select(int index) {
  // The old button goes on first, so selecting the same index again still ends with it off.
  if (InGroup(selectedIndex)) buttons[selectedIndex]->SetOn(true);
  if (InGroup(index)) buttons[index]->SetOn(false);
  selectedIndex = index;
}

void MButtonGroup::Highlight(int index) {
  if (buttons.empty()) return;
  if (InGroup(highlightedIndex)) {
    buttons[highlightedIndex]->SetHighlight(false);
    buttons[highlightedIndex]->Show();
  }
  if (InGroup(index)) {
    buttons[index]->SetHighlight(true);
    buttons[index]->Show();
  }
  highlightedIndex = index;
}

void MButtonGroup::SetGroupColors(ColorRef normalText, ColorRef normalBack, ColorRef pressedText, ColorRef pressedBack,
                                  ColorRef hiText, ColorRef hiBack, ColorRef hiPressedText, ColorRef hiPressedBack,
                                  ColorRef /*spare*/, ColorRef groupColor) {
  for (auto& b : buttons)
    b->SetGroupButtonColors(normalText, normalBack, pressedText, pressedBack, hiText, hiBack, hiPressedText,
                            hiPressedBack);
  SetColors(groupColor, groupColor);
}

void MButtonGroup::Show() {
  if (!noSelfShow) MWnd::Show();
  for (auto& b : buttons) b->Show();
}

void MButtonGroup::Hide() {
  MWnd::Hide();
  for (auto& b : buttons) b->Hide();
}

}  // namespace tessarine
