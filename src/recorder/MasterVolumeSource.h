// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// The setup's master volume (0..100), written as the first event of every
// recording so a performance starts by restoring it.
class MasterVolumeSource {
 public:
  virtual ~MasterVolumeSource() = default;
  virtual int MasterVolume() const = 0;
};

}  // namespace tessarine
