// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/MicrophoneKeeper.h"

#include "audio/output/MicrophoneSettings.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

namespace {
// Keeps one virtual microphone in step with two things that come and go: an output that can host
// it and a choice that is on. The public methods take the mutex and call the Locked helpers, which
// expect it held and must not take it again. Gains are worked out anew when a microphone is made
// or dropped and when a choice is applied. The feed stays the mixer's tap throughout; only its
// listening flag, rate and gains change.
constexpr const char* kNoServer = "no sound server plays now; it is made once one does";
}  // namespace

MicrophoneKeeper::MicrophoneKeeper(MixerDevice& mixer) : device(mixer), feed(mixer.OutputRate()) {
  device.SetMixTap(&feed);
}

// The microphone goes first, as it was made on the feed; then the mixer lets go of its pointer
// while the feed still exists.
MicrophoneKeeper::~MicrophoneKeeper() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    UnmakeLocked();
  }
  device.SetMixTap(nullptr);
}

void MicrophoneKeeper::Attach(SoundOutput& now) {
  std::lock_guard<std::mutex> lock(mutex);
  // The old microphone came from the former output's host, so it goes before the output is
  // replaced.
  UnmakeLocked();
  output = &now;
  // The mix plays at the output's rate; the microphone is made at it too.
  feed.FollowRate(now.SampleRate());
  if (choice.on) MakeLocked();
}

void MicrophoneKeeper::Detach() {
  std::lock_guard<std::mutex> lock(mutex);
  UnmakeLocked();
  output = nullptr;
  why = kNoServer;
}

std::vector<std::string> MicrophoneKeeper::Sources() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::string> sources;
  std::string error;
  // With no output, or one without a host, the list is simply empty.
  MicrophoneHost* host = output != nullptr ? output->Microphones() : nullptr;
  if (host != nullptr) host->Sources(&sources, &error);
  return sources;
}

void MicrophoneKeeper::Apply(const MicrophoneChoice& wanted) {
  std::lock_guard<std::mutex> lock(mutex);
  const MicrophoneChoice before = choice;
  choice = wanted;
  if (!choice.on) {
    UnmakeLocked();
    why.clear();
  } else if (!microphone) {
    // This also runs when an earlier attempt failed, so applying the same choice again is a retry.
    MakeLocked();
  } else if (choice.source != before.source) {
    // A new source keeps the microphone; only the capture ring starts afresh.
    feed.RestartCapture();
    microphone->SetPassThrough(choice.source);
  }
  GainsLocked();
}

MicrophoneStatus MicrophoneKeeper::Status() {
  std::lock_guard<std::mutex> lock(mutex);
  // A microphone that is no longer alive is still held until something unmakes it, which lets the
  // reason below be given.
  if (microphone && microphone->Alive()) return microphone->Status();
  MicrophoneStatus status;
  if (microphone)
    status.why = "its sound server went away";
  else if (choice.on)
    status.why = why;
  return status;
}

MicrophoneChoice MicrophoneKeeper::Current() {
  std::lock_guard<std::mutex> lock(mutex);
  return choice;
}

bool MicrophoneKeeper::Made() {
  std::lock_guard<std::mutex> lock(mutex);
  return microphone != nullptr;
}

void MicrophoneKeeper::MakeLocked() {
  if (output == nullptr) {
    why = kNoServer;
    return;
  }
  MicrophoneHost* host = output->Microphones();
  if (host == nullptr) {
    const std::string api = output->ApiName();
    why = api.empty() ? "the program's own output has no microphone"
                      : "playing through " + api + ", which cannot have one here";
    return;
  }
  std::string error;
  // Listening starts before Make, so the rings are restarted before a new microphone can read
  // them. A failed Make turns it off again.
  feed.SetListening(true);
  microphone = host->Make(feed, choice.source, &error);
  if (!microphone) {
    feed.SetListening(false);
    why = error;
    return;
  }
  why.clear();
  GainsLocked();
}

void MicrophoneKeeper::UnmakeLocked() {
  if (!microphone) return;
  feed.SetListening(false);
  microphone.reset();
  // With the microphone gone this returns the speakers to full gain, even if the choice had
  // silenced them.
  GainsLocked();
}

void MicrophoneKeeper::GainsLocked() {
  feed.SetSoundsGain(MicrophoneGain(choice.soundsVolume));
  // An empty source can still pass sound, when the microphone itself reports that it passes what
  // is connected to it.
  const bool passing = !choice.source.empty() || (microphone && microphone->PassesWhatIsConnected());
  const float pass = !passing || choice.passMuted ? 0.0f : MicrophoneGain(choice.passVolume);
  feed.SetPassThroughGain(pass);
  if (microphone) microphone->SetPassThroughGain(pass);
  // Only a microphone that is there may take the keys off the speakers:
  // without one they would be heard nowhere.
  feed.SetSpeakersGain(microphone && !choice.hearHere ? 0.0f : 1.0f);
}

}  // namespace tessarine
