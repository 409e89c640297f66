// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// What the status field says while the performance records or plays; the
// blank is the off half of its blink.
enum class PerformanceStatus { Recording, Playing, Blank };

// The window as the performance sees it: the status field (hidden except
// while recording or playing) and the master-volume dial, moved when a
// replayed event sets the master volume. The performance says what is
// happening; the panel chooses the words.  // GUI thread
class PerformanceView {
 public:
  virtual ~PerformanceView() = default;
  virtual void ShowInfoField() = 0;
  virtual void HideInfoField() = 0;
  virtual void SetInfoStatus(PerformanceStatus status) = 0;
  virtual void SetMasterDial(int value) = 0;
};

}  // namespace tessarine
