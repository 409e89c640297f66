// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "recorder/MasterVolumeSource.h"
#include "recorder/Performance.h"
#include "recorder/PerformanceView.h"
#include "recorder/ReplayTarget.h"

namespace tessarine {
namespace {

using namespace event_type;

// Tests recording and replay of a performance without real time, sound or windows. The clock moves
// only when a test sets it, the panel remembers what it was told to show, and the engine logs
// replayed calls as text and feeds some of them back into the recording. Times in events are units
// of 0.06 per millisecond, so 1000 ms are 60 units. The fixture wires these fakes to one
// Performance; tests then record events or load a list, move the clock and call PlayStep.
struct ManualClock : Clock {
  std::int64_t ms = 0;
  std::int64_t Now() override { return ms; }
};

// Serves as both the view and the volume source. The list of statuses keeps repeated values, which
// the latest status alone would hide.
struct FakePanel : PerformanceView, MasterVolumeSource {
  bool shown = false;
  std::optional<PerformanceStatus> status;
  std::vector<PerformanceStatus> statuses;
  // Stays -1 until a replayed master volume reaches the dial.
  int dial = -1;
  // The value that a new recording stores in its event 0.
  int volume = 73;
  void ShowInfoField() override { shown = true; }
  void HideInfoField() override { shown = false; }
  void SetInfoStatus(PerformanceStatus s) override {
    status = s;
    statuses.push_back(s);
  }
  void SetMasterDial(int value) override { dial = value; }
  int MasterVolume() const override { return volume; }
};

// Logs each replayed call; like the engine, it records what it does while
// the performance is recording (a key press records KeyDown then Pan).
struct FakeEngine : ReplayTarget {
  Performance* perf = nullptr;
  std::vector<std::string> calls;
  void Log(const std::string& s) { calls.push_back(s); }
  // Called by KeyUp, KeyDown and SetMasterVolume; the other calls are logged but never recorded.
  void Rec(int key, std::uint8_t type, int value) {
    if (perf && perf->IsRecording()) perf->Record(static_cast<std::int16_t>(key), type, value);
  }
  void KeyUp(int k) override { Log("KeyUp " + std::to_string(k)); Rec(k, kKeyUp, 0); }
  void KeyDown(int k) override {
    Log("KeyDown " + std::to_string(k));
    Rec(k, kKeyDown, 0);
    Rec(k, kPan, 100);
  }
  void Mute(int k) override { Log("Mute " + std::to_string(k)); }
  void Unmute(int k) override { Log("Unmute " + std::to_string(k)); }
  void PitchBend(int k, std::int32_t v) override { Log("PitchBend " + std::to_string(k) + " " + std::to_string(v)); }
  void HoldPitch(int k, bool h) override { Log("HoldPitch " + std::to_string(k) + " " + std::to_string(h)); }
  void SetKeyPan(int k, int p) override { Log("SetKeyPan " + std::to_string(k) + " " + std::to_string(p)); }
  void ReplayKeyLevel(int k, int l) override { Log("ReplayKeyLevel " + std::to_string(k) + " " + std::to_string(l)); }
  void SetMasterVolume(int v) override { Log("SetMasterVolume " + std::to_string(v)); Rec(0, kMasterVolume, v); }
  void KillAllSounds() override { Log("KillAllSounds"); }
  void StopKey(int k) override { Log("StopKey " + std::to_string(k)); }
};

class PerformanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.perf = &perf;
    // The panel is passed twice, once as the view and once as the source of the master volume.
    perf.Attach(PerformancePorts{&clock, &panel, &panel, &engine});
  }
  // As the setup file reader fills it.
  void Load(const std::vector<PerformanceEvent>& list) {
    perf.count = static_cast<std::int16_t>(list.size());
    perf.Reset();
    // The events are stored by index below, so the vector has to be large enough first.
    perf.Grow(static_cast<double>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) perf.events[i] = list[i];
  }
  // Ticks 1 ms apart until playback ends (bounded).
  void PlayToEnd() {
    // The bound turns a playback that never ends into a failed check instead of a hang. It allows
    // 100000 ms, or 6000 units, far beyond the times used here.
    for (int i = 0; i < 100000 && perf.playing; ++i) {
      clock.ms += 1;
      perf.PlayStep();
    }
  }

  ManualClock clock;
  FakePanel panel;
  FakeEngine engine;
  // Declared last and so destroyed first, which keeps the fakes it points to alive for its whole
  // life.
  Performance perf;
};

