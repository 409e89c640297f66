// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SoundOutputCommand.h"

#include <gtest/gtest.h>

#include "fakes/PlatformFakes.h"
#include "setup/Preferences.h"

namespace tessarine {
namespace {

const std::vector<SoundApiEntry> kApis = {
    {"jack", "JACK", {"system"}, false, {}},
    {"pulse", "PulseAudio", {"Default Device", "Null Output"}, true, {}},
    {"alsa", "ALSA", {}, true, {}},
};

TEST(SoundOutputCommand, TidiesAChoiceToWhatTheApiOffers) {
  struct Case {
    SoundOutputChoice chosen;
    SoundOutputChoice stored;
  };
  const Case cases[] = {
      {{"pulse", "Null Output", 128}, {"pulse", "Null Output", 128}},
      {{"pulse", "Gone Card", 128}, {"pulse", "", 128}},      // a device that is no longer listed
      {{"jack", "system", 128}, {"jack", "system", 0}},        // the server sets the block size
      {{"jack", "", 0}, {"jack", "", 0}},
      {{"oss", "dsp", 512}, {"", "", 512}},                    // an API this build does not offer
      {{"", "Null Output", 64}, {"", "", 64}},                 // the program's own choice, its default device
      {{"alsa", "hw:0", 8192}, {"alsa", "", 8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.api + "/" + c.chosen.device);
    EXPECT_EQ(TidySoundOutputChoice(c.chosen, kApis), c.stored);
  }
  EXPECT_EQ(TidySoundOutputChoice({"pulse", "Null Output", 64}, {}), (SoundOutputChoice{"", "", 64}));
}

TEST(SoundOutputCommand, StoresOnlyAnAcceptedChoice) {
  fakes::MapSettingsStore store;
  Preferences prefs(store);
  prefs.StoreSoundOutput({"alsa", "", 512});
  const int writesBefore = store.writes;
  fakes::FakeSoundOutput dialog;
  dialog.apis = kApis;
  dialog.status = {"PulseAudio", 44100, 256, 1024, -1, true, ""};

  dialog.accept = false;
  dialog.answer = {"jack", "system", 0};
  EXPECT_FALSE(RunSoundOutputCommand(dialog, dialog, prefs));
  EXPECT_EQ(store.writes, writesBefore);
  EXPECT_EQ(dialog.shownChoice, (SoundOutputChoice{"alsa", "", 512}));
  EXPECT_TRUE(dialog.shownStatus.failed);

  dialog.accept = true;
  dialog.answer = {"jack", "system", 256};
  EXPECT_TRUE(RunSoundOutputCommand(dialog, dialog, prefs));
  EXPECT_EQ(prefs.LoadSoundOutput(), (SoundOutputChoice{"jack", "system", 0}));
}

}  // namespace
}  // namespace tessarine
