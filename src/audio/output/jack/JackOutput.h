// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "audio/output/OutputBackend.h"

namespace tessarine {

// Adds the JACK back end ("jack"): the output's ports "outport 0" and
// "outport 1" on the program's one JACK client (platform/jack), which the
// JACK MIDI input shares. It plays at the server's rate and period and
// follows a change of the period as it comes; it says at once when the
// server is gone, and a server that only stalls is waited for.
//
// The output's ports are all registered in one place, JackOutput::RegisterPorts
// in JackOutput.cpp; another pair (a microphone's, say) is registered there
// beside the playback pair and released with it.  // GUI thread
void AddJackBackend(OutputBackends* backends);

}  // namespace tessarine
