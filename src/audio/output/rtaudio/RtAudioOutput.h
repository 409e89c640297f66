#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "audio/output/AudioOptions.h"
#include "audio/output/SoundOutput.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {

// The output to a sound server or card through RtAudio (JACK, PulseAudio,
// ALSA). Null when no device can be opened; the reason is in `error`.  // GUI thread
std::unique_ptr<SoundOutput> OpenRtAudioOutput(const AudioOptions& options, std::string* error);

// The sound system for the program: RtAudio, null or WAV-file output as the
// options say.  // GUI thread
std::unique_ptr<SoundSystem> OpenSoundSystem(const AudioOptions& options, std::string* error);

// Writes every compiled API and its output devices to `out`, for
// --list-audio-devices. False when no API has any output device.
bool ListAudioDevices(std::FILE* out);

}  // namespace tessarine
