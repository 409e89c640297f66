// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "audio/output/OutputBackend.h"

namespace tessarine {

// Adds a back end for each sound system RtAudio was built with (JACK,
// PulseAudio, ALSA...), named as --audio-api names them.  // GUI thread
void AddRtAudioBackends(OutputBackends* backends);

}  // namespace tessarine
