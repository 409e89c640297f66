// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "midi/MidiInput.h"

namespace tessarine {

// The MIDI input on a JACK server: the input port midi_in on the program's
// one JACK client (the sound output's, when the sound plays to JACK; a
// client "Tessarine" of its own otherwise), connected to the physical MIDI
// sources (or to the one chosen). Null when no JACK server runs; the reason
// is in `error`.  // GUI thread
std::unique_ptr<MidiInput> OpenJackMidiInput(MidiWaker& waker, std::string* error);

// Writes the JACK MIDI sources for --list-midi-inputs. False without a server.
bool ListJackMidiSources(std::FILE* out);

}  // namespace tessarine
