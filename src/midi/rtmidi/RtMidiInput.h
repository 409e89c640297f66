// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "midi/MidiInput.h"

namespace tessarine {

// The MIDI input on the ALSA sequencer through RtMidi: a client "Tessarine"
// whose port midi_in other programs connect to, and one connection to each
// hardware source (or to the one chosen), made again as sources come and go.
// Null when there is no sequencer; the reason is in `error`.  // GUI thread
std::unique_ptr<MidiInput> OpenAlsaMidiInput(MidiWaker& waker, std::string* error);

// Writes the ALSA sequencer's sources for --list-midi-inputs. False without one.
bool ListAlsaMidiSources(std::FILE* out);

}  // namespace tessarine
