// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/rtaudio/RtAudioErrors.h"

namespace tessarine {

bool IsStreamLoss(RtAudioError::Type type, const std::string& message) {
  if (type == RtAudioError::DEBUG_WARNING) return false;
  // The match is case-sensitive, and a message without the word, even an empty one, counts as
  // loss.
  return message.find("underrun") == std::string::npos;
}

}  // namespace tessarine