void ExpectEvent(const PerformanceEvent& e, std::int32_t time, int key, int type, int value) {
  EXPECT_EQ(e.time, time);
  EXPECT_EQ(e.key, key);
  EXPECT_EQ(e.type, type);
  EXPECT_EQ(e.value, value);
}

TEST_F(PerformanceTest, NewPerformanceIsEmpty) {
  Performance fresh;
  EXPECT_FALSE(fresh.recording);
  EXPECT_FALSE(fresh.playing);
  EXPECT_EQ(fresh.count, 0);
  // The index of the last stored event, hence -1 when there is none; a stopped recording has a
  // count one higher than this.
  EXPECT_EQ(fresh.lastIndex, -1);
  EXPECT_EQ(fresh.capacity, 50);
  EXPECT_EQ(fresh.events.size(), 50u);
  // Without ports nothing is reached and nothing breaks.
  fresh.StartRecording();
  fresh.Record(3, kKeyDown, 0);
  fresh.StopRecording();
  // The opening master volume event and the key press.
  EXPECT_EQ(fresh.count, 2);
}

TEST_F(PerformanceTest, RecordingStartsWithMasterVolumeAndSkipsLeadingSilence) {
  // Starting away from zero shows that event times are relative, not readings of the clock.
  clock.ms = 10000;
  perf.StartRecording();
  EXPECT_TRUE(panel.shown);
  EXPECT_EQ(panel.status, PerformanceStatus::Recording);

  clock.ms += 2000;            // two seconds of silence
  perf.Record(17, kKeyUp, 0);  // the release of R: never the first action
  perf.Record(26, kKeyDown, 0);
  perf.Record(26, kPan, 100);
  clock.ms += 1000;  // one second = 60 units
  perf.Record(26, kKeyUp, 0);
  perf.StopRecording();

  EXPECT_FALSE(panel.shown);
  ASSERT_EQ(perf.count, 4);
  ExpectEvent(perf.events[0], 0, 0, kMasterVolume, 73);
  // Time 0 in spite of the two silent seconds: the recording's time begins with the first accepted
  // action.
  ExpectEvent(perf.events[1], 0, 26, kKeyDown, 0);
  ExpectEvent(perf.events[2], 0, 26, kPan, 100);
  ExpectEvent(perf.events[3], 60, 26, kKeyUp, 0);
}

TEST_F(PerformanceTest, StoppingWithNothingRecordedKeepsTheMasterVolume) {
  perf.StartRecording();
  // A release cannot open a recording, so it is dropped and the volume event stays alone.
  perf.Record(4, kKeyUp, 0);
  perf.StopRecording();
  EXPECT_EQ(perf.count, 1);
  EXPECT_EQ(perf.events[0].type, kMasterVolume);
}

TEST_F(PerformanceTest, IgnoresRecordWhileNotRecording) {
  perf.Record(4, kKeyDown, 0);
  EXPECT_EQ(perf.lastIndex, -1);
  EXPECT_EQ(perf.count, 0);
}

TEST_F(PerformanceTest, GrowsWhenStoringIndex49) {
  perf.StartRecording();
  // Event 0 is the master volume, so these land on 1 to 48 and leave one slot of the 50 free.
  for (int i = 1; i <= 48; ++i) perf.Record(1, kKeyDown, 0);
  EXPECT_EQ(perf.lastIndex, 48);
  EXPECT_EQ(perf.capacity, 50);
  perf.Record(1, kKeyDown, 0);
  EXPECT_EQ(perf.lastIndex, 49);
  // Growth comes with filling the last slot, not with the first event that no longer fits.
  EXPECT_EQ(perf.capacity, 100);
  EXPECT_EQ(perf.events.size(), 100u);
}

TEST_F(PerformanceTest, RecordingOverwritesFromTheStartAndKeepsOldCountUntilStopped) {
  Load({{0, 0, kMasterVolume, 50}, {5, 1, kKeyDown, 0}, {9, 1, kKeyUp, 0}});
  perf.StartRecording();
  perf.Record(2, kKeyDown, 0);
  // The count still describes the loaded list; only stopping sets it to what was recorded.
  EXPECT_EQ(perf.count, 3);
  EXPECT_EQ(perf.events[1].key, 2);
  EXPECT_EQ(perf.events[2].key, 1);  // the old event still beyond the new ones
  perf.StopRecording();
  // Events 0 and 1 were written, so the count drops to 2 and the old third event no longer belongs
  // to the performance.
  EXPECT_EQ(perf.count, 2);
}

