// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/MicrophoneSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

// One options object runs through every argument, so the choice checked after the loop is the sum
// of the accepted ones: on, with source none. The stored source is desk, so the empty result shows
// that none counts as a named source; had it been treated as not given, desk would have come
// through.
TEST(MicrophoneSettings, TheCommandLineOverridesOnAndSourceForOneRun) {
  struct Case {
    const char* arg;
    OptionResult result;
  };
  MicrophoneOptions options;
  std::string error;
  for (const Case c :
       {Case{"--microphone=on", OptionResult::Taken}, Case{"--microphone=yes", OptionResult::Invalid},
        Case{"--microphone-source=", OptionResult::Invalid}, Case{"--microphone-source=none", OptionResult::Taken},
        Case{"--microphones", OptionResult::NotThis}, Case{"--list-microphone-sources", OptionResult::Taken}}) {
    // A message left by the previous invalid argument would otherwise fail the next check, which
    // wants no text for Taken and NotThis alike.
    error.clear();
    EXPECT_EQ(ParseMicrophoneOption(c.arg, &options, &error), c.result) << c.arg;
    EXPECT_EQ(error.empty(), c.result != OptionResult::Invalid) << c.arg << ": " << error;
  }
  EXPECT_TRUE(options.listSources);
  MicrophoneChoice stored;
  stored.source = "desk";
  stored.passVolume = 40;
  const MicrophoneChoice chosen = ChooseMicrophone(options, stored);
  EXPECT_TRUE(chosen.on);
  EXPECT_EQ(chosen.source, "") << "none passes nothing through";
  EXPECT_EQ(chosen.passVolume, 40) << "what the command line does not name stays as stored";

  // Parsed into the same options, so these replace the earlier none and on.
  ASSERT_EQ(ParseMicrophoneOption("--microphone-source=headset", &options, &error), OptionResult::Taken);
  ASSERT_EQ(ParseMicrophoneOption("--microphone=off", &options, &error), OptionResult::Taken);
  EXPECT_EQ(ChooseMicrophone(options, stored).source, "headset");
  EXPECT_FALSE(ChooseMicrophone(options, stored).on);
  EXPECT_EQ(ChooseMicrophone(MicrophoneOptions{}, stored), stored);
}

}  // namespace
}  // namespace tessarine
