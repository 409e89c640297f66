// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// The master-volume dial, moved when a replayed event sets the master volume.
class MasterDial {
 public:
  virtual ~MasterDial() = default;
  virtual void SetMasterDial(int value) = 0;
};

}  // namespace tessarine
