// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/EngineRig.h"

namespace tessarine::test {
namespace {

using namespace fakes;

// Drives one sample key of the engine through its play modes, without real audio, and checks the
// voice, the key's slot, the panel indicator and the recorded events. A press or release goes in
// either through rig.engine.KeyDown/KeyUp directly, or through rig.Press/Release, which also take
// account of the modifiers in rig.held. Time passes only when a test runs ticks or moves to the
// next fade step, so checks made right after a call see the state before any fading. Play modes
// with a latched form keep the latch in the slot's playMode itself, which is why tests read that
// field back after a press.
constexpr int kKey = 26;  // 'a'
using key_indicator::kIdle;
using key_indicator::kLatched;
using key_indicator::kMuted;
using key_indicator::kSounding;

// gtest builds a new fixture, and so a new rig, for each test; slot settings changed in one test
// do not reach the next.
class PlayModes : public ::testing::Test {
 protected:
  KeySlot& Slot() { return rig.setup.keys[kKey]; }
  FakeVoiceState& V() { return rig.Voice(kKey); }
  int Indicator() { return rig.panel.Indicator(kKey); }
  // Runs fade steps until the voice has stopped and the tick has noticed.
  void RunOut() {
    // The bound of 10 steps keeps a voice that never stops from hanging the test. A full fade-out
    // takes five, so 10 is ample, and a test may also use it to show that a voice keeps sounding.
    for (int i = 0; i < 10 && rig.engine.IsFlaggedSounding(kKey); ++i) rig.ToNextFadeStep();
  }
  EngineRig rig;
};

TEST_F(PlayModes, StartRewindsAndPlaysLoopingSilentlyThenFadesIn) {
  Slot().playMode = play_mode::kGate;
  // A position other than 0 makes the rewind visible.
  V().position = 1234;
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(V().position, 0u);
  EXPECT_TRUE(V().playing);
  EXPECT_TRUE(V().looping);
  // The voice starts at minimum volume, and only later fade steps raise it. With fadeInRemaining
  // at 100 and 20 taken off per step, full level comes on the fifth step.
  EXPECT_EQ(V().volume, mixer::kVolumeMin);
  EXPECT_EQ(Slot().fadeInRemaining, 100);
  EXPECT_TRUE(rig.engine.IsFlaggedSounding(kKey));
  EXPECT_EQ(Indicator(), kSounding);
  EXPECT_EQ(rig.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kKeyDown, event_type::kPan}));
}

TEST_F(PlayModes, GateReleaseFadesOutOverFiveStepsAndStops) {
  // With master and key volume both 100, a fade level equals the percentage still to be heard and
  // full level is volume 0, so the expected list below can be read as 80, 60, 40, 20, silence.
  rig.setup.masterVolume = 100;
  Slot().volume = 100;
  Slot().playMode = play_mode::kGate;
  rig.engine.KeyDown(kKey);
  for (int i = 0; i < 5; ++i) rig.ToNextFadeStep();
  EXPECT_EQ(V().volume, 0);
  EXPECT_EQ(Slot().fadeInRemaining, 0);
  // Drops the volumes set by the start and the fade-in, so that the list compared at the end holds
  // the fade-out alone.
  V().volumes.clear();
  rig.engine.KeyUp(kKey);
  for (int i = 0; i < 4; ++i) {
    rig.ToNextFadeStep();
    EXPECT_TRUE(V().playing) << i;
  }
  rig.ToNextFadeStep();
  EXPECT_FALSE(V().playing);
  EXPECT_FALSE(rig.engine.IsFlaggedSounding(kKey));
  EXPECT_EQ(Indicator(), kIdle);
  const auto L = [&](int level) { return rig.engine.LevelToVolume(level); };
  // The fifth step sets silence twice: two -10000 entries belong to the one step on which the
  // voice also stops.
  EXPECT_EQ(V().volumes, (std::vector<std::int32_t>{L(80), L(60), L(40), L(20), -10000, -10000}));
}

