// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/MicrophoneSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessarine {
namespace {

class MapStore final : public SettingsStore {
 public:
  void WriteSetting(const std::string& key, const std::string& valueName, const std::string& text) override {
    values[key + "|" + valueName] = text;
  }
  std::string ReadSetting(const std::string& key, const std::string& valueName) override {
    auto it = values.find(key + "|" + valueName);
    return it == values.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> values;
};

TEST(MicrophoneSettings, NothingStoredIsOffAndAStoredChoiceComesBackWhole) {
  MapStore store;
  EXPECT_EQ(LoadMicrophoneChoice(store), MicrophoneChoice{});
  MicrophoneChoice c;
  c.on = true;
  c.source = "alsa_input.usb-Desk_Mic-00.analog-stereo";
  c.passVolume = 35;
  c.passMuted = true;
  c.soundsVolume = 0;
  c.hearHere = false;
  StoreMicrophoneChoice(store, c);
  EXPECT_EQ(LoadMicrophoneChoice(store), c);
  EXPECT_EQ(store.values["Tessarine\\data\\8|microphone"], "on");
}

TEST(MicrophoneSettings, UnreadableValuesYieldTheirDefaults) {
  MapStore store;
  const std::string key = "Tessarine\\data\\8|";
  store.values[key + "microphone"] = "ON";
  store.values[key + "microphonePassVolume"] = "101";
  store.values[key + "microphoneVolume"] = "7x";
  store.values[key + "microphoneHearHere"] = "no";
  store.values[key + "microphonePassMuted"] = "yes";
  const MicrophoneChoice c = LoadMicrophoneChoice(store);
  EXPECT_FALSE(c.on) << "only the exact text on turns it on";
  EXPECT_EQ(c.passVolume, 100);
  EXPECT_EQ(c.soundsVolume, 100);
  EXPECT_TRUE(c.hearHere) << "only off turns the speakers off";
  EXPECT_FALSE(c.passMuted);
}

TEST(MicrophoneSettings, TheCommandLineOverridesOnAndSourceForOneRun) {
  struct Case {
    const char* arg;
    MicrophoneOptionResult result;
  };
  MicrophoneOptions options;
  std::string error;
  for (const Case c : {Case{"--microphone=on", MicrophoneOptionResult::Taken},
                       Case{"--microphone=yes", MicrophoneOptionResult::Invalid},
                       Case{"--microphone-source=", MicrophoneOptionResult::Invalid},
                       Case{"--microphone-source=none", MicrophoneOptionResult::Taken},
                       Case{"--microphones", MicrophoneOptionResult::NotMicrophone},
                       Case{"--list-microphone-sources", MicrophoneOptionResult::Taken}}) {
    error.clear();
    EXPECT_EQ(ParseMicrophoneOption(c.arg, &options, &error), c.result) << c.arg;
    EXPECT_EQ(error.empty(), c.result != MicrophoneOptionResult::Invalid) << c.arg << ": " << error;
  }
  EXPECT_TRUE(options.listSources);
  MicrophoneChoice stored;
  stored.source = "desk";
  stored.passVolume = 40;
  const MicrophoneChoice chosen = ChooseMicrophone(options, stored);
  EXPECT_TRUE(chosen.on);
  EXPECT_EQ(chosen.source, "") << "none passes nothing through";
  EXPECT_EQ(chosen.passVolume, 40) << "what the command line does not name stays as stored";

  ASSERT_EQ(ParseMicrophoneOption("--microphone-source=headset", &options, &error), MicrophoneOptionResult::Taken);
  ASSERT_EQ(ParseMicrophoneOption("--microphone=off", &options, &error), MicrophoneOptionResult::Taken);
  EXPECT_EQ(ChooseMicrophone(options, stored).source, "headset");
  EXPECT_FALSE(ChooseMicrophone(options, stored).on);
  EXPECT_EQ(ChooseMicrophone(MicrophoneOptions{}, stored), stored);
}

}  // namespace
}  // namespace tessarine
