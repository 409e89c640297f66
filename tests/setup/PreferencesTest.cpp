// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/Preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/PlatformFakes.h"
#include "setup/Setup.h"

namespace tessarine {
namespace {

// Each pair is a settings key and the value name under it, the form in which the fake store
// indexes its values. The timer and the colours sit under different keys.
const std::pair<std::string, std::string> kTimerSlot{"Pellucidor\\data\\8", "highResTimer"};
const std::pair<std::string, std::string> kColorsSlot{"Tessarine\\data\\8", "colors"};

TEST(Preferences, OnlyTheExactTextOffTurnsTheTimerOff) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    bool expected;
  };
  // The near misses matter most: other letter case, a trailing space or a line end must all leave
  // the timer on, as must an empty or absent value.
  for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"on", true}, Case{"off", false},
                        Case{"OFF", true}, Case{"Off", true}, Case{"no", true}, Case{"off ", true},
                        Case{"off\r\n", true}}) {
    fakes::MapSettingsStore store;
    if (c.stored) store.values[kTimerSlot] = c.stored;
    tessarine::Setup setup;
    // Starting from the opposite of the expected value proves that the load sets the field: for
    // "off" it starts true and must end false.
    setup.highResTimer = !c.expected;
    std::vector<bool> handed;
    Preferences(store).LoadHighResTimer(setup, [&](bool on) { handed.push_back(on); });
    EXPECT_EQ(setup.highResTimer, c.expected) << (c.stored ? c.stored : "(none)");
    // One call with the loaded value; a second call, or none, fails.
    EXPECT_EQ(handed, std::vector<bool>{c.expected});
    // Loading must not write the default back, even when nothing is stored.
    EXPECT_EQ(store.writes, 0);
  }
}

// Relies on a new Setup having the timer on, so the first toggle gives off.
TEST(Preferences, ToggleFlipsHandsOnAndStoresTheChoice) {
  fakes::MapSettingsStore store;
  Preferences prefs(store);
  tessarine::Setup setup;
  std::vector<bool> handed;
  auto setUseTsc = [&](bool on) { handed.push_back(on); };

  prefs.ToggleHighResTimer(setup, setUseTsc);
  EXPECT_FALSE(setup.highResTimer);
  EXPECT_EQ(store.values.at(kTimerSlot), "off");
  prefs.ToggleHighResTimer(setup, setUseTsc);
  EXPECT_TRUE(setup.highResTimer);
  EXPECT_EQ(store.values.at(kTimerSlot), "on");
  EXPECT_EQ(handed, (std::vector<bool>{false, true}));
  EXPECT_EQ(store.values.size(), 1u);

  // What was stored is what the next start reads.
  prefs.ToggleHighResTimer(setup, setUseTsc);
  // A new Setup starts with the timer on, so the false below can only come from the "off" that the
  // third toggle stored.
  tessarine::Setup next;
  prefs.LoadHighResTimer(next, setUseTsc);
  EXPECT_FALSE(next.highResTimer);
}

// The rule is the reverse of the timer's: there anything but "off" means on, here anything but
// "on" means off, so an absent value gives opposite results.
TEST(Preferences, StartAtOnceIsOnOnlyWhenStoredAsOnAndReadsBackAsStored) {
  const std::pair<std::string, std::string> slot{"Tessarine\\data\\8", "startAtOnce"};
  struct Case {
    const char* stored;  // nullptr: nothing stored
    bool expected;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"on", true}, Case{"off", false}, Case{"ON", false},
                        Case{"on\n", false}, Case{"1", false}}) {
    fakes::MapSettingsStore store;
    if (c.stored) store.values[slot] = c.stored;
    EXPECT_EQ(Preferences(store).LoadStartAtOnce(), c.expected) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(store.writes, 0);
  }
  fakes::MapSettingsStore store;
  Preferences prefs(store);
  for (const bool on : {true, false, true}) {
    prefs.StoreStartAtOnce(on);
    EXPECT_EQ(store.values.at(slot), on ? "on" : "off");
    EXPECT_EQ(prefs.LoadStartAtOnce(), on);
  }
  EXPECT_EQ(store.values.size(), 1u);  // beside the others, under the colours' key
}

