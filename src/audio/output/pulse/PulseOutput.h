// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

// A playback stream of a PulseAudio server (or of PipeWire's Pulse service)
// at the rate of the sink it plays to, with a small buffer the server pulls
// from as it plays. Null when no server answers or the sink named is not
// there; the reason is in `error`.  // GUI thread or the output watch
std::unique_ptr<SoundOutput> OpenPulseOutput(const AudioOptions& options, std::string* error);

// The server's sinks, by name (what --audio-device takes) and description.
// False when no server answers.  // GUI thread
bool ListPulseSinks(std::vector<OutputDeviceInfo>* devices, std::string* error);

// Adds the "pulse" back end; added before RtAudio's, it keeps RtAudio from
// adding its own.
void AddPulseBackend(OutputBackends* backends);

}  // namespace tessarine
