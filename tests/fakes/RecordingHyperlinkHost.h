// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "about/HyperlinkLabel.h"

namespace tessarine::fakes {

// Keeps what the label asked of its control.
struct RecordingHyperlinkHost : HyperlinkHost {
  void SetUnderlinedFont(bool on) override {
    underlined = on;
    calls.push_back(on ? "font:underlined" : "font:normal");
  }
  void Invalidate(int extraBottom) override { calls.push_back("invalidate:" + std::to_string(extraBottom)); }
  void SetTooltipText(const std::string& text) override { tooltip = text; }
  // The entry reads "start:1/50" for id 1 and 50 ms. timerRunning is one flag for all ids, so a
  // stop of any id clears it.
  void StartHoverTimer(int id, int ms) override {
    timerRunning = true;
    calls.push_back("start:" + std::to_string(id) + "/" + std::to_string(ms));
  }
  void StopHoverTimer(int id) override {
    timerRunning = false;
    calls.push_back("stop:" + std::to_string(id));
  }
  void Beep() override { calls.push_back("beep"); }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }

  bool underlined = false;
  bool timerRunning = false;
  std::string tooltip;
  // Font, repaint, timer and beep requests in the order they came. Tooltip texts and warnings are
  // kept apart, so their place in this order is not recorded.
  std::vector<std::string> calls;
  std::vector<std::string> warnings;
};

}  // namespace tessarine::fakes
