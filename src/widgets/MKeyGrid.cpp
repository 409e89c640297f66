// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MKeyGrid.h"

#include <string>

#include "keyboard/KeyLayout.h"

namespace tessarine {
namespace {

// Lays out the keys in four rows and moves the on state between them. CreateGrid gives key i the
// id firstId + i, which lets SelectById turn an id back into an index.
bool InGrid(int index) { return index >= 0 && index < kGridKeyCount; }

}  // namespace

void MKeyGrid::CreateGrid(int newFirstId, int x, int y, WidgetHost* host) {
  firstId = newFirstId;
  int cx = x;
  int cy = y;
  for (int i = 0; i < kGridKeyCount; ++i) {
    // The rows below the first start at fixed window positions.
    if (i == 13 || i == 26 || i == 37) {
      // The breaks give rows of 13, 13 and 11 keys, then the rest.
      cy += 31;
      cx = i == 13 ? 50 : i == 26 ? 66 : 82;
    }
    MKey& key = keys[i];
    key.CreateKey(firstId + i, std::string(1, kLayoutString[i]), cx, cy, host, "KEYUP", "KEYUP");
    key.SetCursorByName("PUSHCUR");
    key.SetOn(false);
    cx += 31;
  }
  Select(0);
}

void MKeyGrid::Select(int index) {
  // Switching the old key off first means that selecting the same index again leaves it on.
  if (InGrid(selectedIndex)) keys[selectedIndex].SetOn(false);
  if (InGrid(index)) keys[index].SetOn(true);
  selectedIndex = index;
}

}  // namespace tessarine