TEST_F(PlayModes, GateWithoutQuickFadeStopsAtTheNextStep) {
  rig.setup.quickFade = 0;
  Slot().playMode = play_mode::kGate;
  rig.engine.KeyDown(kKey);
  rig.ToNextFadeStep();
  EXPECT_EQ(V().volume, rig.engine.LevelToVolume(Slot().volume));  // jumps to its level
  rig.engine.KeyUp(kKey);
  // Even without quick fade a release does not stop the voice itself; that waits for the next fade
  // step.
  EXPECT_TRUE(V().playing);
  rig.ToNextFadeStep();
  EXPECT_FALSE(V().playing);
  EXPECT_EQ(Indicator(), kIdle);
}

TEST_F(PlayModes, TapShorterThanOneFadeStepStillStops) {
  Slot().playMode = play_mode::kGate;
  rig.engine.KeyDown(kKey);
  // No tick lies between press and release, so the fade-in has reached nothing yet. The release
  // must still leave a fade-out for a later step to finish, or the voice would loop on silently.
  rig.engine.KeyUp(kKey);
  RunOut();
  EXPECT_FALSE(V().playing);
  EXPECT_EQ(Indicator(), kIdle);
}

TEST_F(PlayModes, ToggleLatchesOnFirstPressAndFadesOnSecond) {
  rig.engine.KeyDown(kKey);  // the default mode is 994
  EXPECT_EQ(Slot().playMode, play_mode::kToggleLatched);
  EXPECT_EQ(Indicator(), kLatched);
  rig.engine.KeyUp(kKey);
  rig.ToNextFadeStep();
  EXPECT_TRUE(V().playing);
  EXPECT_EQ(Slot().playMode, play_mode::kToggleLatched);
  rig.engine.KeyUp(kKey);  // releases in 993 change nothing either
  rig.engine.KeyDown(kKey);
  // The second press puts the mode back at once, while the voice still fades; the indicator
  // therefore goes from latched to sounding, and to idle only when the voice has stopped.
  EXPECT_EQ(Slot().playMode, play_mode::kToggle);
  EXPECT_EQ(Indicator(), kSounding);
  RunOut();
  EXPECT_FALSE(V().playing);
  EXPECT_EQ(Indicator(), kIdle);
}

TEST_F(PlayModes, RepeatWhileHeldFinishesTheCurrentPassOnRelease) {
  Slot().playMode = play_mode::kRepeatWhileHeld;
  rig.engine.KeyDown(kKey);
  rig.EndPass(kKey);  // held: a looping voice goes round again
  rig.Ticks(3);
  EXPECT_TRUE(V().playing);
  rig.engine.KeyUp(kKey);
  EXPECT_TRUE(V().playing);
  // Release only takes the loop off: the voice plays to the end of its pass, with no fade-out, and
  // the tick after that clears the flag and the indicator.
  EXPECT_FALSE(V().looping);
  EXPECT_EQ(Indicator(), kSounding);
  rig.EndPass(kKey);
  rig.Ticks(1);
  EXPECT_FALSE(rig.engine.IsFlaggedSounding(kKey));
  EXPECT_EQ(Indicator(), kIdle);
}

TEST_F(PlayModes, LoopToggleSecondPressLetsThePassEnd) {
  Slot().playMode = play_mode::kLoopToggle;
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(Slot().playMode, play_mode::kLoopToggleLatched);
  EXPECT_EQ(Indicator(), kLatched);
  rig.engine.KeyUp(kKey);
  EXPECT_TRUE(V().looping);
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(Slot().playMode, play_mode::kLoopToggle);
  // Like the release in repeat-while-held, the second press ends the looping and not the sound.
  // The release in between must leave the loop on.
  EXPECT_FALSE(V().looping);
  EXPECT_EQ(Indicator(), kSounding);
  rig.EndPass(kKey);
  rig.Ticks(1);
  EXPECT_EQ(Indicator(), kIdle);
}

