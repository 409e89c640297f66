// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/output/VirtualMicrophone.h"

namespace tessarine {

namespace pulse_microphone {
// The null sink the microphone's stream plays into; the microphone itself is
// a source remapped from its monitor, since some programs hide monitors.
inline constexpr const char* kSinkName = "tessarine_microphone_sink";
// Marks the modules as this program's, with the process that loaded them:
// a copy that was killed leaves them behind, and the next one removes them.
inline constexpr const char* kOwnerProperty = "tessarine.microphone.owner";
}  // namespace pulse_microphone

// Virtual microphones on a PulseAudio server (or any that speaks its
// protocol and loads its modules), beside whatever output plays there.
class PulseMicrophones final : public MicrophoneHost {
 public:
  std::unique_ptr<VirtualMicrophone> Make(MicrophoneFeed& feed, const std::string& source, std::string* error) override;
  bool Sources(std::vector<std::string>* sources, std::string* error) override;
};

// The server's capture sources by name (monitors and the microphone itself
// left out). False when no Pulse server answers.  // GUI thread
bool ListPulseSources(std::vector<std::string>* sources, std::string* error);

// Unloads the microphone modules that copies of the program no longer
// running left on the server; how many it removed, -1 when no server answers.  // GUI thread
int RemoveLeftoverPulseMicrophones();

}  // namespace tessarine
