// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page keeps up with the program: every option --help shows has
// an entry among its OPTIONS, and every value the program keeps in its
// settings file is named in its FILES section.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/CommandModes.h"
#include "fakes/PlatformFakes.h"
#include "input/InputSettings.h"
#include "midi/MidiPreferences.h"
#include "setup/Preferences.h"
#include "setup/Setup.h"

namespace tessarine {
namespace {

// The section of the manual page, with roff's escaped hyphens plain.
std::string ManualSection(const std::string& heading) {
  const char* data = std::getenv("TESSARINE_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests") + "/../packaging/tessarine.1");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = std::regex_replace(all.str(), std::regex(R"(\\-)"), "-");
  const std::size_t from = text.find(".SH " + heading);
  const std::size_t to = text.find(".SH ", from + 1);
  return from == std::string::npos ? std::string() : text.substr(from, to - from);
}

TEST(ManualPage, EveryOptionOfTheHelpHasAnEntry) {
  const std::string help = CommandLineHelp();
  const std::string options = ManualSection("OPTIONS");
  ASSERT_FALSE(options.empty());
  const std::regex option("--[a-z][a-z-]*");
  int seen = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it, ++seen) {
    const std::string name = it->str();
    // An entry's head is a line of its own: .B, .BI or .BR and the option.
    const std::regex entry("\\n\\.B[IR]? [^\\n]*" + name + "([^a-z-][^\\n]*)?\\n");
    EXPECT_TRUE(std::regex_search(options, entry)) << name << " has no entry in OPTIONS";
  }
  EXPECT_GT(seen, 20);
}

TEST(ManualPage, EveryStoredSettingIsInFiles) {
  fakes::MapSettingsStore store;
  Preferences preferences(store);
  preferences.SetAsDefault("text");
  tessarine::Setup setup;
  preferences.ToggleHighResTimer(setup, [](bool) {});
  preferences.StoreSoundOutput({"jack", "system", 128});
  preferences.StoreStartAtOnce(true);
  MicrophoneChoice microphone;
  microphone.on = true;
  microphone.source = "mic";
  preferences.StoreMicrophone(microphone);
  SaveMidiSettings(store, MidiSettings{40, 2, "Keys"});
  InputSettings input;
  input.backgroundKeys = true;
  input.osc = true;
  SaveInputSettings(store, input);

  std::set<std::string> names;
  for (const auto& [where, text] : store.values) names.insert(where.second);
  ASSERT_GE(names.size(), 15u) << "the stores above wrote less than they hold";
  const std::string files = ManualSection("FILES");
  ASSERT_FALSE(files.empty());
  for (const std::string& name : names) EXPECT_NE(files.find(name), std::string::npos) << name << " is not listed";
}

}  // namespace
}  // namespace tessarine