TEST_F(PlayModes, PressWhileSoundingRestartsFromTheBeginning) {
  // The voice is not stopped between modes, so from the second mode on even the first press meets
  // a sounding key. Mode 0 stands for a value that is none of the known modes.
  for (std::int16_t mode : {play_mode::kRepeatWhileHeld, play_mode::kGate, std::int16_t{0}}) {
    Slot().playMode = mode;
    rig.engine.KeyDown(kKey);
    V().position = 500;
    rig.engine.KeyDown(kKey);
    EXPECT_EQ(V().position, 0u) << mode;
    EXPECT_TRUE(V().looping) << mode;
  }
}

TEST_F(PlayModes, UnknownModeStartsOnPressAndIgnoresRelease) {
  Slot().playMode = 0;
  rig.engine.KeyDown(kKey);
  rig.engine.KeyUp(kKey);
  RunOut();
  EXPECT_TRUE(V().playing);
  // A fadeOutLevel of 0 means that no fade-out is pending, so the release was ignored and not
  // merely slow to act.
  EXPECT_EQ(Slot().fadeOutLevel, 0);
}

TEST_F(PlayModes, KeyWithoutVoiceIgnoresPressReleaseAndStop) {
  EngineRig empty(kNoSounds);
  empty.engine.KeyDown(kKey);
  empty.engine.KeyUp(kKey);
  empty.engine.StopKey(kKey);
  // Checked before the Mute below, so it covers the press, the release and the stop only.
  EXPECT_TRUE(empty.recorder.events.empty());
  EXPECT_FALSE(empty.engine.IsFlaggedSounding(kKey));
  empty.engine.Mute(kKey);  // the mute flag still works
  EXPECT_EQ(empty.setup.keys[kKey].muted, 1);
}

TEST_F(PlayModes, AltPressMutesAndAltReleaseUnmutes) {
  Slot().playMode = play_mode::kGate;
  rig.Press(kKey);
  rig.ToNextFadeStep();
  rig.ToNextFadeStep();  // fade-in at 60 remaining
  rig.held.alt = true;
  rig.recorder.events.clear();
  rig.Press(kKey);
  EXPECT_EQ(Slot().muted, 1);
  // Muting turns the fade-in round where it stands: 100 - 60 remaining = 40 to fade out from.
  // Unmuting before another step turns it back, 100 - 40 = 60 remaining, so the level does not
  // jump.
  EXPECT_EQ(Slot().fadeOutLevel, 40);
  EXPECT_EQ(Indicator(), kMuted);
  rig.Release(kKey);
  EXPECT_EQ(Slot().muted, 0);
  EXPECT_EQ(Slot().fadeInRemaining, 60);
  EXPECT_EQ(rig.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kMute, event_type::kUnmute}));
  EXPECT_EQ(rig.panel.muteRefreshes, (std::vector<int>{kKey, kKey}));
}

TEST_F(PlayModes, CtrlAltOnIdleToggleKeyLeavesOnlyTheMuteFlag) {
  rig.held.alt = rig.held.ctrl = true;
  rig.Press(kKey);
  rig.Release(kKey);
  // Ctrl held at the release keeps the unmute from happening, so the mute outlasts the key press.
  // With Alt alone the release would lift it.
  EXPECT_EQ(Slot().muted, 1);
  EXPECT_FALSE(V().playing);
  EXPECT_EQ(Indicator(), kIdle);
  EXPECT_EQ(rig.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kMute}));
  // The next start is silent: no fade-in while muted.
  rig.held.alt = rig.held.ctrl = false;
  rig.Press(kKey);
  EXPECT_EQ(Indicator(), kMuted);
  for (int i = 0; i < 6; ++i) rig.ToNextFadeStep();
  EXPECT_TRUE(V().playing);
  EXPECT_EQ(V().volume, mixer::kVolumeMin);
}

