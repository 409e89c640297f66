// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "midi/MidiInput.h"

namespace tessarine {

// The MIDI input on a JACK server: a client "Tessarine" with the input port
// midi_in, connected to the physical MIDI sources (or to the one chosen).
// When the sound output already holds the client name, the port carries the
// alias "Tessarine:midi_in" so that it is found by that name all the same.
// Null when no JACK server runs; the reason is in `error`.  // GUI thread
std::unique_ptr<MidiInput> OpenJackMidiInput(MidiWaker& waker, std::string* error);

// Writes the JACK MIDI sources for --list-midi-inputs. False without a server.
bool ListJackMidiSources(std::FILE* out);

}  // namespace tessarine
