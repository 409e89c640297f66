// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <RtAudio.h>

#include <string>

namespace tessarine {

// Whether an error RtAudio reports from a playing stream's thread means the
// stream is lost: its writes fail (the server went away, the card was
// unplugged) and go on failing. RtAudio tells an underrun in the same words
// ("audio write error, underrun."), but that is only an xrun, counted from the
// callback's status; a debug warning is nothing at all.  // any thread
bool IsStreamLoss(RtAudioError::Type type, const std::string& message);

}  // namespace tessarine
