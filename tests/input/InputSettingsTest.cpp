// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/PlatformFakes.h"
#include "input/InputSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace tessarine {
namespace {

using MapSettings = fakes::MapSettingsStore;

// Follows the input settings along their two ways into a run. Stored text becomes an InputSettings
// through LoadInputSettings, and SaveInputSettings writes one back so that it loads the same.
// Command line arguments are gathered one at a time into an InputOptions by ParseInputOption, and
// SettingsForRun lays those over the stored settings. A bad stored value falls back to its default
// without a word, but a bad argument is refused with a message.
TEST(InputSettings, NothingStoredMeansEverythingOff) {
  MapSettings store;
  const InputSettings s = LoadInputSettings(store);
  EXPECT_FALSE(s.backgroundKeys);
  EXPECT_EQ(s.chord, kDefaultChord);
  EXPECT_FALSE(s.osc);
  EXPECT_EQ(s.oscAddress, "127.0.0.1");
  // Compared with a fresh InputSettings and not with a number, so the default port can change
  // without touching the test.
  EXPECT_EQ(s.oscPort, InputSettings{}.oscPort);
}

TEST(InputSettings, SavedSettingsComeBack) {
  MapSettings store;
  InputSettings s;
  s.backgroundKeys = true;
  // The fields stand in the order ctrl, alt, shift, super, so this chord is shift+super.
  s.chord = {false, false, true, true};
  s.osc = true;
  s.oscAddress = "0.0.0.0";
  s.oscPort = 9001;
  SaveInputSettings(store, s);
  const InputSettings back = LoadInputSettings(store);
  EXPECT_TRUE(back.backgroundKeys);
  EXPECT_EQ(back.chord, s.chord);
  EXPECT_TRUE(back.osc);
  EXPECT_EQ(back.oscAddress, "0.0.0.0");
  EXPECT_EQ(back.oscPort, 9001);
}

TEST(InputSettings, UnreadableValuesYieldTheirDefaults) {
  MapSettings store;
  store.Set(input_pref::kBackgroundKeys, "ON");  // only "on" turns it on
  // One part that is no modifier spoils the whole chord: the default comes back, not ctrl alone.
  store.Set(input_pref::kChord, "ctrl+q");
  store.Set(input_pref::kOsc, "yes");
  store.Set(input_pref::kOscPort, "70000");
  const InputSettings s = LoadInputSettings(store);
  EXPECT_FALSE(s.backgroundKeys);
  EXPECT_EQ(s.chord, kDefaultChord);
  EXPECT_FALSE(s.osc);
  EXPECT_EQ(s.oscPort, InputSettings{}.oscPort);
}

TEST(InputSettings, TheCommandLineSetsThisRunOverTheStoredSettings) {
  InputSettings stored;
  stored.backgroundKeys = true;
  stored.chord = {true, false, false, false};
  InputOptions options;
  std::string error;
  ASSERT_EQ(ParseInputOption("--background-keys=off", &options, &error), InputOptionResult::Taken);
  InputSettings run = SettingsForRun(stored, options);
  EXPECT_FALSE(run.backgroundKeys);
  EXPECT_EQ(run.chord, stored.chord) << "off keeps the chord for the next time";

  // The same options object goes through each parse, so this later value replaces the "off" given
  // before and turns the keys on again.
  ASSERT_EQ(ParseInputOption("--background-keys=shift+super", &options, &error), InputOptionResult::Taken);
  ASSERT_EQ(ParseInputOption("--osc-port=9100", &options, &error), InputOptionResult::Taken);
  run = SettingsForRun(InputSettings{}, options);
  EXPECT_TRUE(run.backgroundKeys);
  EXPECT_EQ(run.chord, (ModifierChord{false, false, true, true}));
  // No option names OSC itself: giving a port is enough to switch it on for the run.
  EXPECT_TRUE(run.osc);
  EXPECT_EQ(run.oscPort, 9100);
  EXPECT_EQ(run.oscAddress, "127.0.0.1");

  ASSERT_EQ(ParseInputOption("--osc-address=::1", &options, &error), InputOptionResult::Taken);
  EXPECT_EQ(SettingsForRun(InputSettings{}, options).oscAddress, "::1");
  EXPECT_EQ(SettingsForRun(stored, InputOptions{}).chord, stored.chord) << "no option changes nothing";
}

TEST(InputSettings, BadOptionsAreRefusedWithTheirReason) {
  struct Case {
    const char* arg;
    const char* said;
  };
  const Case cases[] = {
      {"--background-keys=", "no modifier"},          {"--background-keys=q", "'q' is no modifier"},
      {"--background-keys=ctrl+ctrl", "twice"},       {"--osc-port=0", "1 to 65535"},
      {"--osc-port=65536", "1 to 65535"},             {"--osc-port=80x", "1 to 65535"},
      {"--osc-address=", "address"},                  {"--instance=0", "copy's number"},
      {"--instance=two", "copy's number"},
  };
  // Each case gets fresh options and a fresh error, so a message left by one case cannot satisfy
  // the next.
  for (const Case& c : cases) {
    InputOptions options;
    std::string error;
    EXPECT_EQ(ParseInputOption(c.arg, &options, &error), InputOptionResult::Invalid) << c.arg;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.arg << ": " << error;
  }
  InputOptions options;
  std::string error;
  // NotInput marks an option this parser does not know, as distinct from Invalid, which marks one
  // it knows but with a value it refuses.
  EXPECT_EQ(ParseInputOption("--midi-api=jack", &options, &error), InputOptionResult::NotInput);
  EXPECT_EQ(ParseInputOption("--instance=3", &options, &error), InputOptionResult::Taken);
  EXPECT_EQ(options.instance, 3);
}

}  // namespace
}  // namespace tessarine