TEST_F(PlayModes, CtrlAltReleaseStillAppliesTheModesRelease) {
  struct Case {
    std::int16_t mode;
    bool playingAfterRelease;
    std::int16_t mutedAfterRelease;
  };
  // A gate release stops a muted voice at once, without waiting for a fade step, and clears its
  // mute. The other two modes keep playing, muted: one finishes its pass, the other is latched and
  // ignores releases.
  for (const Case& c : {Case{play_mode::kGate, false, 0}, Case{play_mode::kRepeatWhileHeld, true, 1},
                        Case{play_mode::kLoopToggle, true, 1}}) {
    rig.held.alt = rig.held.ctrl = false;
    // Clears the sound and the mute left by the case before; playMode is then set anew, since a
    // press can have changed it to its latched form.
    rig.engine.KillAllSounds();
    Slot().playMode = c.mode;
    rig.Press(kKey);
    rig.held.alt = rig.held.ctrl = true;
    rig.Press(kKey);
    rig.recorder.events.clear();
    rig.Release(kKey);
    EXPECT_TRUE(rig.recorder.events.empty()) << c.mode;
    EXPECT_EQ(V().playing, c.playingAfterRelease) << c.mode;
    EXPECT_EQ(Slot().muted, c.mutedAfterRelease) << c.mode;
  }
}

TEST_F(PlayModes, RepeatWhileHeldMutedPassClearsMuteWhenItEnds) {
  Slot().playMode = play_mode::kRepeatWhileHeld;
  rig.Press(kKey);
  rig.held.alt = rig.held.ctrl = true;
  rig.Press(kKey);
  rig.Release(kKey);
  EXPECT_EQ(Slot().muted, 1);
  // The mute belongs to the running pass here: when a tick finds the voice ended, it clears the
  // flag too, so the next press is heard.
  rig.EndPass(kKey);
  rig.Ticks(1);
  EXPECT_EQ(Slot().muted, 0);
  EXPECT_EQ(Indicator(), kIdle);
}

TEST_F(PlayModes, CtrlReleaseIsNotRecordedButActs) {
  Slot().playMode = play_mode::kGate;
  rig.Press(kKey);
  rig.recorder.events.clear();
  rig.held.ctrl = true;
  rig.Release(kKey);
  EXPECT_TRUE(rig.recorder.events.empty());
  // The fade-in had not moved, so the level reached is 0, yet the fade-out starts from 20. That is
  // one step's worth, which keeps it apart from 0, the value for no fade-out.
  EXPECT_EQ(Slot().fadeOutLevel, 20);
}

TEST_F(PlayModes, MutedLatchedKeyShowsMuted) {
  rig.engine.KeyDown(kKey);
  rig.engine.Mute(kKey);
  EXPECT_EQ(Indicator(), kMuted);
  // Pressing it again clears the mute and stops it at once.
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(Slot().muted, 0);
  EXPECT_FALSE(V().playing);
  EXPECT_EQ(Slot().playMode, play_mode::kToggle);
}

TEST_F(PlayModes, KillAllWhileLatchedStopsUnlatchesAndRecords) {
  rig.engine.KeyDown(kKey);
  rig.engine.KeyDown(3);
  rig.engine.Mute(3);
  rig.recorder.events.clear();
  rig.engine.KillAllSounds();
  EXPECT_FALSE(V().playing);
  EXPECT_FALSE(rig.Voice(3).playing);
  EXPECT_EQ(Slot().playMode, play_mode::kToggle);
  EXPECT_EQ(rig.setup.keys[3].muted, 0);
  EXPECT_EQ(Indicator(), kIdle);
  EXPECT_FALSE(rig.engine.AnyFlaggedSounding());
  ASSERT_EQ(rig.recorder.events.size(), 4u);
  // Keys come in index order, 3 before 26, although 26 was pressed first. An unmute is recorded
  // ahead of the stop even for kKey, which was not muted.
  const std::pair<int, std::uint8_t> expected[] = {
      {3, event_type::kUnmute}, {3, event_type::kStopKey}, {kKey, event_type::kUnmute}, {kKey, event_type::kStopKey}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rig.recorder.events[i].key, expected[i].first) << i;
    EXPECT_EQ(rig.recorder.events[i].type, expected[i].second) << i;
  }
}

