// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "widgets/MBitmap.h"
#include "widgets/MWnd.h"

namespace tessarine {

// A passive bitmap, such as the window's background picture.
class MPicture : public MWnd {
 public:
  void CreatePicture(int id, const std::string& text, int x, int y, WidgetHost* host,
                     const std::string& bitmapName);
  void Draw(Canvas& canvas) override;
  const MBitmap& GetImage() const { return image; }

 private:
  MBitmap image;
};

}  // namespace tessarine