TEST_F(PerformanceTest, StopsAtThe16BitLimit) {
  perf.StartRecording();
  // The value equals the index it is stored at, which lets the last slot be checked below. Keys
  // stay within 0 to 46.
  for (int i = 1; i < kMaxPerformanceEvents; ++i) perf.Record(static_cast<std::int16_t>(i % 47), kLevel, i);
  ASSERT_TRUE(perf.recording);
  EXPECT_EQ(perf.lastIndex, kMaxPerformanceEvents - 1);
  // The refused event also ends the recording as StopRecording would: the field is hidden and the
  // count set. The -1 must not show up in the last slot.
  perf.Record(1, kLevel, -1);  // one beyond the limit
  EXPECT_FALSE(perf.recording);
  EXPECT_FALSE(panel.shown);
  EXPECT_EQ(perf.count, kMaxPerformanceEvents);
  EXPECT_EQ(perf.events[kMaxPerformanceEvents - 1].value, kMaxPerformanceEvents - 1);
  perf.Record(1, kLevel, -1);  // recording is off now
  EXPECT_EQ(perf.count, kMaxPerformanceEvents);
}

TEST_F(PerformanceTest, BlinkAlternatesEvery25Units) {
  // Set directly, because StartRecording would send statuses of its own.
  perf.recording = true;
  struct Step {
    std::int32_t ms;
    std::optional<PerformanceStatus> expected;  // none: unchanged
  };
  using enum PerformanceStatus;
  // 0.06 units per ms: unit 26 begins at 433.4 ms.
  const Step steps[] = {{0, {}},   {416, {}}, {434, Recording},
                        {850, {}}, {868, Blank}, {1301, Recording}};
  perf.Blink(true);
  for (const Step& s : steps) {
    clock.ms = s.ms;
    // Counting the calls catches a status sent again with the same value.
    const size_t before = panel.statuses.size();
    perf.Blink(false);
    if (s.expected) {
      ASSERT_EQ(panel.statuses.size(), before + 1) << "at " << s.ms << " ms";
      EXPECT_EQ(panel.statuses.back(), *s.expected) << "at " << s.ms << " ms";
    } else {
      EXPECT_EQ(panel.statuses.size(), before) << "at " << s.ms << " ms";
    }
  }
  perf.recording = false;
  clock.ms = 2000;
  perf.Blink(true);
  // The text follows the recording flag: with it off the status is Playing, though playing was
  // never set here.
  EXPECT_EQ(panel.statuses.back(), Playing);
}

TEST_F(PerformanceTest, ReplaysEachTypeThroughTheEngine) {
  // Fifteen events give twelve calls. The unknown type 11 and the keys 47 and -1, outside 0 to 46,
  // are skipped without ending playback. A hold value of 7 arrives as 1, and killing all sounds
  // ignores its key.
  Load({{0, 0, kMasterVolume, 42}, {0, 3, kKeyDown, 0},      {0, 3, kKeyUp, 0},
        {0, 4, kMute, 0},          {0, 4, kUnmute, 0},       {0, 5, kPitchBend, -300},
        {0, 5, kHoldPitch, 7},     {0, 5, kHoldPitch, 0},    {0, 6, kPan, 150},
        {0, 6, kLevel, 80},        {0, 9, kKillAllSounds, 0}, {0, 7, kStopKey, 0},
        {0, 7, 11, 5},             {0, 47, kKeyDown, 0},     {0, -1, kStopKey, 0}});
  perf.StartPlaying();
  PlayToEnd();
  const std::vector<std::string> expected = {
      "SetMasterVolume 42", "KeyDown 3",        "KeyUp 3",       "Mute 4",
      "Unmute 4",           "PitchBend 5 -300", "HoldPitch 5 1", "HoldPitch 5 0",
      "SetKeyPan 6 150",    "ReplayKeyLevel 6 80", "KillAllSounds", "StopKey 7"};
  EXPECT_EQ(engine.calls, expected);
  // A replayed volume goes to the dial as well as to the engine.
  EXPECT_EQ(panel.dial, 42);
  EXPECT_FALSE(perf.playing);
}

