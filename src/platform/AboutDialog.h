// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// The "About Tessarine..." window; Show returns when it has closed.
class AboutDialog {
 public:
  virtual ~AboutDialog() = default;
  virtual void Show() = 0;
};

}  // namespace tessarine
