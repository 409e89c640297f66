// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/output/AudioOptions.h"
#include "input/InputSettings.h"
#include "midi/MidiOptions.h"

namespace tessarine {

// Starts the window: no argument, or one setup file name to open (the audio
// MIDI and input options already taken out into `audio`, `midi` and `input`).
int RunGui(int argc, char** argv, const AudioOptions& audio, const MidiOptions& midi, const InputOptions& input);

}  // namespace tessarine
