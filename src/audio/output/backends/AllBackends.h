// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "audio/output/AudioOptions.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {

// Every back end this build has: the program's own outputs and each sound
// system it was built with. A new back end is added here, once. The table is
// built at the first call, which sets the Pulse client's latency request in
// the environment: make it on the GUI thread before anything opens.
const OutputBackends& AllBackends();

// The capture sources a virtual microphone can pass through, one name a
// line, for --list-microphone-sources: with `api` "jack" the JACK server's
// ports; with none a running JACK server's, else PipeWire's, else the Pulse
// server's; with another API PipeWire's or the Pulse server's. False when
// none answers.  // GUI thread
bool ListMicrophoneSources(std::FILE* out, const std::string& api);

// The sound system as the options say, from AllBackends.  // GUI thread
std::unique_ptr<SoundSystem> OpenSoundSystem(const AudioOptions& options, std::string* error);

}  // namespace tessarine
