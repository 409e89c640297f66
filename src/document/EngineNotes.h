// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "engine/SoundEngine.h"

namespace tessarine {

class Notes;

// What the user is told of the engine's sound: its words for what the
// engine reports.
namespace engine_note {
inline constexpr const char* kNoDevice =
    "No sound output was found: Tessarine looked for a running JACK server, for PulseAudio or PipeWire, and for an "
    "ALSA sound card, and plays silent for now.\n\n"
    "Start a sound server or connect a sound card, then start Tessarine again. --audio-api=jack, pipewire, pulse or alsa "
    "chooses one; tessarine --list-audio-devices shows what is there.";
inline constexpr const char* kSomeSoundsFailed = "Failed to load some sounds.";
inline constexpr const char* kDuplicateFailed = "Failed to correctly duplicate some sound buffers.";
}  // namespace engine_note

// The engine wired to its parts; without a device every key stays silent,
// and the user is told so (kNoDevice).  // GUI thread
void WireEngine(SoundEngine& engine, const SoundEngineWiring& wiring, Notes& notes);

// One note per sound the device refused ("Could not load sound:", its path
// and the device's answer in decimal), then one for all that failed, then
// one for the keys left without a voice.  // GUI thread
void TellSampleBank(const SampleBankReport& report, Notes& notes);

}  // namespace tessarine
