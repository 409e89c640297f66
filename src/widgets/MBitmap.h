// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/Canvas.h"
#include "platform/Resources.h"

namespace tessarine {

// A named 1-bit bitmap resource, drawn in two colours. A name the resources
// do not hold gives a 1 x 1 placeholder. The embedded images live for the
// whole program, so the lookup is done once, when the name is set.
class MBitmap {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };

  void SetBitmap(const std::string& name);
  Size GetSize() const { return {Image().width, Image().height}; }
  // Pixel value 0 in textColor, 1 in backColor, top-left corner at (x, y).
  void Draw(Canvas& canvas, ColorRef textColor, ColorRef backColor, int x, int y) const;
  const std::string& GetName() const { return name; }
  // False when the placeholder stands in for a missing name.
  bool IsLoaded() const { return bitmap != nullptr; }

 private:
  const MonoImage& Image() const;

  std::string name;
  const MonoImage* bitmap = nullptr;
};

}  // namespace tessarine
