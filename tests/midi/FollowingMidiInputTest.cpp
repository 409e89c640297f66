// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midi/FollowingMidiInput.h"

namespace tessarine {
namespace {

// MIDI systems that open or not as the test says; every open, close and
// choice of source lands in one log.
struct FakeSystems {
  std::map<std::string, bool> present;  // api -> a system is there
  std::vector<std::string> log;
  std::string soundApi;
  bool soundPlaying = true;
  std::vector<std::string> told;
  MidiInput* latest = nullptr;

  class Input final : public MidiInput {
   public:
    Input(FakeSystems& s, std::string api) : systems(s), api_(std::move(api)) {}
    ~Input() override { systems.log.push_back("close " + api_); }
    void Drain(MidiChunkSink& sink) override {
      MidiChunk chunk{};
      chunk.size = 1;
      chunk.bytes[0] = 0x90;
      sink.OnChunk(7, chunk);
    }
    void Poll() override { systems.log.push_back("poll " + api_); }
    std::vector<std::string> Sources() override { return {api_ + " source"}; }
    void SelectSource(const std::string& source) override { systems.log.push_back("select " + source); }
    std::string ApiName() const override { return api_; }
    bool Lost() const override { return lost; }
    bool lost = false;

   private:
    FakeSystems& systems;
    std::string api_;
  };

  std::unique_ptr<FollowingMidiInput> Make(const std::string& fixedApi = "", const std::string& source = "") {
    MidiOptions options;
    options.api = fixedApi;
    return std::make_unique<FollowingMidiInput>(
        options, source,
        [this](const std::string& api, std::string* error) -> std::unique_ptr<MidiInput> {
          log.push_back("open " + api);
          if (!present[api]) {
            *error = "no " + api;
            return nullptr;
          }
          auto input = std::make_unique<Input>(*this, api);
          latest = input.get();
          return input;
        },
        [this] {
          return FollowingMidiInput::Sound{soundApi, soundPlaying};
        },
        [this](const std::string& line) { told.push_back(line); });
  }
  Input& Latest() { return *static_cast<Input*>(latest); }
};

using Log = std::vector<std::string>;

struct CountingSink final : MidiChunkSink {
  void OnChunk(int source, const MidiChunk&) override { sources.push_back(source); }
  std::vector<int> sources;
};

TEST(FollowingMidiInput, MovesToJackWhenTheSoundDoes) {
  FakeSystems s;
  s.present = {{"alsa", true}, {"jack", true}};
  s.soundApi = "pulse";
  auto midi = s.Make("", "Pads");
  std::string error;
  ASSERT_TRUE(midi->Open(&error));
  EXPECT_EQ(midi->ApiName(), "alsa");
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"open alsa", "select Pads", "poll alsa"}));
  EXPECT_TRUE(s.told.empty());

  // The sound found a JACK server (or moved to one): the MIDI input follows,
  // with the same source, and the ALSA one goes once JACK's is there.
  s.log.clear();
  s.soundApi = "jack";
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"poll alsa", "open jack", "select Pads", "close alsa"}));
  EXPECT_EQ(midi->ApiName(), "jack");
  EXPECT_EQ(midi->Sources(), (std::vector<std::string>{"jack source"}));
  EXPECT_EQ(s.told, (Log{"tessarine: MIDI input on jack now"}));
  s.log.clear();
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"poll jack"}));
}

TEST(FollowingMidiInput, NoMidiSystemAtTheStartWaitsForAJackServer) {
  FakeSystems s;
  s.soundApi = "";  // no sound output yet either
  auto midi = s.Make();
  std::string error;
  EXPECT_FALSE(midi->Open(&error));
  EXPECT_EQ(error, "no alsa");
  EXPECT_EQ(midi->ApiName(), "alsa");
  EXPECT_TRUE(midi->Lost());
  CountingSink sink;
  midi->Drain(sink);
  EXPECT_TRUE(sink.sources.empty());
  EXPECT_TRUE(midi->Sources().empty());

  // No sequencer comes later on its own: not tried again while the sound
  // plays elsewhere.
  s.soundApi = "pulse";
  midi->Poll();
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"open alsa"}));

  // The sound finds JACK; its MIDI is tried at every poll, silently, until
  // it opens.
  s.soundApi = "jack";
  midi->Poll();
  midi->Poll();
  EXPECT_TRUE(s.told.empty());
  s.present["jack"] = true;
  midi->SelectSource("Keys");  // chosen meanwhile in the dialog
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"open alsa", "open jack", "open jack", "open jack", "select Keys"}));
  EXPECT_EQ(s.told.size(), 1u);
  EXPECT_FALSE(midi->Lost());
  midi->Drain(sink);
  EXPECT_EQ(sink.sources, (std::vector<int>{7}));
}

TEST(FollowingMidiInput, ALostJackServerIsOpenedAgainOnceItIsBack) {
  FakeSystems s;
  s.present = {{"alsa", true}, {"jack", true}};
  s.soundApi = "pulse";
  auto midi = s.Make("jack");  // --midi-api=jack, whatever the sound does
  std::string error;
  ASSERT_TRUE(midi->Open(&error));
  s.Latest().lost = true;
  s.present["jack"] = false;
  s.log.clear();
  // The dead client is closed at once (it holds the client name, and its
  // notes are let go with it) and never polled. While the sound is away
  // too, nothing new is opened: its client is left to take the name on the
  // new server first.
  s.soundPlaying = false;
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"close jack"}));
  s.soundPlaying = true;
  midi->Poll();
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"close jack", "open jack", "open jack"}));
  EXPECT_TRUE(midi->Lost());
  EXPECT_EQ(midi->ApiName(), "jack");
  s.present["jack"] = true;
  midi->Poll();
  EXPECT_FALSE(midi->Lost());
  EXPECT_EQ(s.log.back(), "select ");
  EXPECT_EQ(s.told, (Log{"tessarine: MIDI input on jack now"}));
}

}  // namespace
}  // namespace tessarine
