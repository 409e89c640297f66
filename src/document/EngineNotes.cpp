// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/EngineNotes.h"

#include "platform/Notes.h"

namespace tessarine {

// Turns what the engine reports into user notes: WireEngine initialises the engine even without a
// device, and TellSampleBank words a sample bank's failures.
void WireEngine(SoundEngine& engine, const SoundEngineWiring& wiring, Notes& notes) {
  engine.Init(wiring);
  if (wiring.device == nullptr) notes.ShowNote(engine_note::kNoDevice);
}

void TellSampleBank(const SampleBankReport& report, Notes& notes) {
  // With nothing refused and both flags clear, no note appears.
  for (const SampleBankReport::Refused& sound : report.refused)
    notes.ShowNote("Could not load sound:\n" + sound.path + "\nError: " + std::to_string(sound.result));
  if (report.someFailed) notes.ShowNote(engine_note::kSomeSoundsFailed);
  if (report.duplicateFailed) notes.ShowNote(engine_note::kDuplicateFailed);
}

}  // namespace tessarine
