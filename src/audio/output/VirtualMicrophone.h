// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/MicrophoneDialog.h"

namespace tessarine {

class MicrophoneFeed;

namespace virtual_microphone {
// What programs that list inputs show, and the name the server knows it by.
inline constexpr const char* kDescription = "Tessarine Microphone";
inline constexpr const char* kName = "tessarine_microphone";
}  // namespace virtual_microphone

// An input other programs can record from, fed from the one mix: made on a
// sound server beside the program's output, gone from the server when this
// object goes (and when the program ends, however it ends).
class VirtualMicrophone {
 public:
  virtual ~VirtualMicrophone() = default;
  // Passes `source` through into the microphone from now on; empty: none.
  // A source that is not there (yet) is waited for.  // GUI thread
  virtual void SetPassThrough(const std::string& source) = 0;
  // The pass-through's gain, where the server mixes it in itself (the feed
  // has it otherwise).  // GUI thread
  virtual void SetPassThroughGain(float gain) { (void)gain; }
  // True where the pass-through is an input of the microphone's own that
  // whatever the user connects to it reaches (JACK's ports): it passes at
  // its volume with no source chosen too.  // any thread
  virtual bool PassesWhatIsConnected() const { return false; }
  // False once its server has gone.  // any thread
  virtual bool Alive() const { return true; }
  // Where it lives, whether it is recorded, the pass-through's state.  // GUI thread
  virtual MicrophoneStatus Status() = 0;
};

// What a sound server offers for a virtual microphone.  // GUI thread or the output watch
class MicrophoneHost {
 public:
  virtual ~MicrophoneHost() = default;
  // A microphone pulling its blocks from `feed` (at feed.Rate()), passing
  // `source` through; null with the reason in `error`.
  virtual std::unique_ptr<VirtualMicrophone> Make(MicrophoneFeed& feed, const std::string& source,
                                                  std::string* error) = 0;
  // The capture sources that may be passed through; false when the server
  // cannot be asked.
  virtual bool Sources(std::vector<std::string>* sources, std::string* error) = 0;
};

}  // namespace tessarine
