// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>

#include "fakes/EngineRig.h"

namespace tessarine::test {
namespace {

using namespace fakes;

// Pins the numbers the sound engine computes for a key's voice: playback rate from note and fine
// tune, device volume and pan, and the pitch while it is bent or held. Most tests build an
// EngineRig, put key settings straight into rig.setup where they need them, call the engine, then
// read what the fake voice and fake recorder were told. Settings are changed before the engine
// call that should pick them up, since writing to the setup alone does not touch a voice.
constexpr int kKey = 26;  // 'a'

// The comparison is exact on purpose: an octave below 44100 comes out as 22049.999999999975, not
// 22050. A table computed another way could round differently and change the whole-number rate
// that note 48 starts at.
TEST(RateTable, BuiltBySuccessiveProductsWithTheirRounding) {
  SoundEngine engine;
  EXPECT_EQ(engine.RateOfNote(60), 44100.0);
  EXPECT_EQ(engine.RateOfNote(48), 22049.999999999975);
}

TEST(BaseRate, NoteAndFineTuneExamples) {
  EngineRig rig;
  struct Case {
    int note, fine;
    double rate;
  };
  // Fine tune moves linearly between neighbouring notes: 50 gives 45411, the midpoint of 44100 and
  // 46722, where an equal-ratio half step would give about 45392. A full 100 equals the next note.
  const Case cases[] = {{60, 0, 44100}, {61, 0, 46722}, {72, 0, 88200},
                        {60, 100, 46722}, {60, -100, 41624}, {60, 50, 45411}};
  for (const Case& c : cases) {
    rig.setup.keys[kKey].note = static_cast<std::int16_t>(c.note);
    rig.setup.keys[kKey].fineTune = static_cast<std::int16_t>(c.fine);
    EXPECT_EQ(static_cast<int>(rig.engine.BaseRate(kKey)), c.rate) << c.note << " " << c.fine;
  }
}

TEST(BaseRate, StartTruncatesAndClampsToTheDeviceRange) {
  EngineRig rig;
  struct Case {
    int note;
    std::uint32_t hz;
  };
  // Note 48 drops its fraction and gives 22049. Note 74 still fits at 99001, while note 75 would
  // be about 104886 and is held at 100000.
  for (const Case& c : {Case{48, 22049}, Case{74, 99001}, Case{75, 100000}, Case{127, 100000}}) {
    rig.setup.keys[kKey].note = static_cast<std::int16_t>(c.note);
    rig.setup.keys[kKey].playMode = play_mode::kGate;
    // The key is pressed again on each pass without a release, so the check also needs a repeated
    // press in this mode to set the rate anew.
    rig.engine.KeyDown(kKey);
    EXPECT_EQ(rig.Voice(kKey).frequency, c.hz) << c.note;
    EXPECT_EQ(rig.setup.keys[kKey].startFrequency, static_cast<std::int32_t>(c.hz));
  }
}

TEST(LevelToVolume, Examples) {
  EngineRig rig;
  struct Case {
    int master, level, volume;
  };
  // The rows fit -10000 * (1 - r), with r the fourth root of master * level / 10000, cut toward
  // zero. For 80 and 70 the product is 0.56, its fourth root about 0.86506, hence -1349. A zero or
  // negative product gives -10000, and 400 is capped at 0.
  const Case cases[] = {{100, 100, 0},      {100, 50, -1591},   {100, 10, -4376}, {80, 70, -1349},
                        {100, 0, -10000},   {0, 100, -10000},   {100, -20, -10000},
                        {100, 400, 0}};
  for (const Case& c : cases) {
    rig.setup.masterVolume = static_cast<std::int16_t>(c.master);
    EXPECT_EQ(rig.engine.LevelToVolume(c.level), c.volume) << c.master << ", " << c.level;
  }
}

TEST(PanToDevicePan, Examples) {
  struct Case {
    int pan, device;
  };
  // Centre is 100, and the rows between 0 and 200 fit 10000 * (1 - sqrt(1 - d / 100)), d being the
  // distance from centre: 150 gives 1 - 0.7071, so 2928. Inputs past the right end, such as 300
  // and INT_MAX, give -10000 just as negative ones do. The INT_MIN and INT_MAX rows also cover
  // arithmetic that could overflow.
  const Case cases[] = {{100, 0},    {150, 2928},    {50, -2928},     {199, 9000},       {200, 10000},
                        {1, -9000},  {300, -10000},  {-5, -10000},    {INT_MIN, -10000}, {INT_MAX, -10000}};
  for (const Case& c : cases) EXPECT_EQ(SoundEngine::PanToDevicePan(c.pan), c.device) << c.pan;
}

TEST(PitchBend, ShiftedValueAddsToTheBaseRate) {
  EngineRig rig;
  rig.engine.KeyDown(kKey);
  // With the rig's default shift a bend of 3 adds 3 * 256 = 768 Hz to 44100.
  rig.engine.PitchBend(kKey, 3);
  EXPECT_EQ(rig.Voice(kKey).frequency, 44868u);
  // The second bend starts from the base rate again, not from the bent one; otherwise the result
  // would be 44100.
  rig.engine.PitchBend(kKey, -3);
  EXPECT_EQ(rig.Voice(kKey).frequency, 44100u - 768u);
  // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
  ASSERT_FALSE(rig.recorder.events.empty());
  EXPECT_EQ(rig.recorder.events.back().type, event_type::kPitchBend);
  // The recorder gets the bend as passed in, not the shifted -768.
  EXPECT_EQ(rig.recorder.events.back().value, -3);
}

TEST(PitchBend, RangeKeepsTheBendWithinTheInterval) {
  EngineRig rig;
  rig.setup.keys[kKey].bendRange = 12;
  rig.engine.KeyDown(kKey);
  rig.engine.PitchBend(kKey, 100000);
  // A range of 12 semitones limits the bend to one octave either way. The limits come from rates
  // that carry rounding, so 1 Hz of slack is allowed.
  EXPECT_NEAR(rig.Voice(kKey).frequency, 88200, 1);
  rig.engine.PitchBend(kKey, -100000);
  EXPECT_NEAR(rig.Voice(kKey).frequency, 22050, 1);
  // 10 * 256 = 2560 lies inside the range, so it is added in full.
  rig.engine.PitchBend(kKey, 10);
  EXPECT_EQ(rig.Voice(kKey).frequency, 44100u + 2560u);
}

TEST(PitchBend, AnyShiftOrValueStaysDefinedAndInRange) {
  EngineRig rig;
  rig.engine.KeyDown(kKey);
  // Shifting a 32-bit value by a negative count or by 32 or more is undefined in C++, and large
  // valid shifts can overflow, so the list has counts on both sides of those limits.
  for (int shift : {-32768, -1, 0, 20, 31, 32, 63, 32767}) {
    for (std::int32_t value : {INT32_MIN, -1, 1, INT32_MAX}) {
      rig.setup.keys[kKey].bendShift = static_cast<std::int16_t>(shift);
      rig.engine.PitchBend(kKey, value);
      const std::uint32_t hz = rig.Voice(kKey).frequency;
      EXPECT_GE(hz, mixer::kMinFrequency) << shift << " " << value;
      EXPECT_LE(hz, mixer::kMaxFrequency) << shift << " " << value;
    }
  }
  // At shift 31 even a bend of 1 goes far past the device range, so the sign alone decides which
  // limit is reached.
  rig.setup.keys[kKey].bendShift = 31;
  rig.engine.PitchBend(kKey, 1);
  EXPECT_EQ(rig.Voice(kKey).frequency, mixer::kMaxFrequency);
  rig.engine.PitchBend(kKey, -1);
  EXPECT_EQ(rig.Voice(kKey).frequency, mixer::kMinFrequency);
}

TEST(HoldPitch, HeldRateSurvivesReleaseUntilTheNextStart) {
  EngineRig rig;
  rig.setup.keys[kKey].playMode = play_mode::kGate;
  rig.engine.KeyDown(kKey);
  rig.engine.PitchBend(kKey, 3);
  rig.engine.HoldPitch(kKey, true);
  EXPECT_EQ(rig.setup.keys[kKey].heldFrequency, 44868u);
  // Ending the bend while the pitch is held must not lose the held rate: the release below still
  // leaves the voice at 44868.
  rig.engine.PitchBend(kKey, 0);
  rig.engine.HoldPitch(kKey, false);
  EXPECT_EQ(rig.Voice(kKey).frequency, 44868u);
  rig.engine.PitchBend(kKey, 2);  // bends are now relative to the held rate
  EXPECT_EQ(rig.Voice(kKey).frequency, 44868u + 512u);
  // A new start clears the held rate and returns to the base rate, so a hold does not leak into
  // the next note.
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(rig.Voice(kKey).frequency, 44100u);
  EXPECT_EQ(rig.setup.keys[kKey].heldFrequency, 0u);
  rig.engine.PitchBend(kKey, 3);
  rig.engine.HoldPitch(kKey, false);  // nothing held: back to the base rate
  EXPECT_EQ(rig.Voice(kKey).frequency, 44100u);
  const auto& e = rig.recorder.events.back();
  EXPECT_EQ(e.type, event_type::kHoldPitch);
  EXPECT_EQ(e.value, 0);
}

TEST(KeyParameters, LevelPanAndMasterVolumeReachTheVoiceAndAreRecorded) {
  EngineRig rig;
  rig.setup.masterVolume = 100;
  rig.engine.SetKeyPan(kKey, 150);
  EXPECT_EQ(rig.Voice(kKey).pan, 2928);
  // Needs the master volume of 100 set above: 100 * 50 gives -1591, as in the LevelToVolume
  // examples.
  rig.engine.SetKeyLevel(kKey, 50);
  EXPECT_EQ(rig.Voice(kKey).volume, -1591);

  // Master volume re-applies the volume of sounding, unmuted keys only.
  rig.setup.keys[kKey].volume = 100;
  rig.setup.keys[3].volume = 100;
  rig.engine.KeyDown(kKey);
  rig.engine.KeyDown(3);
  rig.engine.Mute(3);
  // Drops what the presses and the mute recorded, so the size check below counts SetMasterVolume's
  // events alone.
  rig.recorder.events.clear();
  rig.engine.SetMasterVolume(50);
  EXPECT_EQ(rig.setup.masterVolume, 50);
  // Master 50 with key level 100 has the same product as master 100 with level 50, hence the same
  // -1591.
  EXPECT_EQ(rig.Voice(kKey).volume, -1591);
  EXPECT_EQ(rig.Voice(3).volume, -10000);
  ASSERT_EQ(rig.recorder.events.size(), 2u);
  EXPECT_EQ(rig.recorder.events[0].type, event_type::kLevel);
  // The master event comes after the level event it caused and carries key 0, as it belongs to no
  // single key.
  EXPECT_EQ(rig.recorder.events[1].type, event_type::kMasterVolume);
  EXPECT_EQ(rig.recorder.events[1].key, 0);
  EXPECT_EQ(rig.recorder.events[1].value, 50);
}

TEST(KeyParameters, KeyWithoutVoiceStillRecordsLevelAndPan) {
  // With no sound loaded the key has no voice to change, yet both settings must still reach the
  // recorder.
  EngineRig rig(kNoSounds);
  rig.engine.SetKeyLevel(kKey, 40);
  rig.engine.SetKeyPan(kKey, 60);
  EXPECT_EQ(rig.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kLevel, event_type::kPan}));
}

TEST(KeyParameters, KeysOutsideTheGridAreIgnored) {
  EngineRig rig;
  // kKeyCount is the first index past the end, -1 the last one before the start; the other two
  // catch checks that narrow or negate the key.
  for (int key : {-1, kKeyCount, 32767, INT_MIN}) {
    rig.engine.KeyDown(key);
    rig.engine.KeyUp(key);
    rig.engine.Mute(key);
    rig.engine.Unmute(key);
    rig.engine.StopKey(key);
    rig.engine.PitchBend(key, 5);
    rig.engine.HoldPitch(key, true);
    rig.engine.SetKeyPan(key, 5);
    rig.engine.SetKeyLevel(key, 5);
  }
  EXPECT_TRUE(rig.recorder.events.empty());
  EXPECT_FALSE(rig.engine.AnyFlaggedSounding());
}

}  // namespace
}  // namespace tessarine::test