TEST_F(PerformanceTest, ReplaysOneDueEventPerTick) {
  Load({{0, 1, kKeyDown, 0}, {0, 2, kKeyDown, 0}, {0, 3, kKeyDown, 0}, {30, 1, kKeyUp, 0}});
  // Event times count from the start of playback, so the clock's own value must not matter.
  clock.ms = 5000;
  perf.StartPlaying();
  std::vector<size_t> callsAfterTick;
  for (int tick = 1; tick <= 600 && perf.playing; ++tick) {
    clock.ms = 5000 + tick;
    perf.PlayStep();
    callsAfterTick.push_back(engine.calls.size());
  }
  // The three time-0 events on ticks 1..3; the release is due at 30 units,
  // first reached on tick 500 (30 / 0.06); playback stops on the tick after.
  ASSERT_GE(callsAfterTick.size(), 501u);
  EXPECT_EQ(callsAfterTick[0], 1u);
  EXPECT_EQ(callsAfterTick[2], 3u);
  // Index 498 is tick 499, at 29.94 units just short of the release; tick 500 reaches 30.
  EXPECT_EQ(callsAfterTick[498], 3u);
  EXPECT_EQ(callsAfterTick[499], 4u);
  EXPECT_EQ(callsAfterTick.size(), 501u);
  EXPECT_FALSE(perf.playing);
  EXPECT_FALSE(panel.shown);
}

TEST_F(PerformanceTest, EmptyPerformanceShowsPlayingAndStopsOnFirstTick) {
  perf.count = 0;
  // Starting with no events is allowed: the field appears, and the first tick finds nothing left
  // and hides it.
  perf.StartPlaying();
  EXPECT_TRUE(panel.shown);
  EXPECT_EQ(panel.status, PerformanceStatus::Playing);
  perf.PlayStep();
  EXPECT_FALSE(perf.playing);
  EXPECT_FALSE(panel.shown);
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PerformanceTest, StopPlayingStopsAtOnce) {
  Load({{0, 1, kKeyDown, 0}, {0, 2, kKeyDown, 0}});
  perf.StartPlaying();
  perf.PlayStep();
  perf.StopPlaying();
  EXPECT_FALSE(perf.playing);
  // One tick replayed one event; the second was due as well but must not follow after the stop.
  EXPECT_EQ(engine.calls.size(), 1u);
}

// Recording while playing records the replayed actions, and the replay keeps
// playing the performance it had instead of the events the recording writes
// over it.
TEST_F(PerformanceTest, RecordingDuringPlaybackRecordsTheReplayWithoutFeedback) {
  const std::vector<PerformanceEvent> original = {
      {0, 0, kMasterVolume, 60}, {0, 5, kKeyDown, 0}, {0, 5, kKeyUp, 0}, {6, 8, kKeyDown, 0}};
  // Both orders run on the same Performance, so the log is cleared and the list loaded again in
  // each round.
  for (bool recordFirst : {false, true}) {
    SCOPED_TRACE(recordFirst ? "record, then play" : "play, then record");
    engine.calls.clear();
    Load(original);
    clock.ms = 1000;
    if (recordFirst) perf.StartRecording();
    perf.StartPlaying();
    if (!recordFirst) perf.StartRecording();
    PlayToEnd();
    // The end of playback does not end the recording; stopping it sets the count checked below.
    perf.StopRecording();
    // Started first, the recording has already replaced event 0 when
    // playback begins; from then on the replay is left alone.
    const std::string firstVolume = recordFirst ? "SetMasterVolume 73" : "SetMasterVolume 60";
    const std::vector<std::string> expected = {firstVolume, "KeyDown 5", "KeyUp 5", "KeyDown 8"};
    EXPECT_EQ(engine.calls, expected);
    // The opening volume, the replayed volume, press and pan of key 5, its release, then press and
    // pan of key 8. More than seven would mean that the replay was recorded twice, by the engine
    // and by the performance.
    ASSERT_EQ(perf.count, 7);
    ExpectEvent(perf.events[0], 0, 0, kMasterVolume, 73);
    ExpectEvent(perf.events[1], 0, 0, kMasterVolume, recordFirst ? 73 : 60);
    EXPECT_EQ(perf.events[2].type, kKeyDown);
    EXPECT_EQ(perf.events[3].type, kPan);
    EXPECT_EQ(perf.events[4].type, kKeyUp);
    ExpectEvent(perf.events[5], 6, 8, kKeyDown, 0);
  }
}

}  // namespace
}  // namespace tessarine
