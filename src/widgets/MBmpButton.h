// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "widgets/MBitmap.h"
#include "widgets/MButton.h"

namespace tessarine {

// A button drawn from an up and a down bitmap; as large as its up bitmap.
class MBmpButton : public MButton {
 public:
  MBmpButton();

  void CreateBitmapButton(int id, const std::string& text, int x, int y, WidgetHost* host,
                          const std::string& upName, const std::string& downName);
  void Draw(Canvas& canvas) override;

  const MBitmap& GetUpBitmap() const { return upBitmap; }
  const MBitmap& GetDownBitmap() const { return downBitmap; }

 protected:
  // The down bitmap in the pressed colours, or the up bitmap in the normal ones.
  void DrawFace(Canvas& canvas, bool down);

  MBitmap upBitmap;
  MBitmap downBitmap;
  std::string upName;
  std::string downName;
};

}  // namespace tessarine