TEST(Preferences, SoundOutputBlockSizeReadsOnlyAsANumberInRange) {
  struct Case {
    const char* stored;
    std::uint32_t expected;
  };
  // 16 and 8192 are the inclusive ends, with 15 and 8193 just outside. Whatever is not a plain
  // number in that range gives 0. The last case is too big for 64 bits and must not wrap into a
  // usable size.
  for (const Case& c : {Case{"256", 256}, Case{"16", 16}, Case{"8192", 8192}, Case{"15", 0}, Case{"8193", 0},
                        Case{"", 0}, Case{"-64", 0}, Case{"64 ", 0}, Case{"0x40", 0}, Case{"abc", 0},
                        Case{"99999999999999999999", 0}}) {
    fakes::MapSettingsStore store;
    store.values[{"Tessarine\\data\\8", "audioFrames"}] = c.stored;
    // A bad block size must not discard the api stored beside it.
    store.values[{"Tessarine\\data\\8", "audioApi"}] = "alsa";
    const SoundOutputChoice read = Preferences(store).LoadSoundOutput();
    EXPECT_EQ(read.frames, c.expected) << c.stored;
    EXPECT_EQ(read.api, "alsa");
  }
}

TEST(Preferences, StoredSoundOutputReadsBackAsStored) {
  // The empty fields and the default choice check that storing clears what was there: after "old"
  // and 512, the jack choice must read back with an empty device and 0 frames.
  for (const SoundOutputChoice& choice : {SoundOutputChoice{"jack", "", 0}, SoundOutputChoice{"pulse", "Null Output", 64},
                                          SoundOutputChoice{}, SoundOutputChoice{"alsa", "hw:1,0", 8192}}) {
    fakes::MapSettingsStore store;
    Preferences(store).StoreSoundOutput({"pipewire", "old", 512});  // overwritten, not merged
    Preferences(store).StoreSoundOutput(choice);
    EXPECT_EQ(Preferences(store).LoadSoundOutput(), choice) << choice.api << "/" << choice.device;
    // Three entries remain even for the default choice, so empty fields are stored too, not
    // dropped.
    EXPECT_EQ(store.values.size(), 3u);
    EXPECT_FALSE(store.values.count(kTimerSlot));
  }
  fakes::MapSettingsStore empty;
  EXPECT_EQ(Preferences(empty).LoadSoundOutput(), SoundOutputChoice{});
}

TEST(Preferences, AStoreThatCannotBeWrittenOnlyForgets) {
  fakes::MapSettingsStore store;
  // The fake still counts attempted writes but keeps no values, so the test can tell a refused
  // write from one never tried.
  store.writable = false;
  Preferences prefs(store);
  tessarine::Setup setup;
  prefs.ToggleHighResTimer(setup, [](bool) {});
  prefs.SetAsDefault("1,2,3,4,5\r\n");
  EXPECT_FALSE(setup.highResTimer);
  EXPECT_EQ(store.writes, 2);
  EXPECT_TRUE(store.values.empty());
  prefs.LoadHighResTimer(setup, [](bool) {});
  // The toggle left this same Setup off; with nothing kept in the store, loading puts it back to
  // the default, on.
  EXPECT_TRUE(setup.highResTimer);
}

TEST(Preferences, DefaultColorsTravelAsTextAndAreAppliedAfterReading) {
  fakes::MapSettingsStore store;
  Preferences prefs(store);
  std::vector<std::string> steps;
  auto fromText = [&](const std::string& text) { steps.push_back("from:" + text); };
  auto apply = [&] { steps.push_back("apply"); };

  prefs.LoadDefaultColors(fromText, apply);
  // With nothing stored the text callback still runs, with empty text, and apply still follows it.
  EXPECT_EQ(steps, (std::vector<std::string>{"from:", "apply"}));

  // The line ends inside the text must come through storage unchanged, as must the lack of one at
  // the end.
  const std::string swatch = "12\r\n345\r\n6\r\n78\r\n90";
  prefs.SetAsDefault(swatch);
  EXPECT_EQ(store.values.at(kColorsSlot), swatch);
  steps.clear();
  prefs.LoadDefaultColors(fromText, apply);
  EXPECT_EQ(steps, (std::vector<std::string>{"from:" + swatch, "apply"}));
}

}  // namespace
}  // namespace tessarine
