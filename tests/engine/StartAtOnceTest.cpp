// SPDX-License-Identifier: GPL-3.0-or-later
// "Start Sounds at Once": a start sounds at the key's level from the press,
// with only the mixer's short start ramp; everything else fades as ever, and
// with the preference off a start fades in exactly as it always has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/mixer/Config.h"
#include "audio/mixer/MixerDevice.h"
#include "fakes/EngineRig.h"

namespace tessarine::test {
namespace {

using namespace fakes;

constexpr int kKey = 26;  // 'a'

class StartAtOnce : public ::testing::Test {
 protected:
  StartAtOnce() {
    rig.setup.masterVolume = 100;
    Slot().volume = 100;
    Slot().playMode = play_mode::kGate;
    rig.engine.SetStartAtOnce(true);
  }
  KeySlot& Slot() { return rig.setup.keys[kKey]; }
  FakeVoiceState& V() { return rig.Voice(kKey); }
  std::int32_t L(int level) const { return rig.engine.LevelToVolume(level); }
  EngineRig rig;
};

TEST_F(StartAtOnce, EveryModesStartHasItsLevelAtThePressAndNoFadeSteps) {
  struct Case {
    std::int16_t mode;
    int volume;
    int quickFade;
  };
  const Case cases[] = {
      {play_mode::kGate, 100, 1},           {play_mode::kToggle, 70, 1},  {play_mode::kRepeatWhileHeld, 30, 1},
      {play_mode::kLoopToggle, 55, 1},      {play_mode::kGate, 100, 0},   {play_mode::kToggle, 5, 0},
      {0, 90, 1},  // an unknown code starts as a gate does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", volume " << c.volume << ", quick fade " << c.quickFade);
    EngineRig fresh;
    fresh.engine.SetStartAtOnce(true);
    fresh.setup.masterVolume = 80;
    fresh.setup.quickFade = static_cast<std::int16_t>(c.quickFade);
    KeySlot& slot = fresh.setup.keys[kKey];
    slot.playMode = c.mode;
    slot.volume = static_cast<std::int16_t>(c.volume);
    fresh.Ticks(3);  // the fade clock somewhere in its period
    fresh.engine.KeyDown(kKey);
    FakeVoiceState& v = fresh.Voice(kKey);
    EXPECT_TRUE(v.playing);
    EXPECT_TRUE(v.looping);
    EXPECT_NE(v.playFlags & mixer::kPlayRampIn, 0u);
    EXPECT_EQ(v.volumes, std::vector<std::int32_t>{fresh.engine.LevelToVolume(c.volume)});
    EXPECT_EQ(slot.fadeInRemaining, 0);
    // The level is part of the start: only the press and the pan are recorded.
    EXPECT_EQ(fresh.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kKeyDown, event_type::kPan}));
    // Nothing is due, and the fade steps that come change nothing.
    EXPECT_EQ(fresh.engine.TicksUntilDue(), -1);
    fresh.Ticks(70);
    EXPECT_EQ(v.volumes.size(), 1u);
    const bool latches = c.mode == play_mode::kToggle || c.mode == play_mode::kLoopToggle;
    EXPECT_EQ(fresh.panel.Indicator(kKey), latches ? key_indicator::kLatched : key_indicator::kSounding);
  }
}

TEST_F(StartAtOnce, ReleasesStopsAndMutesFadeAsEver) {
  rig.engine.KeyDown(kKey);
  V().volumes.clear();
  rig.engine.KeyUp(kKey);  // the fade-out starts from full, whenever the press was
  EXPECT_EQ(Slot().fadeOutLevel, 100);
  for (int i = 0; i < 4; ++i) {
    rig.ToNextFadeStep();
    EXPECT_TRUE(V().playing) << i;
  }
  rig.ToNextFadeStep();
  EXPECT_FALSE(V().playing);
  EXPECT_EQ(V().volumes, (std::vector<std::int32_t>{L(80), L(60), L(40), L(20), -10000, -10000}));

  // A latched toggle's second press fades out; a mute fades to silence and
  // plays on; the unmute is no start: it fades back in by steps.
  Slot().playMode = play_mode::kToggle;
  rig.engine.KeyDown(kKey);
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(Slot().fadeOutLevel, 100);
  for (int i = 0; i < 5; ++i) rig.ToNextFadeStep();
  EXPECT_FALSE(V().playing);
  rig.engine.KeyDown(kKey);
  rig.engine.Mute(kKey);
  for (int i = 0; i < 5; ++i) rig.ToNextFadeStep();
  EXPECT_TRUE(V().playing);
  EXPECT_EQ(V().volume, mixer::kVolumeMin);
  V().volumes.clear();
  rig.engine.Unmute(kKey);
  EXPECT_EQ(Slot().fadeInRemaining, 100);
  for (int i = 0; i < 5; ++i) rig.ToNextFadeStep();
  EXPECT_EQ(V().volumes, (std::vector<std::int32_t>{L(20), L(40), L(60), L(80), L(100), L(100)}));
  // A stop is at once, as ever.
  rig.engine.StopKey(kKey);
  EXPECT_FALSE(V().playing);
}

