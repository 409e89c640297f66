// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>

#include "keyboard/KeyLayout.h"
#include "platform/WidgetHost.h"
#include "widgets/MKey.h"

namespace tessarine {

inline constexpr int kGridKeyCount = kKeyCount;

// The picture of the PC keyboard: 47 keys in four staggered rows, in the
// order of the layout string, exactly one of them selected. Not a widget
// itself; the keys are.
class MKeyGrid {
 public:
  virtual ~MKeyGrid() = default;

  // The first row starts at (x, y); the others at the fixed x 50, 66 and 82.
  void CreateGrid(int firstId, int x, int y, WidgetHost* host);
  // An index outside 0..46 leaves no key selected.
  void Select(int index);
  void SelectById(int id) { Select(id - firstId); }
  int GetSelected() const { return selectedIndex; }
  MKey& GetKey(int i) { return keys[i]; }

 private:
  std::array<MKey, kGridKeyCount> keys;
  int firstId = 0;
  int selectedIndex = -1;
};

}  // namespace tessarine
