// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

#include "about/HyperlinkLabel.h"
#include "platform/Shell.h"

namespace tessarine {

// A rectangle in the About box's client pixels.
struct AboutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

// The "About Tessarine..." window's logic: one picture with an invisible
// link area over it. A left click on the link follows it and keeps the box
// open; a left click anywhere else, inside the box or not, and any key close
// it. Each showing starts with an unvisited link. GUI thread.
class AboutBox {
 public:
  static constexpr std::string_view kPictureName = "ABOUTBMP";
  static constexpr int kPictureWidth = 501;
  static constexpr int kPictureHeight = 175;
  static constexpr std::string_view kLinkCursor = "HANDCUR";
  static constexpr std::string_view kOtherCursor = "NOCUR";
  // The link control's text: a single space, so only its area counts.
  static constexpr std::string_view kLinkText = " ";

  explicit AboutBox(Shell& shell) : link(shell) {}

  // The product page, a setting of the build.
  static const char* Homepage();
  // The link area: (0, 43), 160 x 11 dialog units.
  static AboutRect LinkRect();

  // Dialog initialisation; returns the text the link control shows.
  std::string Init(HyperlinkHost& host);
  // Pointer moves, in client pixels; returns the cursor name to show.
  std::string_view OnMouseMove(int x, int y);
  // The hover timer of the link.
  void OnHoverTimer(int x, int y);
  // Left button pressed at client pixels (x, y), which may lie outside the
  // box; true when the box closes.
  bool OnLeftButtonDown(int x, int y);

  HyperlinkLabel& Link() { return link; }
  const HyperlinkLabel& Link() const { return link; }

 private:
  HyperlinkLabel link;
};

}  // namespace tessarine