// A tap shorter than a fade step: without the preference the voice never
// leaves silence; with it, it sounds from the press and fades out from full.
TEST_F(StartAtOnce, ATapShorterThanAFadeStepIsHeard) {
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "fading in");
    EngineRig tap;
    tap.engine.SetStartAtOnce(atOnce);
    tap.setup.masterVolume = 100;
    tap.setup.keys[kKey].volume = 100;
    tap.setup.keys[kKey].playMode = play_mode::kGate;
    tap.engine.KeyDown(kKey);
    tap.engine.KeyUp(kKey);
    for (int i = 0; i < 10 && tap.engine.IsFlaggedSounding(kKey); ++i) tap.ToNextFadeStep();
    FakeVoiceState& v = tap.Voice(kKey);
    EXPECT_FALSE(v.playing);
    const std::int32_t loudest = *std::max_element(v.volumes.begin(), v.volumes.end());
    if (atOnce) {
      EXPECT_EQ(v.volumes.front(), 0);  // full level from the press
      EXPECT_EQ(v.volumes.size(), 7u);  // then the five steps down, and the silence the tick sets
    } else {
      EXPECT_EQ(loudest, mixer::kVolumeMin);
    }
  }
}

// A performance recorded with the preference off holds its fade-ins' steps
// as levels. Played with it on, the key starts at its level and those steps
// do not pull it down; a level played later, or after a release, is set.
TEST_F(StartAtOnce, ARecordedFadeInDoesNotDipAKeyStartedAtOnce) {
  rig.engine.SetStartAtOnce(false);
  rig.engine.KeyDown(kKey);
  rig.Ticks(70);  // the whole fade-in, as it was recorded
  std::vector<int> recordedLevels;
  for (const auto& e : rig.recorder.events)
    if (e.type == event_type::kLevel && e.key == kKey) recordedLevels.push_back(e.value);
  ASSERT_EQ(recordedLevels, (std::vector<int>{20, 40, 60, 80, 100, 100}));
  rig.engine.KeyUp(kKey);
  rig.Ticks(70);

  rig.engine.SetStartAtOnce(true);
  rig.engine.KeyDown(kKey);
  FakeVoiceState& v = V();
  const std::size_t afterStart = v.volumes.size();
  for (int level : recordedLevels) {
    rig.Ticks(11);
    rig.engine.ReplayKeyLevel(kKey, level);
  }
  EXPECT_EQ(v.volume, L(100));
  for (std::size_t i = afterStart; i < v.volumes.size(); ++i) EXPECT_EQ(v.volumes[i], L(100)) << i;

  rig.engine.ReplayKeyLevel(kKey, 50);  // the fade-in is over: a change of volume
  EXPECT_EQ(v.volume, L(50));

  rig.engine.KeyUp(kKey);
  rig.Ticks(70);
  rig.engine.KeyDown(kKey);
  rig.Ticks(200);  // long past a fade-in's time
  rig.engine.ReplayKeyLevel(kKey, 30);
  EXPECT_EQ(V().volume, L(30));

  rig.engine.SetStartAtOnce(false);  // fading in, every recorded level is set
  rig.engine.KeyUp(kKey);
  rig.Ticks(70);
  rig.engine.KeyDown(kKey);
  rig.engine.ReplayKeyLevel(kKey, 20);
  EXPECT_EQ(V().volume, L(20));
}

TEST_F(StartAtOnce, AMutedKeyStartsSilentAndARestartDuringAFadeOutIsAtOnce) {
  rig.engine.Mute(kKey);
  rig.engine.KeyDown(kKey);
  EXPECT_TRUE(V().playing);
  EXPECT_EQ(V().volume, mixer::kVolumeMin);
  EXPECT_EQ(V().playFlags & mixer::kPlayRampIn, 0u);
  rig.engine.StopKey(kKey);

  rig.engine.KeyDown(kKey);
  rig.engine.KeyUp(kKey);
  rig.ToNextFadeStep();
  rig.ToNextFadeStep();
  EXPECT_EQ(Slot().fadeOutLevel, 60);
  V().volumes.clear();
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(V().volumes, std::vector<std::int32_t>{0});
  EXPECT_EQ(Slot().fadeOutLevel, 0);
  EXPECT_EQ(Slot().fadeInRemaining, 0);
  rig.Ticks(40);
  EXPECT_EQ(V().volumes.size(), 1u);
  EXPECT_TRUE(V().playing);
}

