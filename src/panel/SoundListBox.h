// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SoundListPort.h"
#include "platform/Canvas.h"
#include "platform/ListBoxControl.h"
#include "platform/Rect.h"

namespace tessarine {

class PanelHost;

// What the list shows for entry index: a space, the entry's number
// (index + 1) with at least two digits, two spaces and the file name without
// its last four characters (the ".wav").
std::string SoundListEntryLabel(int index, std::string_view entryText);

// The window's sound list: the file names of the sound folder, kept in list
// order, an entry's position being what a key stores as its sampleIndex.
// The entries live in the list child; without one (the host could not make
// it) the list is empty. GUI thread.
class SoundListBox : public SoundListPort {
 public:
  // Colours of 0 select the system colours; the selected entry starts
  // inverted. alignment is accepted and not used.
  void Create(int id, PanelHost* host, ColorRef textColor, ColorRef backColor, int x, int y, int width,
              int height, std::string_view alignment);
  void SetColors(ColorRef textColor, ColorRef backColor, ColorRef selectedTextColor, ColorRef selectedBackColor);

  // Inserts text at its place in list order.
  void AddString(const std::string& text);
  // An index outside the entries clears the selection.
  void SetCurSel(int index);
  // -1 when nothing is selected.
  int GetCurSel() const;
  int GetCount() const { return EntryCount(); }

  int EntryCount() const override;
  std::string EntryText(int index) const override;
  void SetEntries(const std::vector<std::string>& names) override;
  void SelectEntry(int index) override { SetCurSel(index); }

  int GetId() const { return id; }
  Rect GetRect() const { return rect; }
  ColorRef GetTextColor() const { return textColor; }
  ColorRef GetBackColor() const { return backColor; }
  ColorRef GetSelectedTextColor() const { return selectedTextColor; }
  ColorRef GetSelectedBackColor() const { return selectedBackColor; }
  // Null when the host could not make the list.
  ListBoxControl* GetControl() { return control.get(); }

 private:
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  ColorRef selectedTextColor = 0;
  ColorRef selectedBackColor = 0;
  Rect rect;
  int id = 0;
  PanelHost* host = nullptr;
  std::unique_ptr<ListBoxControl> control;
};

}  // namespace tessarine
