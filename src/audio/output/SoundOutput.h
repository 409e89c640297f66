#pragma once
#include <cstdint>

#include "audio/mixer/AudioSource.h"

namespace tessarine {

// Where the mix goes: a sound server, nowhere, a file, or the caller's hands.
// The output's rate is known once it is open; Start hands it the source.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;  // stops the output first
  virtual std::uint32_t SampleRate() const = 0;
  // Begins pulling from `source` (which must outlive the output or its Stop).  // GUI thread
  virtual bool Start(AudioSource& source) = 0;
  // No more calls into the source once this returns.  // GUI thread
  virtual void Stop() = 0;
  // True once a started output has stopped for good by itself (the sound
  // server went away, the device disappeared).  // any thread
  virtual bool Failed() const { return false; }
};

}  // namespace tessarine
