// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OfflineOutput.h"

#include <algorithm>

namespace tessarine {

// Each frame is two floats, so with no source a pull of 512 frames zeroes 1024 values and the
// caller still gets a fully written block.
void OfflineOutput::Pull(float* stereo, std::uint32_t frames) {
  if (source != nullptr) {
    source->Render(stereo, frames);
  } else {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
  }
}

void OfflineOutput::PullInt16(std::int16_t* stereo, std::uint32_t frames) {
  if (source != nullptr) {
    source->RenderInt16(stereo, frames);
  } else {
    std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
  }
}

}  // namespace tessarine
