// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QCursor>
#include <string_view>

namespace tessarine {

struct CursorImage;

// Qt cursors for the resource cursors: the desktop's own shape where the
// resource names one, else the drawn image with its mask and hot spot.
// Each cursor is made once. GUI thread.
class QtCursors {
 public:
  static QCursor For(const CursorImage& cursor);
  // The resource cursor of that name; the arrow when the resources hold none.
  static QCursor Named(std::string_view name);
};

}  // namespace tessarine
