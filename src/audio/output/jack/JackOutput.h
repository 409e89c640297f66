// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "audio/output/OutputBackend.h"

namespace tessarine {

// Adds the JACK back end ("jack"): the output's ports "outport 0" and
// "outport 1" on the program's one JACK client (platform/jack), which the
// JACK MIDI input shares. It plays at the server's rate and period and
// follows a change of the period as it comes; it says at once when the
// server is gone, and a server that only stalls is waited for. Its virtual
// microphone is a second pair of ports on the same client, mic_out_L and
// mic_out_R, with mic_in_L and mic_in_R for the pass-through
// (JackMicrophone.h), there while the microphone is on.
//
// The output's ports are all registered in one place, JackOutput::RegisterPorts
// in JackOutput.cpp: the playback pair at open, the microphone's while it is on.  // GUI thread
void AddJackBackend(OutputBackends* backends);

// The audio outputs of the JACK server's clients a virtual microphone can
// pass through, physical capture ports first; false without a server.  // GUI thread
bool ListJackMicrophoneSources(std::vector<std::string>* sources, std::string* error);

}  // namespace tessarine
