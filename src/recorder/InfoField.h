// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// The panel's status field, hidden except while recording or playing.
class InfoField {
 public:
  virtual ~InfoField() = default;
  virtual void ShowInfoField() = 0;
  virtual void HideInfoField() = 0;
  virtual void SetInfoText(const std::string& text) = 0;
};

}  // namespace tessarine
