// SPDX-License-Identifier: GPL-3.0-or-later
// The table of output back ends: options parsed once, a back end chosen by
// name or, without one, the best sound server that opens.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/ClockedOutput.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {
namespace {

// Audio arguments are mixed with a file name and a foreign option that has its value in a separate
// argument. What is left must keep the program name first and "-platform" directly before
// "offscreen", or whoever parses the rest would pair them wrongly.
TEST(AudioOptions, AudioArgumentsAreTakenWhereverTheyStandAndTheRestKeptInOrder) {
  std::vector<std::string> args = {"tessarine",  "--audio-api=jack", "kit.tsn",          "--list-audio-devices",
                                   "-platform", "offscreen",        "--audio-frames=64", "--audio-device=2"};
  std::vector<char*> argv;
  // These pointers go into the strings' own buffers, so args must stay alive and unchanged for as
  // long as argv and rest are used.
  for (std::string& a : args) argv.push_back(a.data());
  AudioOptions o;
  std::vector<char*> rest;
  std::string error;
  // ParseOptions knows nothing of AudioOptions: the lambda binds the object to fill, so one parser
  // list can serve several kinds of options.
  const OptionParser audio[] = {
      [&o](std::string_view arg, std::string* why) { return ParseAudioOption(arg, &o, why); }};
  ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), audio, &rest, &error)) << error;
  // Copied into strings so that the comparison is of text and not of pointers.
  std::vector<std::string> left(rest.begin(), rest.end());
  EXPECT_EQ(left, (std::vector<std::string>{"tessarine", "kit.tsn", "-platform", "offscreen"}));
  EXPECT_EQ(o.api, "jack");
  EXPECT_EQ(o.BackendName(), "jack");
  EXPECT_TRUE(o.listDevices);
  EXPECT_EQ(o.frames, 64u);
  EXPECT_EQ(o.device, "2");

  // A value that is refused must fail the whole parse and name the option in the message. Fresh
  // options are used, so the 64 frames taken above play no part.
  std::string bad = "--audio-frames=3";
  char* badArgv[] = {args[0].data(), args[2].data(), bad.data()};
  AudioOptions o2;
  const OptionParser audio2[] = {
      [&o2](std::string_view arg, std::string* why) { return ParseAudioOption(arg, &o2, why); }};
  EXPECT_FALSE(ParseOptions(3, badArgv, audio2, &rest, &error));
  EXPECT_NE(error.find("--audio-frames"), std::string::npos) << error;
}

