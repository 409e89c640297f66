// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "setup/Preferences.h"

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

TEST(MicrophonePreferences, NothingStoredIsOffAndAStoredChoiceComesBackWhole) {
  MapStore store;
  EXPECT_EQ(Preferences(store).LoadMicrophone(), MicrophoneChoice{});
  MicrophoneChoice c;
  c.on = true;
  c.source = "alsa_input.usb-Desk_Mic-00.analog-stereo";
  c.passVolume = 35;
  c.passMuted = true;
  c.soundsVolume = 0;
  c.hearHere = false;
  Preferences(store).StoreMicrophone(c);
  EXPECT_EQ(Preferences(store).LoadMicrophone(), c);
  EXPECT_EQ(store.values["Tessarine\\data\\8|microphone"], "on");
}

TEST(MicrophonePreferences, UnreadableValuesYieldTheirDefaults) {
  MapStore store;
  const std::string key = "Tessarine\\data\\8|";
  store.values[key + "microphone"] = "ON";
  store.values[key + "microphonePassVolume"] = "101";
  store.values[key + "microphoneVolume"] = "7x";
  store.values[key + "microphoneHearHere"] = "no";
  store.values[key + "microphonePassMuted"] = "yes";
  const MicrophoneChoice c = Preferences(store).LoadMicrophone();
  EXPECT_FALSE(c.on) << "only the exact text on turns it on";
  EXPECT_EQ(c.passVolume, 100);
  EXPECT_EQ(c.soundsVolume, 100);
  EXPECT_TRUE(c.hearHere) << "only off turns the speakers off";
  EXPECT_FALSE(c.passMuted);
}

}  // namespace
}  // namespace tessarine
