// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder/Performance.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/Clock.h"
#include "recorder/PerformanceView.h"
#include "recorder/MasterVolumeSource.h"
#include "recorder/ReplayTarget.h"

namespace tessarine {

namespace {
// Records timed events into a list and replays them to a target. Record stamps each event relative
// to the first one that counts, PlayStep sends out what has come due, and MsUntilNextAction tells
// how long the caller may wait before the next step. Recording and playing can overlap; playback
// then reads a copy made by TakePlaySnapshot, and PlaySource and Available hide which list is in
// use. Both activities share the view's info field and its blinking status.
constexpr double kInitialCapacity = 50;
constexpr double kGrowStep = 50;
}  // namespace

Performance::Performance() { Reset(); }

void Performance::Attach(const PerformancePorts& newPorts) { ports = newPorts; }

void Performance::Reset() {
  events.assign(static_cast<std::size_t>(kInitialCapacity), PerformanceEvent{});
  capacity = kInitialCapacity;
}

// Never shrinks the list. Resizing may move the events, so no reference into them may be held
// across a call.
void Performance::Grow(double newCapacity) {
  if (newCapacity <= capacity) return;
  events.resize(static_cast<std::size_t>(newCapacity));
  capacity = newCapacity;
}

// Sixty units a second, with the fraction cut off: 16 ms is 0.96 and gives 0, 17 ms is 1.02 and
// gives 1.
std::int64_t Performance::PerformanceTimeAt(std::int64_t ms) {
  return static_cast<std::int64_t>(static_cast<double>(ms) * 0.06);
}

std::int64_t Performance::PerformanceTime() const {
  if (!ports.clock) return 0;
  return PerformanceTimeAt(ports.clock->Now());
}

// The inverse of PerformanceTimeAt. Three units last 50 ms, which gives a close estimate; the two
// loops then correct it for the cut fraction and for floating-point rounding. For 1 unit the
// estimate is 16 ms, which still maps to 0, so the result is 17.
std::int64_t Performance::FirstMsReaching(std::int64_t units) {
  std::int64_t ms = units / 3 * 50 + (units % 3) * 50 / 3;
  while (Performance::PerformanceTimeAt(ms - 1) >= units) --ms;
  while (Performance::PerformanceTimeAt(ms) < units) ++ms;
  return ms;
}

// Gives -1 when nothing is running or there is no clock, and 0 when something is already due.
std::int64_t Performance::MsUntilNextAction() const {
  if ((!playing && !recording) || !ports.clock) return -1;
  const std::int64_t now = ports.clock->Now();
  // One unit beyond the interval, because Blink waits until strictly more than kBlinkInterval has
  // passed.
  std::int64_t due = FirstMsReaching(lastBlink + kBlinkInterval + 1);
  if (playing) {
    if (playCursor < 0 || playCursor >= Available()) return 0;  // the next step stops playback
    due = std::min(due, FirstMsReaching(playStart + PlaySource()[static_cast<std::size_t>(playCursor)].time));
  }
  return std::max<std::int64_t>(0, due - now);
}

void Performance::StartRecording() {
  // The new recording overwrites the list from index 0, so a playback in progress has to go on
  // from a copy.
  if (playing && !playFromSnapshot) TakePlaySnapshot();
  recording = true;
  // Zero means that no event has been taken yet. Record sets the start at the first one, so the
  // silence before it is not kept.
  recordStart = 0;
  // The master volume goes first, without a time: index 0.
  lastIndex = 0;
  if (!(capacity - 1 > lastIndex)) Grow(capacity + kGrowStep);
  const int volume = ports.masterVolume ? ports.masterVolume->MasterVolume() : 0;
  events[0] = PerformanceEvent{0, 0, event_type::kMasterVolume, volume};
  if (ports.view) ports.view->ShowInfoField();
  Blink(true);
  if (ports.view) ports.view->SetInfoStatus(PerformanceStatus::Recording);
}

void Performance::StopRecording() {
  recording = false;
  // lastIndex is a position, not a count: with only the volume event at 0, the count is 1.
  count = static_cast<std::int16_t>(lastIndex + 1);
  if (ports.view) ports.view->HideInfoField();
}

void Performance::Record(std::int16_t key, std::uint8_t type, std::int32_t value) {
  if (!recording) return;
  // A recording never begins with a release (the R of Ctrl+R, for one).
  if (recordStart == 0 && type == event_type::kKeyUp) return;
  if (recordStart == 0) recordStart = PerformanceTime();
  const int index = lastIndex + 1;
  // A full list ends the recording, and the event that did not fit is dropped.
  if (index >= kMaxPerformanceEvents) {
    StopRecording();
    return;
  }
  lastIndex = static_cast<std::int16_t>(index);
  // Grows one slot early: at capacity 50, index 48 still fits, while index 49 first enlarges the
  // list to 100.
  if (!(capacity - 1 > lastIndex)) Grow(capacity + kGrowStep);
  events[static_cast<std::size_t>(lastIndex)] =
      PerformanceEvent{static_cast<std::int32_t>(PerformanceTime() - recordStart), key, type, value};
}

void Performance::StartPlaying() {
  playing = true;
  playCursor = 0;
  playStart = PerformanceTime();
  playFromSnapshot = false;
  if (recording) TakePlaySnapshot();
  if (ports.view) {
    ports.view->ShowInfoField();
    ports.view->SetInfoStatus(PerformanceStatus::Playing);
  }
  Blink(true);
}

void Performance::StopPlaying() {
  playing = false;
  playFromSnapshot = false;
  playSnapshot.clear();
  if (ports.view) ports.view->HideInfoField();
}

void Performance::TakePlaySnapshot() {
  // Keeps the count between 0 and the number of events stored, so that the copy cannot run past
  // the list.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max<int>(count, 0)), events.size());
  playSnapshot.assign(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
  playFromSnapshot = true;
}

const std::vector<PerformanceEvent>& Performance::PlaySource() const {
  return playFromSnapshot ? playSnapshot : events;
}

int Performance::Available() const {
  // A count read from a file never reaches past the storage it was read into.
  const int stored = static_cast<int>(PlaySource().size());
  return playFromSnapshot ? stored : std::min<int>(count, stored);
}

// Sends at most one event a call. Events with the same time go out over successive calls, and
// MsUntilNextAction gives 0 until they have caught up.
void Performance::PlayStep() {
  const std::vector<PerformanceEvent>& source = PlaySource();
  if (playCursor >= 0 && playCursor < Available()) {
    // A copy: replaying may record, which can grow (move) the list.
    const PerformanceEvent e = source[static_cast<std::size_t>(playCursor)];
    if (PerformanceTime() - playStart >= e.time) {
      ++playCursor;
      Replay(e);
    }
  } else {
    StopPlaying();
  }
  Blink(false);
}

void Performance::Replay(const PerformanceEvent& e) {
  ReplayTarget* target = ports.replay;
  if (!target) return;
  const int key = e.key;
  // These two types act on the whole program, so their key is not checked.
  const bool keyed = e.type != event_type::kMasterVolume && e.type != event_type::kKillAllSounds;
  // Keys come from setup files; one that names no key replays nothing.
  if (keyed && (key < 0 || key >= kEventKeyCount)) return;
  switch (e.type) {
    case event_type::kKeyUp: target->KeyUp(key); break;
    case event_type::kKeyDown: target->KeyDown(key); break;
    case event_type::kMute: target->Mute(key); break;
    case event_type::kUnmute: target->Unmute(key); break;
    case event_type::kPitchBend: target->PitchBend(key, e.value); break;
    case event_type::kHoldPitch: target->HoldPitch(key, e.value != 0); break;
    case event_type::kPan: target->SetKeyPan(key, e.value); break;
    case event_type::kLevel: target->ReplayKeyLevel(key, e.value); break;
    case event_type::kMasterVolume:
      target->SetMasterVolume(e.value);
      if (ports.view) ports.view->SetMasterDial(e.value);
      break;
    case event_type::kKillAllSounds: target->KillAllSounds(); break;
    case event_type::kStopKey: target->StopKey(key); break;
    default: break;  // unknown types replay nothing
  }
}

// blinkOn is what the next change will show. A restart only sets that phase and draws nothing
// before the interval is over, which is why the callers also set the status themselves. While both
// activities run, Recording is the status shown.
void Performance::Blink(bool restart) {
  if (restart) blinkOn = true;
  const PerformanceStatus status = recording ? PerformanceStatus::Recording : PerformanceStatus::Playing;
  const std::int64_t t = PerformanceTime();
  if (t > lastBlink + kBlinkInterval) {
    if (ports.view) ports.view->SetInfoStatus(blinkOn ? status : PerformanceStatus::Blank);
    lastBlink = t;
    blinkOn = !blinkOn;
  }
}

}  // namespace tessarine