// The API name is checked against the sound servers only. "null" is in the table but is no server,
// so as an API it is refused like "oss", and the message lists just jack. Choosing an own output
// does not excuse a wrong API name beside it.
TEST(AudioOptions, NamesTheTableDoesNotHoldAreRefused) {
  OutputBackends table = BuiltinBackends();
  // No open function is set, so Knows has to answer from the name and the server flag without
  // opening anything.
  OutputBackend jack;
  jack.name = "jack";
  jack.server = true;
  table.Add(jack);
  const struct {
    std::vector<const char*> args;
    const char* error;  // null: known
  } cases[] = {
      {{"--audio-api=jack"}, nullptr},
      {{"--audio-output=null"}, nullptr},
      {{"--audio-output=wav:/tmp/a.wav", "--audio-api=jack"}, nullptr},
      {{}, nullptr},
      {{"--audio-api=oss"}, "--audio-api=oss: not one of this program's sound systems (jack)"},
      {{"--audio-output=null", "--audio-api=oss"}, "--audio-api=oss: not one of this program's sound systems (jack)"},
      {{"--audio-api=null"}, "--audio-api=null: not one of this program's sound systems (jack)"},
  };
  for (const auto& c : cases) {
    AudioOptions o;
    std::string error;
    for (const char* a : c.args) ASSERT_EQ(ParseAudioOption(a, &o, &error), OptionResult::Taken) << a;
    EXPECT_EQ(table.Knows(o, &error), c.error == nullptr) << (c.args.empty() ? "" : c.args.back());
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// An own output wins whichever side of the API option it stands on. A later "rtaudio" takes back
// an earlier "null", so the API counts again and jack results; with no API given either, the name
// is empty, which asks for the automatic choice.
TEST(AudioOptions, OutputOptionNamesTheProgramsOwnBackEndsOverTheApi) {
  const struct {
    std::vector<const char*> args;
    const char* backend;
  } cases[] = {
      {{"--audio-api=pulse"}, "pulse"},
      {{"--audio-output=null", "--audio-api=pulse"}, "null"},
      {{"--audio-api=alsa", "--audio-output=wav:/tmp/a.wav"}, "wav"},
      {{"--audio-output=null", "--audio-output=rtaudio", "--audio-api=jack"}, "jack"},
      {{"--audio-output=rtaudio"}, ""},
  };
  for (const auto& c : cases) {
    AudioOptions o;
    std::string error;
    for (const char* a : c.args) ASSERT_EQ(ParseAudioOption(a, &o, &error), OptionResult::Taken) << a;
    EXPECT_EQ(o.BackendName(), c.backend) << c.args[0];
  }
}

// A sound server that is up or not: when up, it opens a real-time null output
// (so the sound system can start it), when down it says why.
struct FakeServers {
  std::set<std::string> up;
  // Names in the order they were asked, failed attempts included; the tests read the order of
  // choice from it.
  std::vector<std::string> tried;
  std::string deviceAsked;

  OutputBackend Server(const std::string& name, const std::string& display, std::vector<std::string> aliases = {}) {
    OutputBackend b;
    b.name = name;
    b.aliases = std::move(aliases);
    b.displayName = display;
    b.server = true;
    // The lambda keeps a pointer to this object, so a FakeServers must outlive each table built
    // from it and must not be moved meanwhile.
    b.open = [this, name](const AudioOptions& o, std::string* error) -> std::unique_ptr<SoundOutput> {
      tried.push_back(name);
      deviceAsked = o.device;
      if (up.count(name) == 0) {
        *error = name + " is down";
        return nullptr;
      }
      return std::make_unique<NullOutput>(48000, 64);
    };
    return b;
  }
  // Added out of the order of choice: the order is the table's rule, not
  // the order of adding.
  OutputBackends Table() {
    OutputBackends t = BuiltinBackends();
    t.Add(Server("alsa", "ALSA"));
    t.Add(Server("pulse", "PulseAudio", {"pulseaudio", "pipewire"}));
    t.Add(Server("jack", "JACK"));
    return t;
  }
};

// Each case takes one more server away from the front of the order. With pulse and alsa up, jack
// is tried and fails, pulse opens, and alsa is not asked at all.
TEST(OutputBackends, WithoutAnApiTheBestServerThatOpensIsChosen) {
  const struct {
    std::set<std::string> up;
    const char* chosen;  // null: none opens
    std::vector<std::string> tried;
  } cases[] = {
      {{"jack", "pulse", "alsa"}, "jack", {"jack"}},
      {{"pulse", "alsa"}, "pulse", {"jack", "pulse"}},
      {{"alsa"}, "alsa", {"jack", "pulse", "alsa"}},
      {{}, nullptr, {"jack", "pulse", "alsa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen ? c.chosen : "none");
    FakeServers servers;
    servers.up = c.up;
    const OutputBackends table = servers.Table();
    AudioOptions options;
    options.device = "USB";
    std::string error;
    const OutputBackend* chosen = nullptr;
    auto out = table.Open(options, &error, &chosen);
    EXPECT_EQ(servers.tried, c.tried);
    // The device reaches the server's open function even when no API was named with it.
    EXPECT_EQ(servers.deviceAsked, "USB");
    if (c.chosen == nullptr) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(chosen, nullptr);
      // What was tried, and why each failed, for the message.
      for (const char* said : {"JACK: jack is down", "PulseAudio: pulse is down", "ALSA: alsa is down"})
        EXPECT_NE(error.find(said), std::string::npos) << said << " in " << error;
    } else {
      ASSERT_NE(out, nullptr) << error;
      ASSERT_NE(chosen, nullptr);
      EXPECT_EQ(chosen->name, c.chosen);
    }
  }
}

// The native back end is added last of all, after alsa, yet must come second in the order.
TEST(OutputBackends, NativePipeWireIsTriedAfterJackAndBeforePulse) {
  const struct {
    std::set<std::string> up;
    std::vector<std::string> tried;
  } cases[] = {
      {{"jack", "pipewire", "pulse"}, {"jack"}},
      {{"pipewire", "pulse", "alsa"}, {"jack", "pipewire"}},
      {{"pulse", "alsa"}, {"jack", "pipewire", "pulse"}},  // PulseAudio itself: no PipeWire server
      {{}, {"jack", "pipewire", "pulse", "alsa"}},
  };
  for (const auto& c : cases) {
    FakeServers servers;
    servers.up = c.up;
    OutputBackends table = servers.Table();
    table.Add(servers.Server("pipewire", "PipeWire"));
    std::string error;
    table.Open(AudioOptions{}, &error);
    EXPECT_EQ(servers.tried, c.tried);
    // Named, the native back end wins over Pulse's alias of the same name.
    servers.tried.clear();
    // The set of running servers is unchanged, so in the last two cases pipewire is down here. It
    // must still be the only one tried: a named back end does not fall back to another.
    AudioOptions named;
    named.api = "pipewire";
    table.Open(named, &error);
    EXPECT_EQ(servers.tried, std::vector<std::string>{"pipewire"});
  }
}

// All three servers are up, so a fall back to the automatic choice would show as jack in the tried
// list. Without a native back end of that name, "pipewire" reaches pulse through its alias, and
// the list records the back end's own name rather than the alias.
TEST(OutputBackends, ANamedBackEndIsOpenedAloneByNameOrAlias) {
  const struct {
    const char* api;
    const char* opened;  // null: refused without trying any
  } cases[] = {{"pulse", "pulse"}, {"pipewire", "pulse"}, {"pulseaudio", "pulse"}, {"alsa", "alsa"}, {"nosuch", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.api);
    FakeServers servers;
    servers.up = {"jack", "pulse", "alsa"};
    const OutputBackends table = servers.Table();
    AudioOptions options;
    options.api = c.api;
    std::string error;
    auto out = table.Open(options, &error);
    if (c.opened == nullptr) {
      EXPECT_EQ(out, nullptr);
      EXPECT_TRUE(servers.tried.empty());
      EXPECT_NE(error.find(c.api), std::string::npos) << error;
    } else {
      EXPECT_NE(out, nullptr) << error;
      EXPECT_EQ(servers.tried, std::vector<std::string>{c.opened});
    }
  }
}

// The server flag is what keeps these out of the automatic choice. With only them in the table,
// Open must fail with a message instead of quietly playing to null or a file.
TEST(OutputBackends, TheProgramsOwnOutputsAreNeverTheAutomaticChoice) {
  const OutputBackends table = BuiltinBackends();
  for (const char* name : {audio_option::kNull, audio_option::kWav, audio_option::kOffline}) {
    const OutputBackend* b = table.Find(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->server) << name;
  }
  AudioOptions options;  // no api: a server is wanted, and there is none
  std::string error;
  EXPECT_EQ(table.Open(options, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(OutputBackends, DeviceListNamesEachBackEndItsDevicesAndTheDefault) {
  OutputBackends table = BuiltinBackends();
  OutputBackend card;
  card.name = "card";
  card.displayName = "Card";
  card.server = true;
  // The three values are the id, the name and whether it is the default, printed as "1: Headphones
  // (default)".
  card.listDevices = [](std::vector<OutputDeviceInfo>* d, std::string*) {
    d->push_back({"0", "Speakers", false});
    d->push_back({"1", "Headphones", true});
    return true;
  };
  table.Add(card);
  // A copy of card, so it is a server too; only its names and its failing list differ.
  OutputBackend gone = card;
  gone.name = "gone";
  gone.displayName = "Gone";
  gone.listDevices = [](std::vector<OutputDeviceInfo>*, std::string* e) {
    *e = "server not running";
    return false;
  };
  table.Add(gone);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  // One back end that cannot list its devices does not make the whole listing fail; its reason is
  // printed in place of the devices.
  EXPECT_TRUE(ListAudioDevices(table, out));
  // The stream has to be closed before text and size are read, since open_memstream brings them up
  // to date only on a flush or close.
  std::fclose(out);
  const std::string listed(text, size);
  // The buffer belongs to the caller and comes from malloc; listed already holds its own copy.
  std::free(text);
  EXPECT_EQ(listed,
            "Card (--audio-api=card)\n  0: Speakers\n  1: Headphones (default)\n"
            "Gone (--audio-api=gone)\n  unavailable: server not running\n");

  EXPECT_FALSE(ListAudioDevices(BuiltinBackends(), stdout)) << "the program's own outputs have no devices";
}

}  // namespace
}  // namespace tessarine
