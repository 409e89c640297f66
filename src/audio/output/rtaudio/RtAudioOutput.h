// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "audio/output/OutputBackend.h"

namespace tessarine {

// Adds a back end for each sound system RtAudio was built with (PulseAudio,
// ALSA...; JACK has an output of its own), named as --audio-api names them.
// Building them sets the Pulse client's latency request in the environment:
// call it on the GUI thread before anything opens.  // GUI thread
void AddRtAudioBackends(OutputBackends* backends);

}  // namespace tessarine