TEST_F(PlayModes, FadeStepsHappenOnOneTickInEleven) {
  Slot().playMode = play_mode::kGate;
  rig.engine.KeyDown(kKey);
  std::vector<int> stepTicks;
  std::size_t changes = V().volumes.size();
  for (int tick = 1; tick <= 60; ++tick) {
    rig.engine.Tick();
    // Looks for added entries, not changed values, so a step that sets the same volume again still
    // counts, and one that sets it twice counts once.
    if (V().volumes.size() != changes) stepTicks.push_back(tick);
    changes = V().volumes.size();
  }
  // The first step comes on tick 10 and the others 11 apart. The fade-in ends with the fifth, on
  // tick 54.
  EXPECT_EQ(stepTicks, (std::vector<int>{10, 21, 32, 43, 54}));
  const auto L = [&](int level) { return rig.engine.LevelToVolume(level); };
  // Level = volume - 80 (0 at least), -60, -40, -20, then volume, set twice on the last step.
  EXPECT_EQ(V().volumes, (std::vector<std::int32_t>{-10000, L(0), L(10), L(30), L(50), L(70), L(70)}));
}

TEST_F(PlayModes, TwoKeysShareTheFadeClock) {
  rig.engine.KeyDown(kKey);
  rig.Ticks(4);
  rig.engine.KeyDown(3);
  rig.ToNextFadeStep();
  // The second key was pressed 4 ticks later but takes its first step on the same tick: the clock
  // runs for the engine, not per key, so the wait before a first step varies.
  EXPECT_EQ(Slot().fadeInRemaining, 80);
  EXPECT_EQ(rig.setup.keys[3].fadeInRemaining, 80);
}

TEST_F(PlayModes, MuteDuringFadeInStartsFadeOutFromTheReachedLevel) {
  Slot().volume = 30;
  rig.engine.KeyDown(kKey);
  for (int i = 0; i < 3; ++i) rig.ToNextFadeStep();
  EXPECT_EQ(Slot().fadeInRemaining, 40);
  rig.engine.Mute(kKey);
  // The level counts on the scale of 100, whatever the key's volume: 100 - 40 = 60, though this
  // key's volume is only 30. It then needs three steps (40, 20, 0); the loop below runs one more.
  EXPECT_EQ(Slot().fadeOutLevel, 60);
  EXPECT_EQ(Slot().fadeInRemaining, 0);
  // A muted key fades to silence and keeps playing.
  for (int i = 0; i < 4; ++i) rig.ToNextFadeStep();
  EXPECT_TRUE(V().playing);
  EXPECT_EQ(V().volume, mixer::kVolumeMin);
  EXPECT_EQ(Slot().fadeOutLevel, 0);
}

TEST_F(PlayModes, MuteWithoutQuickFadeDropsToSilenceWithoutStopping) {
  rig.setup.quickFade = 0;
  rig.engine.KeyDown(kKey);
  rig.ToNextFadeStep();
  rig.engine.Mute(kKey);
  rig.ToNextFadeStep();
  EXPECT_TRUE(V().playing);
  EXPECT_EQ(V().volume, mixer::kVolumeMin);
}

TEST_F(PlayModes, FadeStepsRecordLevels) {
  rig.engine.KeyDown(kKey);
  rig.recorder.events.clear();
  rig.ToNextFadeStep();
  ASSERT_EQ(rig.recorder.events.size(), 1u);
  EXPECT_EQ(rig.recorder.events[0].type, event_type::kLevel);
  EXPECT_EQ(rig.recorder.events[0].value, 0);  // volume 70 - 80, not below 0
}

TEST_F(PlayModes, LostBufferIsRestoredOncePerStart) {
  Slot().playMode = play_mode::kGate;
  V().playResult = mixer::kBufferLost;
  rig.engine.KeyDown(kKey);
  EXPECT_EQ(V().restores, 1);
  EXPECT_EQ(V().plays, 2);
  EXPECT_TRUE(V().playing);
  // The first play fails, the buffer is restored and played once more. This second play does not
  // loop, unlike an ordinary start.
  EXPECT_FALSE(V().looping);
}

