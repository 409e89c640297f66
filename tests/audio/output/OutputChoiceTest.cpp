// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OutputChoice.h"

#include <gtest/gtest.h>

#include <set>

#include "audio/output/ClockedOutput.h"

namespace tessarine {
namespace {

AudioOptions CommandLine(const char* output, const char* api, const char* device, std::uint32_t frames) {
  AudioOptions o;
  o.output = output;
  o.api = api;
  o.device = device;
  o.frames = frames;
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
  BackendSoundOutputInfo info(table, [&] {
    ++asked;
    return SoundOutputStatus{"JACK", 48000, 64, 128, 1, false, ""};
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
