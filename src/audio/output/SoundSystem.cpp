// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/SoundSystem.h"

namespace tessarine {

namespace {

// Our own clocked outputs cannot go away; the offline one has no clock.
bool Unwatched(SoundOutput& out) { return out.OwnClock() || out.Offline() != nullptr; }

// The same back end and device again: a lost server comes back as it was.
OutputReopener ReopenerFor(const OutputBackend* chosen, const AudioOptions& options) {
  // An empty function means there is nothing to reopen with: no table entry was chosen, or the
  // entry is not a sound server.
  if (chosen == nullptr || !chosen->server) return {};
  // The function and the options are captured by copy, so the reopener does not depend on the
  // table entry or the caller's options staying alive.
  return [open = chosen->open, options](std::string* why) { return open(options, why); };
}

}  // namespace

// The device takes its rate from the output before the body moves that output away. The microphone
// keeper is built on the device, so the device must stay declared ahead of it. Afterwards exactly
// one of `own` and `watchdog` is set, which the other methods use to tell the two kinds apart.
SoundSystem::SoundSystem(std::unique_ptr<SoundOutput> out, std::chrono::milliseconds stallLimit, OutputReopener reopen,
                         std::string outputName)
    : device(out->SampleRate()), microphone(std::make_unique<MicrophoneKeeper>(device)), name(std::move(outputName)) {
  if (Unwatched(*out))
    own = std::move(out);
  else
    watchdog = std::make_unique<OutputWatchdog>(std::move(out), device, stallLimit, std::move(reopen), name);
  if (watchdog) watchdog->SetCompanion(microphone.get());
}

SoundSystem::SoundSystem(std::uint32_t rate, OutputReopener reopen, std::string outputName)
    : device(rate), microphone(std::make_unique<MicrophoneKeeper>(device)), name(std::move(outputName)) {
  // There is no output to hand over yet, so the watchdog gets only a rate and the means to open
  // one.
  watchdog = std::make_unique<OutputWatchdog>(device.OutputRate(), device, output_watch::kStallLimit,
                                              std::move(reopen), name);
  watchdog->SetCompanion(microphone.get());
}

std::unique_ptr<SoundSystem> SoundSystem::WaitFor(const AudioOptions& options, const OutputBackends& backends,
                                                  std::uint32_t rate) {
  if (!options.output.empty()) return nullptr;
  const OutputBackend* named = options.api.empty() ? nullptr : backends.Find(options.api);
  // An API the table does not know is refused like one that is no server. With no API named,
  // `named` stays null and the reopener leaves the choice to the table.
  if (!options.api.empty() && (named == nullptr || !named->server)) return nullptr;
  // The table outlives the program's sound systems (it is a static one).
  OutputReopener reopen = [&backends, options](std::string* why) { return backends.Open(options, why); };
  // Plain `new`, because this constructor is private and make_unique cannot reach it.
  auto system = std::unique_ptr<SoundSystem>(
      new SoundSystem(rate, std::move(reopen), named != nullptr ? named->displayName : "the sound output"));
  system->options = options;
  return system;
}

bool SoundSystem::Start() { return own ? own->Start(device) : watchdog->Start(); }

SoundSystem::~SoundSystem() {
  // The watchdog goes first, while the microphone keeper and the device it refers to still exist;
  // an own output is likewise stopped before the device is destroyed.
  watchdog.reset();
  if (own) own->Stop();
}

void SoundSystem::SetListener(OutputListener l) {
  std::lock_guard<std::mutex> lock(mutex);
  // A copy stays here before the original moves on, since Switch may build another watchdog that
  // needs the same listener.
  listener = l;
  if (watchdog) watchdog->SetListener(std::move(l));
}

SoundStatus SoundSystem::Status() const {
  std::lock_guard<std::mutex> lock(mutex);
  SoundStatus s;
  s.backend = name;
  s.rate = device.OutputRate();
  if (own) {
    // An unwatched output has no silent clock to fall back to, so it counts as playing without
    // being asked.
    s.playing = true;
    s.api = own->ApiName();
    s.xruns = own->Xruns();
    s.blockFrames = own->BlockFrames();
    s.latencyFrames = own->LatencyFrames();
    return s;
  }
  // One snapshot supplies the fields below, rather than a separate question to the watchdog for
  // each.
  const OutputWatchdog::Snapshot w = watchdog->Status();
  s.playing = w.playing;
  s.api = w.api;
  s.xruns = w.xruns;
  s.blockFrames = w.blockFrames;
  s.latencyFrames = w.latencyFrames;
  return s;
}

bool SoundSystem::Switch(const AudioOptions& wanted, const OutputBackends& backends, std::string* error) {
  const OutputBackend* chosen = nullptr;
  std::unique_ptr<SoundOutput> out = backends.Open(wanted, error, &chosen);
  // Nothing has been touched up to here, so an output that does not open leaves the current one
  // playing.
  if (!out) return false;
  const std::string newName = chosen != nullptr ? chosen->displayName : "the sound output";
  // Only when both the old and the new output are watched can the existing watchdog exchange them
  // itself.
  if (watchdog && !Unwatched(*out)) {
    if (!watchdog->Switch(std::move(out), ReopenerFor(chosen, wanted), newName)) {
      *error = "the sound output did not start";
      return false;
    }
    // Name and options change only after the watchdog has accepted the output, so a refused switch
    // leaves both describing the old one.
    std::lock_guard<std::mutex> lock(mutex);
    name = newName;
    options = wanted;
    return true;
  }
  // To or from one of the program's own outputs: nothing is heard from one
  // of them, so the old one stops before the new one starts.
  std::unique_ptr<SoundOutput> oldOwn;
  std::unique_ptr<OutputWatchdog> oldWatchdog;
  {
    std::lock_guard<std::mutex> lock(mutex);
    oldOwn = std::move(own);
    oldWatchdog = std::move(watchdog);
  }
  // The old watchdog lets go of the microphone keeper here, before a new one is given the same
  // keeper as its companion.
  oldWatchdog.reset();
  if (oldOwn) oldOwn->Stop();
  oldOwn.reset();
  std::unique_ptr<OutputWatchdog> newWatchdog;
  if (Unwatched(*out)) {
    // No watchdog will stand between this output and the device, so the rate is set here, before
    // the output starts: going from 48000 to an output at 44100 calls FollowRate(44100).
    device.FollowRate(out->SampleRate());
  } else {
    newWatchdog = std::make_unique<OutputWatchdog>(std::move(out), device, output_watch::kStallLimit,
                                                   ReopenerFor(chosen, wanted), newName);
    newWatchdog->SetCompanion(microphone.get());
  }
  std::lock_guard<std::mutex> lock(mutex);
  // If the output went into the new watchdog, `out` is null by now and so `own` becomes null;
  // otherwise `newWatchdog` is the null one. Again exactly one of them is set.
  own = std::move(out);
  watchdog = std::move(newWatchdog);
  name = newName;
  options = wanted;
  // Handed over before the start, so the listener is already in place for whatever the new
  // watchdog reports.
  if (watchdog) watchdog->SetListener(listener);
  const bool started = own ? own->Start(device) : watchdog->Start();
  if (!started) *error = "the sound output did not start";
  return started;
}

std::unique_ptr<SoundSystem> SoundSystem::Open(const AudioOptions& options, const OutputBackends* backends,
                                               std::string* error) {
  // Filled only when the caller brings no table. It may end with this call, because the reopener
  // holds copies of what it needs.
  const OutputBackends builtin = backends == nullptr ? BuiltinBackends() : OutputBackends();
  const OutputBackend* chosen = nullptr;
  std::unique_ptr<SoundOutput> out = (backends != nullptr ? *backends : builtin).Open(options, error, &chosen);
  if (!out) return nullptr;
  auto system = std::make_unique<SoundSystem>(std::move(out), output_watch::kStallLimit, ReopenerFor(chosen, options),
                                              chosen != nullptr ? chosen->displayName : "the sound output");
  system->options = options;
  // On failure the system is destroyed on return, and its destructor stops the output.
  if (!system->Start()) {
    *error = "the sound output did not start";
    return nullptr;
  }
  return system;
}

}  // namespace tessarine
