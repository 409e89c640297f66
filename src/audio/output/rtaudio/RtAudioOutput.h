// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "audio/output/OutputBackend.h"

namespace tessarine {

// Adds a back end for each sound system RtAudio was built with (PulseAudio,
// ALSA...; JACK has an output of its own), named as --audio-api names them,
// that the table has none for yet (a native Pulse output comes first).
// Building a Pulse one sets the Pulse client's latency request in the
// environment: call it on the GUI thread before anything opens.  // GUI thread
void AddRtAudioBackends(OutputBackends* backends);

// The rate to open a device at, from the rates it offers (empty: any) and
// the one it prefers: the device's own, so that nothing between the mix and
// the speakers resamples (the mix follows whatever rate opens). A JACK
// server offers only its own; an ALSA card prefers its native one. A rate
// asked for by name comes first where it is offered.
std::uint32_t ChooseOutputRate(const std::vector<unsigned>& offered, std::uint32_t preferred, std::uint32_t wanted);

}  // namespace tessarine
