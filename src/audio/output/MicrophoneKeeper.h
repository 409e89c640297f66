// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/mixer/MixerDevice.h"
#include "audio/output/MicrophoneFeed.h"
#include "audio/output/OutputCompanion.h"
#include "audio/output/VirtualMicrophone.h"
#include "platform/MicrophoneDialog.h"

namespace tessarine {

// The virtual microphone as the user chose it, made and unmade with the
// output that plays the mix: on the output's server, beside it, whenever
// an output plays and the choice is on; again after a lost server is back.
// The mix reaches it through the device's tap (MicrophoneFeed). Choices
// take effect at once, gains gliding, while keys sound.
class MicrophoneKeeper final : public OutputCompanion, public MicrophoneControl {
 public:
  explicit MicrophoneKeeper(MixerDevice& device);  // GUI thread
  ~MicrophoneKeeper() override;                    // after the output is detached
  MicrophoneKeeper(const MicrophoneKeeper&) = delete;
  MicrophoneKeeper& operator=(const MicrophoneKeeper&) = delete;

  void Attach(SoundOutput& output) override;
  void Detach() override;

  // GUI thread.
  std::vector<std::string> Sources() override;
  void Apply(const MicrophoneChoice& choice) override;
  MicrophoneStatus Status() override;
  MicrophoneChoice Current() override;
  // True while a microphone is made.  // any thread
  bool Made();

  MicrophoneFeed& Feed() { return feed; }

 private:
  void MakeLocked();
  void UnmakeLocked();
  void GainsLocked();

  MixerDevice& device;
  MicrophoneFeed feed;
  std::mutex mutex;  // the choice, the output and the microphone; never taken by an audio thread
  MicrophoneChoice choice;
  SoundOutput* output = nullptr;
  std::unique_ptr<VirtualMicrophone> microphone;
  std::string why;  // why there is none although it is on
};

}  // namespace tessarine
