// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "recorder/EventRecorder.h"
#include "recorder/PerformanceEvent.h"

namespace tessarine {

class Clock;
class MasterVolumeSource;
class PerformanceView;
class ReplayTarget;

// Performance time units between two changes of the blinking status text.
inline constexpr std::int32_t kBlinkInterval = 25;

// What the Performance reaches outside itself. Any of them may be null (then
// that effect is skipped), so the setup file code can use a bare Performance.
struct PerformancePorts {
  Clock* clock = nullptr;
  PerformanceView* view = nullptr;
  const MasterVolumeSource* masterVolume = nullptr;
  ReplayTarget* replay = nullptr;
};

// The recorded event list, recording and playback. GUI thread only.
class Performance : public EventRecorder {
 public:
  Performance();

  void Attach(const PerformancePorts& newPorts);

  // Fresh storage of 50 events; count and lastIndex are left as they are.
  void Reset();
  // Enlarges the storage to newCapacity events, keeping the events; never shrinks.
  void Grow(double newCapacity);

  void StartRecording();
  void StopRecording();
  bool IsRecording() const override { return recording; }
  // Appends one voice operation; called by the sound engine while recording.
  void Record(std::int16_t key, std::uint8_t type, std::int32_t value) override;

  void StartPlaying();
  void StopPlaying();
  // One tick of playback: replays at most one due event, stops after the last.
  void PlayStep();

  // Alternates the status text with a blank every kBlinkInterval units.
  void Blink(bool restart);

  // Integer part of the clock's milliseconds x 0.06: units of 1/60 s.
  std::int64_t PerformanceTime() const;
  static std::int64_t PerformanceTimeAt(std::int64_t ms);
  // The first millisecond whose performance time reaches `units`.
  static std::int64_t FirstMsReaching(std::int64_t units);
  // Milliseconds of the clock from now until the first tick at which
  // PlayStep or the recording's Blink(false) would do anything: 0 when the
  // next tick would; -1 when none will (neither playing nor recording, or no
  // clock).
  std::int64_t MsUntilNextAction() const;

  bool recording = false;
  bool playing = false;
  // Performance times are as wide as the clock; only the differences stored
  // in events are 32 bits.
  std::int64_t recordStart = 0;
  std::int64_t playStart = 0;
  std::int16_t lastIndex = -1;
  std::int16_t playCursor = 0;
  std::int16_t count = 0;
  std::vector<PerformanceEvent> events;  // size() == capacity
  double capacity = 0;

  // One blink state for recording and playback alike.
  std::int64_t lastBlink = 0;
  bool blinkOn = false;

 private:
  void Replay(const PerformanceEvent& e);
  const std::vector<PerformanceEvent>& PlaySource() const;
  // Events playback may replay.
  int Available() const;
  void TakePlaySnapshot();

  PerformancePorts ports;
  // While recording and playback overlap, playback reads the performance as
  // it stood when they started overlapping, so the recording (which rewrites
  // the list from index 0) never feeds its own events back into the replay.
  std::vector<PerformanceEvent> playSnapshot;
  bool playFromSnapshot = false;
};

}  // namespace tessarine
