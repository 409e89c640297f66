// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SoundOutputCommand.h"

#include <gtest/gtest.h>

#include "fakes/PlatformFakes.h"
#include "setup/Preferences.h"

namespace tessarine {
namespace {

// The flag after the device names decides whether a block size is kept: jack has false, so its 128
// becomes 0, while pulse has true and keeps 128. The alsa entry lists no devices, so a stored name
// such as hw:0 is dropped.
const std::vector<SoundApiEntry> kApis = {
    {"jack", "JACK", {"system"}, false, {}},
    {"pulse", "PulseAudio", {"Default Device", "Null Output"}, true, {}},
    {"alsa", "ALSA", {}, true, {}},
};

// The parts are tidied one by one: an unknown API takes its device with it, but the block size of
// 512 stays.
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
  // With no APIs on offer nothing can match, so only the block size is left.
  EXPECT_EQ(TidySoundOutputChoice({"pulse", "Null Output", 64}, {}), (SoundOutputChoice{"", "", 64}));
}

TEST(SoundOutputCommand, StoresOnlyAnAcceptedChoiceAndPutsItIntoEffect) {
  fakes::MapSettingsStore store;
  Preferences prefs(store);
  prefs.StoreSoundOutput({"alsa", "", 512});
  const int writesBefore = store.writes;
  fakes::FakeSoundOutput dialog;
  fakes::RecordingNotes notes;
  dialog.apis = kApis;
  dialog.status = {"PulseAudio", 44100, 256, 1024, -1, true, ""};

  dialog.accept = false;
  dialog.answer = {"jack", "system", 0};
  EXPECT_FALSE(RunSoundOutputCommand(dialog, dialog, prefs, notes));
  EXPECT_EQ(store.writes, writesBefore);
  EXPECT_EQ(dialog.shownChoice, (SoundOutputChoice{"alsa", "", 512}));
  EXPECT_TRUE(dialog.shownStatus.failed);
  EXPECT_TRUE(dialog.used.empty()) << "a cancelled choice was put into effect";

  dialog.accept = true;
  dialog.answer = {"jack", "system", 256};
  EXPECT_TRUE(RunSoundOutputCommand(dialog, dialog, prefs, notes));
  EXPECT_EQ(prefs.LoadSoundOutput(), (SoundOutputChoice{"jack", "system", 0}));
  // What is put into effect is what is stored.
  EXPECT_EQ(dialog.used, (std::vector<SoundOutputChoice>{{"jack", "system", 0}}));
  EXPECT_TRUE(notes.notes.empty());
}

// A choice that does not open is told in a note with the reason; it is kept
// for the next start all the same (which falls back by itself).
TEST(SoundOutputCommand, AChoiceThatDoesNotOpenIsToldAndKept) {
  fakes::MapSettingsStore store;
  Preferences prefs(store);
  fakes::FakeSoundOutput dialog;
  fakes::RecordingNotes notes;
  dialog.apis = kApis;
  dialog.answer = {"jack", "", 0};
  dialog.useResult = false;
  dialog.useWhy = "the JACK server is not running";
  EXPECT_TRUE(RunSoundOutputCommand(dialog, dialog, prefs, notes));
  ASSERT_EQ(notes.notes.size(), 1u);
  EXPECT_EQ(notes.notes[0], SoundOutputNotOpenedNote("the JACK server is not running"));
  EXPECT_NE(notes.notes[0].find("the JACK server is not running"), std::string::npos);
  EXPECT_NE(notes.notes[0].find("output that played before"), std::string::npos);
  EXPECT_EQ(prefs.LoadSoundOutput(), (SoundOutputChoice{"jack", "", 0}));
}

}  // namespace
}  // namespace tessarine
