// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/output/AudioOptions.h"
#include "audio/output/MicrophoneSettings.h"
#include "input/InputSettings.h"
#include "midi/MidiOptions.h"

namespace tessarine {

// Starts the window: no argument, or one setup file name to open (the audio,
// MIDI, input and microphone options already taken out into `audio`, `midi`,
// `input` and `microphone`, and --start-at-once into `startAtOnce`).
int RunGui(int argc, char** argv, const AudioOptions& audio, const MidiOptions& midi, const InputOptions& input,
           const MicrophoneOptions& microphone = {}, bool startAtOnce = false);

}  // namespace tessarine
