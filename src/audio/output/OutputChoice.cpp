// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OutputChoice.h"

namespace tessarine {

// Merges the stored sound choice with the command line and puts it to use, at opening or while
// sound plays. At opening the merged options are tried first and the bare command line second.
// While playing, a new choice replaces the command line's API, device and block size, and only the
// rates carry over. The list of APIs offered is built from the same table of back ends that opens
// them.
AudioOptions WithStoredChoice(AudioOptions options, const SoundOutputChoice& stored) {
  // An own output (null, WAV) or a named API leaves the stored one aside,
  // and the stored device with it: it belongs to the stored API.
  if (options.output.empty() && options.api.empty()) {
    options.api = stored.api;
    if (options.device.empty()) options.device = stored.device;
  }
  if (options.frames == audio_option::kDefaultFrames && stored.frames != 0) {
    options.frames = stored.frames;
    options.framesAsked = true;
  }
  return options;
}

std::unique_ptr<SoundSystem> OpenWithStoredChoice(const AudioOptions& commandLine, const SoundOutputChoice& stored,
                                                  const SoundSystemOpener& open, AudioOptions* used,
                                                  std::string* storedFailure, std::string* error) {
  *used = WithStoredChoice(commandLine, stored);
  if (auto sound = open(*used, error)) return sound;
  const bool differs =
      used->api != commandLine.api || used->device != commandLine.device || used->frames != commandLine.frames;
  // The stored choice changed none of these three, so the first error stands and no second attempt
  // is made.
  if (!differs) return nullptr;
  *storedFailure = *error;
  *used = commandLine;
  // A second failure writes its own reason to `error`; the first is kept in `storedFailure`.
  return open(*used, error);
}

AudioOptions ChosenOptions(const AudioOptions& commandLine, const SoundOutputChoice& choice) {
  AudioOptions options;
  options.api = choice.api;
  options.device = choice.device;
  options.frames = choice.frames != 0 ? choice.frames : audio_option::kDefaultFrames;
  // A stored 0 means no size was chosen: it gives 256 with framesAsked false, while 512 gives 512
  // with it true.
  options.framesAsked = choice.frames != 0;
  options.rate = commandLine.rate;
  options.offlineRate = commandLine.offlineRate;
  return options;
}

bool UseChoiceNow(SoundSystem& sound, const AudioOptions& commandLine, const SoundOutputChoice& choice,
                  const OutputBackends& backends, std::string* why) {
  const AudioOptions wanted = ChosenOptions(commandLine, choice);
  // After a failover, equal options are not enough, and Switch is called even for the same choice.
  if (wanted == sound.Options() && !sound.FailedOver()) return true;
  return sound.Switch(wanted, backends, why);
}

// A JACK server sets one block size for all its clients, so a size asked for here does not decide
// it.
bool HonoursFrames(const OutputBackend& backend) { return backend.name != "jack"; }

std::vector<SoundApiEntry> BackendSoundOutputInfo::Apis() {
  std::vector<SoundApiEntry> apis;
  for (const OutputBackend& backend : backends.All()) {
    if (!backend.server) continue;
    SoundApiEntry entry{backend.name, backend.displayName, {}, HonoursFrames(backend), {}};
    std::vector<OutputDeviceInfo> devices;
    std::string error;
    // A server whose devices cannot be listed still gets an entry, with no devices; the reason is
    // dropped.
    if (backend.listDevices && backend.listDevices(&devices, &error))
      for (const OutputDeviceInfo& d : devices) {
        // Names and labels are pushed in pairs, so the same index means the same device in both
        // lists.
        entry.devices.push_back(d.name);
        entry.deviceLabels.push_back(DeviceLine(d));
      }
    apis.push_back(std::move(entry));
  }
  return apis;
}

}  // namespace tessarine