// The engine on the real mixer: the block rendered right after the press.
class StartOnTheMixer : public ::testing::Test {
 protected:
  // Note 60 plays a 44.1 kHz sample frame for frame at this rate.
  static constexpr std::uint32_t kRate = 44100;
  static constexpr std::uint32_t kFramesPerMs = 44;  // near enough
  StartOnTheMixer() {
    WriteFile(folder.path / "dc.wav", WavBytes(std::vector<std::int16_t>(4410, 16384)));  // 0.5, 100 ms, loops
    for (KeySlot& key : setup.keys) key.sampleIndex = 0;
    EXPECT_TRUE(play.LoadSoundFolder(folder.path.string()));
    setup.masterVolume = 100;
    setup.keys[kKey].volume = 100;
    setup.keys[kKey].playMode = play_mode::kGate;
    setup.keys[kKey].note = 60;
  }
  // One millisecond: the tick, then its frames.
  std::vector<float> Millisecond() {
    engine.Tick();
    std::vector<float> out(2 * kFramesPerMs);
    device.Render(out.data(), kFramesPerMs);
    return out;
  }
  TempFolder folder;
  FakePanel panel;
  MixerDevice device{kRate};
  RecordingNotes notes;
  OfflinePlay play{&device, &panel, notes};
  tessarine::Setup& setup = play.setup;
  SoundEngine& engine = play.engine;
};

TEST_F(StartOnTheMixer, WithThePreferenceTheBlockOfThePressSounds) {
  engine.SetStartAtOnce(true);
  engine.Tick();
  engine.KeyDown(kKey);
  std::vector<float> block(2 * kFramesPerMs);
  device.Render(block.data(), kFramesPerMs);
  const auto ramp = static_cast<std::uint32_t>(mixer::kStartRampSeconds * kRate);
  ASSERT_GT(ramp, 0u);
  ASSERT_LT(ramp, kFramesPerMs);
  // From silence up the start ramp, then the sample at full level.
  EXPECT_EQ(block[0], 0.0f);
  for (std::uint32_t i = 1; i < ramp; ++i) {
    EXPECT_GT(block[2 * i], block[2 * i - 2]) << i;
    EXPECT_LT(block[2 * i], 0.5f) << i;
  }
  for (std::uint32_t i = ramp; i < kFramesPerMs; ++i) {
    ASSERT_EQ(block[2 * i], 0.5f) << i;
    ASSERT_EQ(block[2 * i + 1], 0.5f) << i;
  }
  // And so it stays while held, through the ticks of the fade steps.
  for (int ms = 0; ms < 70; ++ms)
    for (float x : Millisecond()) ASSERT_EQ(x, 0.5f) << ms;
}

TEST_F(StartOnTheMixer, WithoutItTheFadeInKeepsItsTiming) {
  engine.Tick();  // fade clock 1: the first step comes on the ninth tick after the press
  engine.KeyDown(kKey);
  std::vector<float> first(2 * kFramesPerMs);
  device.Render(first.data(), kFramesPerMs);
  for (float x : first) ASSERT_EQ(x, 0.0f);
  std::vector<float> lastFrame;  // each millisecond's last frame, left channel
  for (int ms = 1; ms <= 70; ++ms) lastFrame.push_back(Millisecond()[2 * kFramesPerMs - 2]);
  const auto at = [&](int ms) { return lastFrame[static_cast<std::size_t>(ms - 1)]; };
  const auto gain = [&](int level) {
    return 0.5f * static_cast<float>(std::pow(10.0, engine.LevelToVolume(level) / 2000.0));
  };
  for (int ms = 1; ms < 9; ++ms) EXPECT_EQ(at(ms), 0.0f) << ms;
  // Every step's level is reached by the end of the mixer's 2 ms glide and
  // held until the next step, 11 ms later.
  const int steps[] = {9, 20, 31, 42, 53};
  const int levels[] = {20, 40, 60, 80, 100};
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE(s);
    EXPECT_LT(at(steps[s]), gain(levels[s]) * 0.999f);  // still gliding
    EXPECT_FLOAT_EQ(at(steps[s] + 2), gain(levels[s]));
    EXPECT_FLOAT_EQ(at(steps[s] + 10), gain(levels[s]));
  }
  EXPECT_EQ(at(70), 0.5f);
}

}  // namespace
}  // namespace tessarine::test
