// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/OfflinePlay.h"

#include "document/EngineNotes.h"
#include "document/SoundFolder.h"

namespace tessarine {

// Joins the object's own setup, sound list and performance to its engine, on the caller's device,
// panel and notes. The folder calls hand those same members to the shared loading functions, and
// playing sends the performance back through that engine.
OfflinePlay::OfflinePlay(SoundDevice* device, EnginePanel* panel, Notes& toldIn, EventRecorder* recorder)
    : notes(toldIn) {
  SoundEngineWiring wiring;
  wiring.setup = &setup;
  wiring.panel = panel;
  wiring.soundList = &soundList;
  wiring.device = device;
  wiring.recorder = recorder != nullptr ? recorder : &performance;
  WireEngine(engine, wiring, notes);
}

bool OfflinePlay::LoadSoundFolder(const std::string& path) {
  // The qualifier is needed: inside the class, the method's own name hides the free function.
  return tessarine::LoadSoundFolder(setup, engine, soundList, notes, path);
}

bool OfflinePlay::ReloadSoundFolder() { return tessarine::ReloadSoundFolder(setup, engine, soundList, notes); }

bool OfflinePlay::LocateSoundFolder() { return tessarine::LocateSoundFolder(setup, engine, soundList, notes); }

void OfflinePlay::StartPlaying(Clock& clock, PerformanceView* view) {
  PerformancePorts ports;
  ports.clock = &clock;
  ports.view = view;
  ports.replay = &engine;
  // Attached before the start, which plays from this clock.
  performance.Attach(ports);
  performance.StartPlaying();
}

}  // namespace tessarine
