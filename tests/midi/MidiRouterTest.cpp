// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fakes/MidiFakes.h"
#include "midi/MidiRouter.h"

namespace tessarine {
namespace {

class LogTarget : public MidiTarget {
 public:
  void MidiKeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
  void MidiKeyUp(int key) override { log.push_back("up " + std::to_string(key)); }
  void MidiKeyLetGo(int key) override { log.push_back("let go " + std::to_string(key)); }
  void MidiBend(int value) override { log.push_back("bend " + std::to_string(value)); }
  void MidiBendEnd() override { log.push_back("bend end"); }
  void MidiMasterVolume(int value) override { log.push_back("master " + std::to_string(value)); }
  void MidiKillAll() override { log.push_back("kill"); }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(MidiRouter, AMessageSplitAcrossArrivalsIsOneKeyPress) {
  LogTarget target;
  MidiRouter router(target, 223);
  fakes::ScriptedMidiInput input;
  input.Queue({0x90, 37}, 0);
  router.DrainFrom(input);
  EXPECT_TRUE(target.log.empty());
  // Note 37 minus the default base note 36 is key 1, and note 38 is key 2.
  input.Queue({100, 38, 0}, 0, 1234);  // the rest, then running status with velocity 0
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"down 1", "up 2"}));
  EXPECT_EQ(router.LastArrivalUs(), 1234);
}

TEST(MidiRouter, RunningStatusStaysWithItsSource) {
  LogTarget target;
  MidiRouter router(target, 223);
  fakes::ScriptedMidiInput input;
  input.Queue({0x90, 36, 100}, 1);
  // Were the status shared between sources, these bytes would borrow 0x90 from source 1 and log
  // \"down 4\".
  input.Queue({40, 100}, 2);  // data with no status of its own
  input.Queue({0x80, 41, 0}, 2);
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"down 0", "up 5"}));
}

TEST(MidiRouter, ControllersReachTheirPaths) {
  LogTarget target;
  MidiRouter router(target, 200);
  fakes::ScriptedMidiInput input;
  // A long SysEx between them is passed over whole, across chunks.
  input.Queue({0xE0, 0x00, 0x60, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7, 0xE0, 0x00, 0x40, 0xB0, 7, 127, 123, 0}, 0);
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"bend 100", "bend end", "master 100", "kill"}));
}

TEST(MidiRouter, LearnTakesTheNextNoteOnAsKeyZero) {
  LogTarget target;
  MidiRouter router(target, 223);
  router.SetSettings({36, 2, ""});
  fakes::ScriptedMidiInput input;
  int learned = -1;
  // The callback runs inside DrainFrom, and -1 is no valid note, so it shows whether the callback
  // ran.
  router.StartLearn([&](int note) { learned = note; });
  input.Queue({0x90, 50, 0}, 0);   // a note-off is not learned, and is off the filter's channel anyway
  input.Queue({0x90, 52, 9}, 0);   // channel 1: filtered out, not learned
  input.Queue({0x91, 60, 9}, 0);   // channel 2: learned, not played
  input.Queue({0x91, 60, 9, 62, 9}, 0);
  router.DrainFrom(input);
  EXPECT_EQ(learned, 60);
  EXPECT_FALSE(router.Learning());
  EXPECT_EQ(router.Settings().baseNote, 60);
  // The second 60 plays as key 0, so the learned base note already applies to messages later in
  // the same drain.
  EXPECT_EQ(target.log, (Log{"down 0", "down 2"}));
}

// Notes 36 + k play key k.
TEST(MidiRouter, ASourceThatGoesLetsGoOfTheKeysItHoldsAndNoOthers) {
  LogTarget target;
  MidiRouter router(target, 223);
  fakes::ScriptedMidiInput input;
  input.Queue({0x90, 36, 100, 37, 100, 38, 100}, 0);
  input.Queue({0x80, 37, 0}, 0);    // released: not let go again
  input.Queue({0x91, 38, 100}, 0);  // the same key from another channel: held once
  input.Queue({0x90, 40, 100}, 1);  // held by another source
  input.Queue({0x90, 36, 100}, 1);  // a key both hold
  router.DrainFrom(input);
  EXPECT_EQ(router.HeldBy(0).count(), 2u);
  target.log.clear();
  input.Queue({0x80, 36, 0}, 0);  // its last note-off still comes first
  input.Gone(0);
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"up 0", "let go 2"}));
  EXPECT_TRUE(router.HeldBy(0).none());
  EXPECT_EQ(router.HeldBy(1).count(), 2u);
  // Gone again, or a source that held nothing: nothing to let go.
  target.log.clear();
  input.Gone(0);
  input.Gone(5);
  router.DrainFrom(input);
  EXPECT_TRUE(target.log.empty());
  input.Gone(1);
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"let go 0", "let go 4"}));
}

// A message the source broke off must not join the bytes of the next source
// with its number (JACK's port is always source 0).
TEST(MidiRouter, AGoneSourcesUnfinishedMessageEndsWithIt) {
  LogTarget target;
  MidiRouter router(target, 223);
  fakes::ScriptedMidiInput input;
  input.Queue({0x90, 36}, 0);
  input.Gone(0);
  input.Queue({100, 0x90, 37, 100}, 0);  // a stray data byte, then a note of its own
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"down 1"}));
  EXPECT_EQ(router.HeldBy(0).count(), 1u);
}

TEST(MidiRouter, AfterKillAllNothingIsHeldToLetGo) {
  LogTarget target;
  MidiRouter router(target, 223);
  fakes::ScriptedMidiInput input;
  input.Queue({0x90, 36, 100}, 0);
  input.Queue({0x90, 37, 100, 0xB0, 123, 0}, 1);
  router.DrainFrom(input);
  input.Gone(0);
  input.Gone(1);
  router.DrainFrom(input);
  EXPECT_EQ(target.log, (Log{"down 0", "down 1", "kill"}));
}

TEST(MidiRouter, SettingsAreClampedWhenSet) {
  LogTarget target;
  MidiRouter router(target, 223);
  router.SetSettings({300, 40, "x"});
  EXPECT_EQ(router.Settings(), (MidiSettings{127, 0, "x"}));
}

}  // namespace
}  // namespace tessarine