TEST_F(PlayModes, ReassigningASoundingKeySilencesAndUnlatchesIt) {
  EngineRig two({"a.wav", "b.wav"});
  KeySlot& slot = two.setup.keys[kKey];
  // AssignSample takes no key: it acts on the selected one.
  two.setup.selectedKey = kKey;
  two.engine.KeyDown(kKey);
  ASSERT_EQ(slot.playMode, play_mode::kToggleLatched);
  // Taken before the reassignment, because Voice(kKey) afterwards gives the new voice's state.
  FakeVoiceState& old = two.Voice(kKey);
  two.engine.AssignSample(1);
  EXPECT_FALSE(old.alive);
  EXPECT_EQ(slot.sampleIndex, 1);
  EXPECT_EQ(slot.playMode, play_mode::kToggle);
  EXPECT_FALSE(two.engine.IsFlaggedSounding(kKey));
  EXPECT_EQ(two.panel.Indicator(kKey), kIdle);
  // The panel shows numbers from 1, so sample index 1 appears as 2.
  EXPECT_EQ(two.panel.numbers[kKey], 2);
  EXPECT_EQ(slot.voiceReady, 1);
  EXPECT_FALSE(two.Voice(kKey).playing);
  EXPECT_EQ(two.Voice(kKey).data, two.device.all[1]->data);  // shares sample 1's data

  // An index past the list only changes the number; the old voice stays.
  SoundBuffer* voice = two.engine.Voice(kKey);
  two.engine.AssignSample(7);
  EXPECT_EQ(slot.sampleIndex, 7);
  EXPECT_EQ(two.engine.Voice(kKey), voice);
  EXPECT_EQ(two.panel.numbers[kKey], 8);
  // A negative index changes nothing, unlike one past the end, which is stored.
  two.engine.AssignSample(-1);
  EXPECT_EQ(slot.sampleIndex, 7);
}


// Ticks 1..n, noting those on which the voice's volume was set.
std::vector<int> StepTicks(EngineRig& rig, FakeVoiceState& v, int n) {
  std::vector<int> ticks;
  for (int tick = 1; tick <= n; ++tick) {
    const std::size_t before = v.volumes.size();
    rig.engine.Tick();
    if (v.volumes.size() != before) ticks.push_back(tick);
  }
  return ticks;
}

TEST(GateKey, ReleaseItsPressWasNeverSeenLeavesTheNextPressWhole) {
  // Four ways to leave a release or half a fade-out behind on a key that is not sounding. Any
  // fade-out level that survived would cut into the next press's fade-in.
  enum class Before { CtrlRelease, BareRelease, KilledWhileFadingOut, ReleasedTwice };
  const struct {
    const char* name;
    Before before;
  } cases[] = {{"release under Ctrl (a shortcut took the press)", Before::CtrlRelease},
               {"release whose press went to another window", Before::BareRelease},
               {"killed half way through its fade-out", Before::KilledWhileFadingOut},
               {"released again after it had stopped", Before::ReleasedTwice}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRig rig;
    rig.setup.masterVolume = 100;
    KeySlot& slot = rig.setup.keys[kKey];
    slot.volume = 100;
    slot.playMode = play_mode::kGate;
    FakeVoiceState& v = rig.Voice(kKey);
    switch (c.before) {
      case Before::CtrlRelease:
        rig.held.ctrl = true;
        rig.Release(kKey);
        rig.held.ctrl = false;
        break;
      case Before::BareRelease:
        rig.Release(kKey);
        break;
      case Before::KilledWhileFadingOut:
        rig.Press(kKey);
        for (int i = 0; i < 5; ++i) rig.ToNextFadeStep();
        rig.Release(kKey);
        rig.ToNextFadeStep();
        rig.ToNextFadeStep();
        // Two steps down from 100, so the kill comes with a fade-out still pending.
        ASSERT_EQ(slot.fadeOutLevel, 60);
        rig.engine.KillAllSounds();
        break;
      case Before::ReleasedTwice:
        rig.Press(kKey);
        rig.Release(kKey);
        for (int i = 0; i < 6; ++i) rig.ToNextFadeStep();
        ASSERT_FALSE(v.playing);
        rig.Release(kKey);
        break;
    }
    rig.Ticks(3);
    EXPECT_FALSE(v.playing);
    EXPECT_EQ(rig.panel.Indicator(kKey), kIdle);
    // Held for a whole fade-in: it rises in five steps and keeps sounding.
    rig.Press(kKey);
    v.volumes.clear();
    for (int i = 0; i < 5; ++i) rig.ToNextFadeStep();
    // Thirty ticks span at least two more fade steps; the list below shows that they set no volume
    // and that the voice was not stopped.
    rig.Ticks(30);
    const auto L = [&](int level) { return rig.engine.LevelToVolume(level); };
    EXPECT_EQ(v.volumes, (std::vector<std::int32_t>{L(20), L(40), L(60), L(80), L(100), L(100)}));
    EXPECT_TRUE(v.playing);
    EXPECT_EQ(rig.panel.Indicator(kKey), kSounding);
    // Its release still fades it out and stops it.
    rig.Release(kKey);
    for (int i = 0; i < 6; ++i) rig.ToNextFadeStep();
    EXPECT_FALSE(v.playing);
    EXPECT_EQ(rig.panel.Indicator(kKey), kIdle);
  }
}

