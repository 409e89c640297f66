// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OutputChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/output/ClockedOutput.h"
#include "audio/output/RecordingOutput.h"

namespace tessarine {
namespace {

AudioOptions CommandLine(const char* output, const char* api, const char* device, std::uint32_t frames) {
  AudioOptions o;
  o.output = output;
  o.api = api;
  o.device = device;
  o.frames = frames;
  o.framesAsked = frames != audio_option::kDefaultFrames;  // as --audio-frames gives it
  return o;
}

TEST(OutputChoice, TheCommandLineOverridesTheStoredChoiceFieldByField) {
  const SoundOutputChoice stored{"pulse", "Null Output", 128};
  struct Case {
    AudioOptions commandLine;
    const char* api;
    const char* device;
    std::uint32_t frames;
  } cases[] = {
      {CommandLine("", "", "", 256), "pulse", "Null Output", 128},       // nothing said: all stored
      {CommandLine("", "jack", "", 256), "jack", "", 128},               // another API: not its device
      {CommandLine("", "", "USB", 256), "pulse", "USB", 128},            // a device for the stored API
      {CommandLine("", "", "", 512), "pulse", "Null Output", 512},
      {CommandLine("null", "", "", 256), "", "", 128},                   // the program's own output
      {CommandLine("", "alsa", "hw:1", 64), "alsa", "hw:1", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine.output + "/" + c.commandLine.api + "/" + c.commandLine.device);
    const AudioOptions o = WithStoredChoice(c.commandLine, stored);
    EXPECT_EQ(o.api, c.api);
    EXPECT_EQ(o.device, c.device);
    EXPECT_EQ(o.frames, c.frames);
    EXPECT_EQ(o.output, c.commandLine.output);
    // The stored size is asked for; 256 on the command line counts as not said.
    EXPECT_EQ(o.framesAsked, c.frames != audio_option::kDefaultFrames);
  }
  // Nothing stored changes nothing.
  const AudioOptions plain = WithStoredChoice(CommandLine("", "", "", 256), {});
  EXPECT_EQ(plain.api, "");
  EXPECT_EQ(plain.device, "");
  EXPECT_EQ(plain.frames, audio_option::kDefaultFrames);
}

OutputBackend Server(const char* name, const char* display, std::vector<OutputDeviceInfo> devices, bool reachable) {
  OutputBackend b;
  b.name = name;
  b.displayName = display;
  b.server = true;
  b.listDevices = [devices, reachable](std::vector<OutputDeviceInfo>* out, std::string* error) {
    if (!reachable) {
      *error = "down";
      return false;
    }
    *out = devices;
    return true;
  };
  return b;
}

TEST(OutputChoice, TheDialogOffersEveryServerWithTheDevicesItListsNow) {
  OutputBackends table = BuiltinBackends();
  table.Add(Server("jack", "JACK", {{"0", "system", true}}, true));
  table.Add(Server("pulse", "PulseAudio", {{"0", "Default Device", true}, {"1", "Null Output", false}}, true));
  table.Add(Server("alsa", "ALSA", {{"0", "hw:0", true}}, false));
  int asked = 0;
  std::vector<SoundOutputChoice> used;
  BackendSoundOutputInfo info(
      table,
      [&] {
        ++asked;
        return SoundOutputStatus{"JACK", 48000, 64, 128, 1, false, ""};
      },
      [&](const SoundOutputChoice& choice, std::string* why) {
        used.push_back(choice);
        *why = "down";
        return false;
      });
  const std::vector<SoundApiEntry> apis = info.Apis();
  ASSERT_EQ(apis.size(), 3u);  // null, WAV and offline are not sound servers
  EXPECT_EQ(apis[0].name, "jack");
  EXPECT_EQ(apis[0].devices, std::vector<std::string>{"system"});
  EXPECT_FALSE(apis[0].honoursFrames);
  EXPECT_EQ(apis[1].caption, "PulseAudio");
  EXPECT_EQ(apis[1].devices, (std::vector<std::string>{"Default Device", "Null Output"}));
  EXPECT_EQ(apis[1].deviceLabels, (std::vector<std::string>{"0: Default Device (default)", "1: Null Output"}));
  EXPECT_TRUE(apis[1].honoursFrames);
  EXPECT_EQ(apis[2].name, "alsa");  // unreachable now: offered, with no devices
  EXPECT_TRUE(apis[2].devices.empty());
  EXPECT_EQ(info.Status().latencyFrames, 128);
  EXPECT_EQ(asked, 1);
  std::string why;
  EXPECT_FALSE(info.Use({"alsa", "hw:0", 64}, &why));
  EXPECT_EQ(why, "down");
  EXPECT_EQ(used, (std::vector<SoundOutputChoice>{{"alsa", "hw:0", 64}}));
}

TEST(OutputChoice, AChoiceMadeWhileRunningIsTheLatestWordOverTheCommandLine) {
  AudioOptions commandLine = CommandLine("null", "jack", "hw:2", 512);
  commandLine.rate = 96000;
  struct Case {
    SoundOutputChoice choice;
    const char* api;
    const char* device;
    std::uint32_t frames;
  } cases[] = {
      {{"pulse", "Null Output", 128}, "pulse", "Null Output", 128},
      {{"", "", 0}, "", "", audio_option::kDefaultFrames},  // the best one there, at its default block
      {{"alsa", "", 64}, "alsa", "", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.api);
    const AudioOptions o = ChosenOptions(commandLine, c.choice);
    EXPECT_EQ(o.output, "") << "a server is chosen, not the command line's own output";
    EXPECT_EQ(o.api, c.api);
    EXPECT_EQ(o.device, c.device);
    EXPECT_EQ(o.frames, c.frames);
    EXPECT_EQ(o.rate, 96000u);
  }
}

// Choices made one after the other while the program plays: one that asks
// for what plays already opens nothing, another is switched in, one that does
// not open leaves the last one playing.
TEST(OutputChoice, AChoiceIsSwitchedInUnlessItIsWhatPlays) {
  std::map<std::string, int> opens;
  OutputBackends table;
  for (const char* name : {"fake-a", "fake-b", "down"}) {
    OutputBackend b;
    b.name = name;
    b.displayName = std::string("Fake ") + name;
    b.server = true;
    b.open = [&opens, n = std::string(name)](const AudioOptions&, std::string* error) -> std::unique_ptr<SoundOutput> {
      ++opens[n];
      if (n == "down") {
        *error = "the down server is not running";
        return nullptr;
      }
      return std::make_unique<test::RecordingOutput>(n == "fake-a" ? 48000 : 44100);
    };
    table.Add(std::move(b));
  }
  const AudioOptions commandLine;
  std::string error;
  auto sound = SoundSystem::Open(ChosenOptions(commandLine, {"fake-a", "", 0}), &table, &error);
  ASSERT_NE(sound, nullptr) << error;
  struct Step {
    SoundOutputChoice choice;
    bool used;
    const char* opened;  // the back end opened for it, "" for none
    const char* playing;
  } steps[] = {
      {{"fake-a", "", 0}, true, "", "Fake fake-a"},                                   // what plays: nothing to do
      {{"fake-a", "", audio_option::kDefaultFrames}, true, "fake-a", "Fake fake-a"},  // a size asked, where none was
      {{"fake-a", "", audio_option::kDefaultFrames}, true, "", "Fake fake-a"},
      {{"fake-a", "", 128}, true, "fake-a", "Fake fake-a"},  // another block size: opened anew
      {{"fake-b", "", 0}, true, "fake-b", "Fake fake-b"},
      {{"down", "", 0}, false, "down", "Fake fake-b"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.choice.api + "/" + std::to_string(s.choice.frames));
    const std::map<std::string, int> before = opens;
    std::string why;
    EXPECT_EQ(UseChoiceNow(*sound, commandLine, s.choice, table, &why), s.used) << why;
    std::map<std::string, int> expected = before;
    if (*s.opened != '\0') ++expected[s.opened];
    EXPECT_EQ(opens, expected);
    EXPECT_EQ(sound->Status().backend, s.playing);
    EXPECT_TRUE(sound->Status().playing);
    if (!s.used) {
      EXPECT_NE(why.find("not running"), std::string::npos) << why;
    }
  }
  EXPECT_EQ(sound->Device().OutputRate(), 44100u);
}

TEST(OutputChoice, AStoredChoiceThatNoLongerOpensGivesWayToTheCommandLines) {
  // Servers that are up open a null output; the others say they are down.
  struct Case {
    std::set<std::string> up;
    SoundOutputChoice stored;
    const char* commandLineApi;
    std::vector<std::string> tried;  // api of each attempt, "" for the automatic choice
    bool opens;
    bool storedFailed;
  } cases[] = {
      {{"jack", "pulse"}, {"jack", "", 0}, "", {"jack"}, true, false},
      {{"pulse"}, {"jack", "", 0}, "", {"jack", ""}, true, true},      // JACK not running today
      {{}, {"jack", "", 0}, "", {"jack", ""}, false, true},
      {{"pulse"}, {}, "", {""}, true, false},                          // nothing stored: one attempt
      {{}, {"jack", "", 0}, "pulse", {"pulse"}, false, false},         // the command line named it: no other
      {{"pulse"}, {"", "", 64}, "", {"", ""}, true, true},             // a stored size refused: tried, then dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.api + " / " + c.commandLineApi);
    std::vector<std::string> tried;
    auto open = [&](const AudioOptions& o, std::string* error) -> std::unique_ptr<SoundSystem> {
      tried.push_back(o.api);
      // The automatic choice finds a server when one is up, but none takes 64 frames.
      const bool up = o.api.empty() ? (o.frames == audio_option::kDefaultFrames && !c.up.empty())
                                    : c.up.count(o.api) != 0;
      if (!up) {
        *error = (o.api.empty() ? std::string("all") : o.api) + " down";
        return nullptr;
      }
      return std::make_unique<SoundSystem>(std::make_unique<NullOutput>(48000, 64));
    };
    AudioOptions commandLine;
    commandLine.api = c.commandLineApi;
    AudioOptions used;
    std::string storedFailure, error;
    auto sound = OpenWithStoredChoice(commandLine, c.stored, open, &used, &storedFailure, &error);
    EXPECT_EQ(sound != nullptr, c.opens) << error;
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(used.api, tried.empty() ? "" : tried.back());
    EXPECT_EQ(!storedFailure.empty(), c.storedFailed) << storedFailure;
  }
}

}  // namespace
}  // namespace tessarine
