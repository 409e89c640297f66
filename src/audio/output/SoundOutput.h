// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "audio/mixer/AudioSource.h"

namespace tessarine {

class OfflineOutput;
class MicrophoneHost;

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
  // True for an output that makes Failed() true itself as soon as its server
  // is gone (a JACK client is told at once). A gap in its calls is then the
  // server stalling: the output is kept, and plays again when it calls again.
  virtual bool TellsLoss() const { return false; }

  // True for an output on the program's own clock (null, WAV file): nothing
  // outside can take it away, so nobody needs to watch it.
  virtual bool OwnClock() const { return false; }
  // The output the caller pulls by hand, when this is one; else null.
  virtual OfflineOutput* Offline() { return nullptr; }

  // Underflows and xruns the stream has reported since it opened.  // any thread
  virtual std::uint64_t Xruns() const { return 0; }
  // Frames per callback the back end settled on; 0 when it varies or is not known.
  virtual std::uint32_t BlockFrames() const { return 0; }
  // The latency the back end reports for the stream, in frames; 0 when not known.
  virtual std::uint32_t LatencyFrames() const { return 0; }
  // The sound server's API as its back end names it ("jack", "pulse",
  // "alsa"); empty for the program's own outputs. Other inputs follow it.
  virtual std::string ApiName() const { return {}; }

  // What the output's server offers for a virtual microphone beside it;
  // null where it offers none. An output that makes its own overrides this;
  // a back end whose output cannot lends it one with SetMicrophones.
  virtual MicrophoneHost* Microphones() { return lentMicrophones.get(); }
  void SetMicrophones(std::shared_ptr<MicrophoneHost> host) { lentMicrophones = std::move(host); }

 private:
  std::shared_ptr<MicrophoneHost> lentMicrophones;
};

}  // namespace tessarine