TEST(GateKey, MuteAndUnmuteBeforeTheFirstFadeStepRestartTheFadeIn) {
  const struct {
    const char* name;
    bool altTap;
  } cases[] = {{"Alt tap of the held key", true}, {"replayed mute and unmute", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRig rig;
    rig.setup.masterVolume = 100;
    KeySlot& slot = rig.setup.keys[kKey];
    slot.volume = 100;
    slot.playMode = play_mode::kGate;
    FakeVoiceState& v = rig.Voice(kKey);
    // StepTicks expects exact tick numbers, and these hold only if the clock starts from 0.
    ASSERT_EQ(rig.engine.FadeClock(), 0);
    rig.Press(kKey);
    if (c.altTap) {
      rig.held.alt = true;
      rig.Press(kKey);
      rig.Release(kKey);
      rig.held.alt = false;
    } else {
      rig.engine.Mute(kKey);
      rig.engine.Unmute(kKey);
    }
    EXPECT_EQ(slot.muted, 0);
    v.volumes.clear();
    // The same ticks as for an undisturbed start: the mute and unmute cost no step and leave no
    // fade-out behind.
    EXPECT_EQ(StepTicks(rig, v, 60), (std::vector<int>{10, 21, 32, 43, 54}));
    const auto L = [&](int level) { return rig.engine.LevelToVolume(level); };
    EXPECT_EQ(v.volumes, (std::vector<std::int32_t>{L(20), L(40), L(60), L(80), L(100), L(100)}));
    EXPECT_TRUE(v.playing);
  }
}

TEST(GateKey, MuteBeforeTheFirstFadeStepStaysSilentAndPlaying) {
  // The other side of the same start: a mute that is not lifted keeps the
  // voice running silently; a release stops it at the next step.
  EngineRig rig;
  KeySlot& slot = rig.setup.keys[kKey];
  slot.playMode = play_mode::kGate;
  FakeVoiceState& v = rig.Voice(kKey);
  rig.engine.KeyDown(kKey);
  rig.engine.Mute(kKey);
  for (int i = 0; i < 6; ++i) rig.ToNextFadeStep();
  EXPECT_TRUE(v.playing);
  EXPECT_EQ(v.volume, mixer::kVolumeMin);
  rig.engine.Unmute(kKey);
  rig.engine.KeyUp(kKey);
  // This press comes while the release before it is still pending, and is itself released before a
  // step. The one step that follows must be enough to stop the voice.
  rig.engine.KeyDown(kKey);
  rig.engine.KeyUp(kKey);
  rig.ToNextFadeStep();
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(rig.panel.Indicator(kKey), kIdle);
}

}  // namespace
}  // namespace tessarine::test
