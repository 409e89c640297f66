// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// A second destination of the one mix: sees every block the output is about
// to get, before it is clipped, and may scale what the output gets. The
// voices are mixed once whatever it does with the block.
class MixTap {
 public:
  virtual ~MixTap() = default;
  // `stereo` holds `frames` interleaved frames of the mix (silence included).
  // Never allocates, locks, waits or logs.  // audio thread
  virtual void Take(float* stereo, std::uint32_t frames) noexcept = 0;
};

}  // namespace tessarine
