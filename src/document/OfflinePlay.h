// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "engine/SoundEngine.h"
#include "engine/SoundList.h"
#include "recorder/Performance.h"
#include "setup/Setup.h"

namespace tessarine {

class Clock;
class EnginePanel;
class EventRecorder;
class Notes;
class PerformanceView;
class SoundDevice;

// A setup played without a window: the setup, its sound list, its
// performance and the engine, wired together on a sound device as the
// window wires its own (WireEngine). --render plays through one; tests and
// benchmarks build their engines with it. GUI thread (or the one thread of
// a command-line mode).
class OfflinePlay {
 public:
  // `device` null: every key stays silent, and `notes` tells so. `panel`:
  // what shows the keys (none when null). `recorder`: where what the engine
  // plays is recorded; null: the performance.
  OfflinePlay(SoundDevice* device, EnginePanel* panel, Notes& notes, EventRecorder* recorder = nullptr);
  OfflinePlay(const OfflinePlay&) = delete;
  OfflinePlay& operator=(const OfflinePlay&) = delete;

  // The document's loading of a sound folder, telling what failed in `notes`.
  bool LoadSoundFolder(const std::string& path);
  bool ReloadSoundFolder();
  bool LocateSoundFolder();
  // Plays the performance through the engine from the clock's now.
  void StartPlaying(Clock& clock, PerformanceView* view = nullptr);

  Setup setup;
  SoundNameList soundList;
  Performance performance;
  SoundEngine engine;  // after what it reaches: it goes first
  Notes& notes;
};

}  // namespace tessarine
