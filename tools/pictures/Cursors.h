// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawings of the program's cursors, written as resources/cursors files.
#include <map>
#include <string>
#include <vector>

namespace tessarine::pictures {

struct CursorDrawing {
  std::vector<std::string> rows;  // '#' black, 'o' white, '.' transparent
  int hotX = 0, hotY = 0;
  std::string themed;  // desktop shape to prefer, empty for the drawing
  std::string note;
};

std::map<std::string, CursorDrawing> DrawCursors();
bool WriteCursor(const std::string& path, const CursorDrawing& c);

}  // namespace tessarine::pictures
