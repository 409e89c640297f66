// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "widgets/MWnd.h"

namespace tessarine {

// A passive line of text with its own font and alignment.
class MLabel : public MWnd {
 public:
  void Draw(Canvas& canvas) override;

  // pointSize in tenths of a point; no repaint.
  void SetFont(const std::string& fontName, int pointSize);
  // "left" or "right", anything else centres; no repaint.
  void SetHAlign(const std::string& word);
  // "top" or "bottom", anything else centres; no repaint.
  void SetVAlign(const std::string& word);

  const std::string& GetFontName() const { return fontName; }
  int GetPointSize() const { return pointSize; }
  unsigned GetHAlign() const { return hAlign; }
  unsigned GetVAlign() const { return vAlign; }

 private:
  std::string fontName{kDefaultFontName};
  int pointSize = kDefaultPointSize;
  unsigned hAlign = text_format::kCenter;
  unsigned vAlign = text_format::kVCenter;
};

}  // namespace tessarine
