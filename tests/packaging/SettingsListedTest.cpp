// SPDX-License-Identifier: GPL-3.0-or-later
// Every value the program keeps in its settings file is named in the manual
// page's FILES section, so a new preference cannot go in unlisted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fakes/PlatformFakes.h"
#include "input/InputSettings.h"
#include "midi/MidiPreferences.h"
#include "setup/Preferences.h"
#include "setup/Setup.h"

namespace tessarine {
namespace {

// Saves settings of several kinds into a fake store through the program's own functions, then
// looks for the name of each stored value in the page text. The helper cuts out the section from
// its heading up to the next one and returns an empty string when the heading is absent, which the
// test reports as a failure. It finds the page relative to TESSARINE_TEST_DATA, or to "tests"
// under the working directory.
std::string ManualFilesSection() {
  const char* data = std::getenv("TESSARINE_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests") + "/../packaging/tessarine.1");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::size_t from = text.find(".SH FILES");
  // Searching from one past the heading keeps it from finding itself. If no heading follows, to is
  // npos and the length runs to the end of the text.
  const std::size_t to = text.find(".SH ", from + 1);
  return from == std::string::npos ? std::string() : text.substr(from, to - from);
}

TEST(SettingsListed, EveryStoredValueIsInTheManualPage) {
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
  // A key pairs a location with a value name. Only the name is kept, and the set folds repeats.
  for (const auto& [where, text] : store.values) names.insert(where.second);
  ASSERT_GE(names.size(), 15u) << "the stores above wrote less than they hold";
  const std::string files = ManualFilesSection();
  ASSERT_FALSE(files.empty());
  for (const std::string& name : names) EXPECT_NE(files.find(name), std::string::npos) << name << " is not listed";
}

}  // namespace
}  // namespace tessarine
