// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/AboutBox.h"

#include "platform/DialogUnits.h"

namespace tessarine {

// Turns pointer positions over the About picture into link actions: one rectangle in dialog units,
// converted afresh for each test, decides the cursor, the hover state, and whether a click follows
// the link or closes the box.
const char* AboutBox::Homepage() { return TESSARINE_HOMEPAGE; }

AboutRect AboutBox::LinkRect() {
  return {DialogUnits::ToPixelsX(0), DialogUnits::ToPixelsY(43), DialogUnits::ToPixelsX(160),
          DialogUnits::ToPixelsY(11)};
}

std::string AboutBox::Init(HyperlinkHost& host) {
  std::string text = link.Attach(host, std::string(kLinkText));
  // On a first Init, Attach has just taken the single space as the address; this replaces it,
  // tooltip included.
  link.SetURL(Homepage());
  link.SetUnderline(HyperlinkLabel::kUnderlineNever);
  return text;
}

std::string_view AboutBox::OnMouseMove(int x, int y) {
  if (!LinkRect().Contains(x, y)) return kOtherCursor;
  link.OnMouseMove();
  return kLinkCursor;
}

void AboutBox::OnHoverTimer(int x, int y) { link.OnHoverTimer(LinkRect().Contains(x, y)); }

bool AboutBox::OnLeftButtonDown(int x, int y) {
  if (!LinkRect().Contains(x, y)) return true;
  link.OnClick();
  return false;
}

}  // namespace tessarine
