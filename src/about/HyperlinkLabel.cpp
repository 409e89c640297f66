// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/HyperlinkLabel.h"

#include <cstdio>

namespace tessarine {

// Follows a web address on a click and tells the host control how to look meanwhile. Attach comes
// first, since without a host there is no hovering, repainting or warning. The first move over the
// text starts the host's timer, and the timer calls then watch for the pointer to leave. A click
// hands the address to the shell, and the result either marks the link visited or becomes a
// warning text.
std::string HyperlinkLabel::Attach(HyperlinkHost& control, const std::string& windowText) {
  host = &control;
  if (url.empty()) url = windowText;
  std::string text = windowText.empty() ? url : windowText;
  // The mode is already "underline while hovering", so this keeps the plain font.
  SetUnderline(kUnderlineHover);
  control.SetTooltipText(url);
  return text;
}

void HyperlinkLabel::SetURL(const std::string& newUrl) {
  url = newUrl;
  if (host) host->SetTooltipText(url);
}

void HyperlinkLabel::SetUnderline(int mode) {
  if (mode == underlineMode) return;
  if (host) {
    // Hover mode starts plain as well; the underline comes when OnMouseMove runs.
    UseFont(mode == kUnderlineAlways);
    host->Invalidate(0);
  }
  underlineMode = mode;
}

void HyperlinkLabel::SetVisited(bool value) {
  visited = value;
  if (host) host->Invalidate(0);
}

int HyperlinkLabel::GotoURL(const std::string& target) {
  const int opened = shell.OpenUrl(target);
  // Results up to kLastErrorCode are failures, so only then is the browser's own command line
  // tried.
  if (opened > Shell::kLastErrorCode) return opened;
  std::string commandLine;
  if (!shell.BrowserCommandLine(commandLine)) return opened;
  // The quoted form is looked for first so that its opening quote goes too: browser "%1" is cut to
  // the part before the quote, then a space and the address follow. Whatever stood after the
  // placeholder is dropped.
  size_t cut = commandLine.find("\"%1\"");
  if (cut == std::string::npos) cut = commandLine.find("%1");
  if (cut != std::string::npos) commandLine.resize(cut);
  commandLine += " ";
  commandLine += target;
  return shell.RunCommandLine(commandLine);
}

std::string HyperlinkLabel::ErrorText(int code) {
  const char* text = nullptr;
  switch (code) {
    case 0: text = "The operating system is out\nof memory or resources."; break;
    case 2: text = "The specified file was not found."; break;
    case 3: text = "The specified path was not found."; break;
    case 5: text = "The operating system denied\naccess to the specified file."; break;
    case 8: text = "There was not enough memory to complete the operation."; break;
    case 11: text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: text = "A sharing violation occurred. "; break;
    case 27: text = "The filename association is\nincomplete or invalid."; break;
    case 28:
      text = "The DDE transaction could not\nbe completed because the request timed out.";
      break;
    case 29: text = "The DDE transaction failed."; break;
    case 30:
      text =
          "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
          "being processed.";
      break;
    case Shell::kNoBrowser: text = "No web browser is set up on this system."; break;
    case 32: text = "The specified dynamic-link library was not found."; break;
    default: break;
  }
  std::string message = "Unable to open hyperlink:\n\n";
  if (text) return message + text;
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unknown Error (%d) occurred.", code);
  return message + unknown;
}

std::string HyperlinkLabel::ReportText(int code) const {
  // The link is often no more than an area over a picture: the address is
  // given so that it can be copied into a browser by hand.
  if (url.empty()) return ErrorText(code);
  return ErrorText(code) + std::string(kAddressLead) + url;
}

void HyperlinkLabel::ReportError(int code) {
  if (host) host->ShowWarning(ReportText(code));
}

void HyperlinkLabel::OnMouseMove() {
  // Later moves of the same hover end here, so the timer is started once and not on each move.
  if (hovering || !host) return;
  hovering = true;
  if (underlineMode == kUnderlineHover) UseFont(true);
  host->Invalidate(0);
  host->StartHoverTimer(timerId, kHoverPeriodMs);
}

void HyperlinkLabel::OnHoverTimer(bool pointerInside) {
  if (pointerInside || !host) return;
  hovering = false;
  host->StopHoverTimer(timerId);
  // In the always mode the font is underlined already and must stay so.
  if (underlineMode != kUnderlineAlways) UseFont(false);
  host->Invalidate(kLeaveExtraBottom);
}

void HyperlinkLabel::OnClick() {
  // TextColor puts hovering first, so without this the visited colour would not show after the
  // click.
  hovering = false;
  const int result = GotoURL(url);
  visited = result > Shell::kLastErrorCode;
  if (visited) {
    // The flag is set already; this call is for the repaint.
    SetVisited(true);
  } else if (host) {
    host->Beep();
    ReportError(result);
  }
}

std::uint32_t HyperlinkLabel::TextColor() const {
  if (hovering) return hoverColor;
  return visited ? visitedColor : linkColor;
}

void HyperlinkLabel::UseFont(bool underlinedFont) {
  underlined = underlinedFont;
  if (host) host->SetUnderlinedFont(underlinedFont);
}

}  // namespace tessarine
