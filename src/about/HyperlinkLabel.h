// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Shell.h"

namespace tessarine {

// What a HyperlinkLabel asks of the control that shows it.
class HyperlinkHost {
 public:
  virtual ~HyperlinkHost() = default;
  virtual void SetUnderlinedFont(bool underlined) = 0;  // redraws
  // Invalidates with erase; extraBottom grows the area downwards.
  virtual void Invalidate(int extraBottom) = 0;
  virtual void SetTooltipText(const std::string& text) = 0;
  virtual void StartHoverTimer(int timerId, int periodMs) = 0;
  virtual void StopHoverTimer(int timerId) = 0;
  virtual void Beep() = 0;
  virtual void ShowWarning(const std::string& text) = 0;
};

// A text that follows a web address when clicked, coloured by its state:
// idle, hovering (the pointer tested every 100 ms until it leaves) and
// visited. Colours are 0x00BBGGRR. GUI thread.
class HyperlinkLabel {
 public:
  static constexpr std::uint32_t kLinkColor = 0xEE0000;
  static constexpr std::uint32_t kVisitedColor = 0x8B1A55;
  static constexpr std::uint32_t kHoverColor = 0x0000FF;
  static constexpr int kUnderlineAlways = 1;
  static constexpr int kUnderlineNever = 0;
  static constexpr int kUnderlineHover = -1;
  static constexpr int kHoverPeriodMs = 100;
  static constexpr int kLeaveExtraBottom = 10;
  static constexpr std::string_view kAddressLead = "\n\nThe page's address:\n";

  explicit HyperlinkLabel(Shell& desktopShell) : shell(desktopShell) {}

  // Binds the label to its control: an empty url takes the window text, an
  // empty window text takes the url. Returns the text the control shows.
  std::string Attach(HyperlinkHost& control, const std::string& windowText);
  void SetURL(const std::string& url);
  void SetUnderline(int mode);
  void SetVisited(bool visited);
  // Follows url; a result above Shell::kLastErrorCode means success.
  int GotoURL(const std::string& url);
  // Shows ReportText in the host's warning.
  void ReportError(int code);
  static std::string ErrorText(int code);
  // ErrorText, then kAddressLead and url when there is one.
  std::string ReportText(int code) const;

  void OnMouseMove();
  void OnHoverTimer(bool pointerInside);
  void OnClick();

  std::uint32_t TextColor() const;
  bool Underlined() const { return underlined; }

  std::uint32_t linkColor = kLinkColor;
  std::uint32_t visitedColor = kVisitedColor;
  std::uint32_t hoverColor = kHoverColor;
  bool hovering = false;
  bool visited = false;
  int underlineMode = kUnderlineHover;
  std::string url;
  int timerId = 100;

 private:
  void UseFont(bool underlinedFont);

  Shell& shell;
  HyperlinkHost* host = nullptr;
  bool underlined = false;
};

}  // namespace tessarine
