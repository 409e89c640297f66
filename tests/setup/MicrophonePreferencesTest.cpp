// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakes/PlatformFakes.h"
#include "setup/Preferences.h"

namespace tessarine {
namespace {

using MapStore = fakes::MapSettingsStore;

// A default-constructed MicrophoneChoice stands for nothing stored. Both halves compare whole
// structs, so a field lost on the way out or back fails the test.
TEST(MicrophonePreferences, NothingStoredIsOffAndAStoredChoiceComesBackWhole) {
  MapStore store;
  EXPECT_EQ(Preferences(store).LoadMicrophone(), MicrophoneChoice{});
  MicrophoneChoice c;
  c.on = true;
  c.source = "alsa_input.usb-Desk_Mic-00.analog-stereo";
  c.passVolume = 35;
  c.passMuted = true;
  // Zero is a real volume here and must not be taken for a missing value, which would read back as
  // 100.
  c.soundsVolume = 0;
  c.hearHere = false;
  Preferences(store).StoreMicrophone(c);
  EXPECT_EQ(Preferences(store).LoadMicrophone(), c);
  EXPECT_EQ(store.Get("microphone"), "on");
}

TEST(MicrophonePreferences, UnreadableValuesYieldTheirDefaults) {
  MapStore store;
  store.Set("microphone", "ON");
  store.Set("microphonePassVolume", "101");
  // A parser that stops at the first non-digit would give 7; the whole text must be a number, so
  // the default 100 comes back.
  store.Set("microphoneVolume", "7x");
  store.Set("microphoneHearHere", "no");
  store.Set("microphonePassMuted", "yes");
  const MicrophoneChoice c = Preferences(store).LoadMicrophone();
  EXPECT_FALSE(c.on) << "only the exact text on turns it on";
  EXPECT_EQ(c.passVolume, 100);
  EXPECT_EQ(c.soundsVolume, 100);
  EXPECT_TRUE(c.hearHere) << "only off turns the speakers off";
  EXPECT_FALSE(c.passMuted);
}

}  // namespace
}  // namespace tessarine
