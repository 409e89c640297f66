// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "fakes/PlatformFakes.h"
#include "midi/AdapterSupport.h"
#include "midi/MidiOptions.h"
#include "midi/MidiPreferences.h"

namespace tessarine {
namespace {

// Checks how the MIDI input is chosen, from command-line text and stored settings down to the
// sources that get connected. The first suite feeds a table of arguments to ParseMidiOption, each
// run with a fresh MidiOptions; the next tests fill options and settings by hand and ask
// ChooseMidiApi and ChooseMidiSource which side wins. Stored settings pass through a map-backed
// fake store, so a test can also plant malformed text. ChosenSources and UnmatchedChoiceLine are
// then held to the same reading of a choice: empty, "none", a number counted from 0, or part of a
// name.
struct OptionCase {
  std::string arg;
  OptionResult result;
  std::string api;
  std::string input;  // "-" = not given
  bool list;
};

class MidiOptionCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(MidiOptionCases, ParsesTheArgument) {
  const OptionCase& c = GetParam();
  MidiOptions options;
  std::string error;
  EXPECT_EQ(ParseMidiOption(c.arg, &options, &error), c.result);
  // An error text is due exactly when the result is Invalid. NotThis, as for song.tsn, must leave
  // it empty just as Taken does.
  EXPECT_EQ(error.empty(), c.result != OptionResult::Invalid);
  // The fields are compared for refused arguments too: --midi-api=pulse must leave api empty, not
  // holding the bad name.
  EXPECT_EQ(options.api, c.api);
  EXPECT_EQ(options.input.value_or("-"), c.input);
  EXPECT_EQ(options.listInputs, c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, MidiOptionCases,
    ::testing::Values(OptionCase{"--midi-api=alsa", OptionResult::Taken, "alsa", "-", false},
                      OptionCase{"--midi-api=jack", OptionResult::Taken, "jack", "-", false},
                      OptionCase{"--midi-api=pulse", OptionResult::Invalid, "", "-", false},
                      OptionCase{"--midi-api=", OptionResult::Invalid, "", "-", false},
                      OptionCase{"--midi-input=none", OptionResult::Taken, "", "none", false},
                      OptionCase{"--midi-input=2", OptionResult::Taken, "", "2", false},
                      OptionCase{"--midi-input=Launchpad Mini", OptionResult::Taken, "", "Launchpad Mini", false},
                      OptionCase{"--midi-input=", OptionResult::Invalid, "", "-", false},
                      OptionCase{"--list-midi-inputs", OptionResult::Taken, "", "-", true},
                      OptionCase{"--audio-api=jack", OptionResult::NotThis, "", "-", false},
                      OptionCase{"song.tsn", OptionResult::NotThis, "", "-", false}));

TEST(MidiOptions, TheApiFollowsTheSoundUnlessAsked) {
  MidiOptions none;
  MidiOptions alsa;
  alsa.api = "alsa";
  MidiOptions jack;
  jack.api = "jack";
  EXPECT_EQ(ChooseMidiApi(none, "jack"), "jack");
  // A sound API that is no MIDI API, or none at all, falls back to alsa; only jack carries over
  // from the sound.
  EXPECT_EQ(ChooseMidiApi(none, "pulse"), "alsa");
  EXPECT_EQ(ChooseMidiApi(none, ""), "alsa");
  EXPECT_EQ(ChooseMidiApi(alsa, "jack"), "alsa");
  EXPECT_EQ(ChooseMidiApi(jack, "pulse"), "jack");
}

TEST(MidiOptions, TheCommandLineSourceOverridesTheStoredOne) {
  MidiSettings stored{36, 0, "Keystation"};
  MidiOptions options;
  // With no input given the optional is empty, and the stored name stands.
  EXPECT_EQ(ChooseMidiSource(options, stored), "Keystation");
  // "none" is a given value, not a missing one, so it must win over the stored "Keystation".
  options.input = "none";
  EXPECT_EQ(ChooseMidiSource(options, stored), "none");
}

TEST(MidiPreferences, StoredSettingsComeBack) {
  fakes::MapSettingsStore store;
  // A store with nothing in it reads as default-constructed settings.
  EXPECT_EQ(LoadMidiSettings(store), MidiSettings{});
  SaveMidiSettings(store, {48, 10, "nanoPAD2"});
  EXPECT_EQ(LoadMidiSettings(store), (MidiSettings{48, 10, "nanoPAD2"}));
  // Numbers are kept as decimal text under this key, which the next test writes by hand.
  EXPECT_EQ(store.ReadSetting("Tessarine\\data\\8", "midiBaseNote"), "48");
}

TEST(MidiPreferences, UnreadableValuesYieldTheirDefaults) {
  // Both texts of a pair are unusable. 128 is one past the top note 127 and 17 one past channel
  // 16; "1x" starts with a digit, so a parser that stopped at the x would give channel 1 instead
  // of 0; 99999999999 does not fit a 32-bit int. The first pair spells out its type so that the
  // type of the whole braced list can be deduced.
  for (const auto& [note, channel] : {std::pair<std::string, std::string>{"x", "17"}, {"128", "-1"}, {"36 ", "1x"},
                                      {"", ""}, {"-3", "99999999999"}}) {
    SCOPED_TRACE(note + "/" + channel);
    fakes::MapSettingsStore store;
    store.WriteSetting("Tessarine\\data\\8", "midiBaseNote", note);
    store.WriteSetting("Tessarine\\data\\8", "midiChannel", channel);
    const MidiSettings got = LoadMidiSettings(store);
    EXPECT_EQ(got.baseNote, 36);
    EXPECT_EQ(got.channel, 0);
  }
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

TEST(MidiSources, TheChoiceNamesWhichSourcesAreConnected) {
  // The flag marks a hardware source. Two ports share the name nanoPAD2, which shows that a name
  // picks one source and not every match.
  const std::vector<MidiSource> sources = {{"Midi Through:0", false},
                                           {"Keystation 49:0", true},
                                           {"nanoPAD2:0", true},
                                           {"nanoPAD2:1", true},
                                           {"VMPK Output:0", false}};
  struct Case {
    std::string choice;
    // One flag per source, in the order of the list above.
    std::vector<bool> chosen;
  };
  const Case cases[] = {
      {"", {false, true, true, true, false}},       // every hardware source
      {"none", {false, false, false, false, false}},
      {"4", {false, false, false, false, true}},     // by number, software too
      {"5", {false, false, false, false, false}},    // no such number
      {"nanoPAD2", {false, false, true, false, false}},  // the first that holds the name
      {"VMPK", {false, false, false, false, true}},
      {"Launchpad", {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    EXPECT_EQ(ChosenSources(sources, c.choice), c.chosen);
  }
}

// A --midi-input that connects nothing says so once, with what there is.
TEST(MidiSources, AChoiceThatNamesNoSourceGetsALineNamingThoseThereAre) {
  // Bare names without a hardware flag. The choice "fake" matches source 1 by part of its name,
  // and "2" is one past the last number.
  const std::vector<std::string> sources = {"Keystation 49:0", "fake-keyboard:out"};
  struct Case {
    std::string choice;
    std::vector<std::string> sources;
    std::string line;
  };
  const Case cases[] = {
      {"Launchpad", sources,
       "tessarine: --midi-input=Launchpad matches no MIDI source; there are 0: Keystation 49:0, 1: fake-keyboard:out"},
      {"2", sources,
       "tessarine: --midi-input=2 matches no MIDI source; there are 0: Keystation 49:0, 1: fake-keyboard:out"},
      {"Launchpad", {}, "tessarine: --midi-input=Launchpad matches no MIDI source; there are none"},
      {"fake", sources, ""},
      {"1", sources, ""},
      {"", {}, ""},      // every hardware source, however many there are
      {"none", {}, ""},  // off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // An empty line means there is nothing to report.
    EXPECT_EQ(UnmatchedChoiceLine(c.choice, c.sources), c.line);
  }
}

}  // namespace
}  // namespace tessarine
