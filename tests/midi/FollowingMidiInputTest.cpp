// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes/MidiFakes.h"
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

  struct Waker final : MidiWaker {
    void Wake() override { ++wakes; }
    int wakes = 0;
  } waker;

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
          auto input = std::make_unique<fakes::ScriptedMidiInput>(api, &log);
          input->sources = {api + " source"};
          latest = input.get();
          return input;
        },
        [this] {
          return FollowingMidiInput::Sound{soundApi, soundPlaying};
        },
        [this](const std::string& line) { told.push_back(line); }, &waker);
  }
  fakes::ScriptedMidiInput& Latest() { return *static_cast<fakes::ScriptedMidiInput*>(latest); }
};

using Log = std::vector<std::string>;

struct CountingSink final : MidiChunkSink {
  void OnChunk(int source, const MidiChunk&) override { sources.push_back(source); }
  std::vector<int> sources;
};

// "source byte" for each chunk, "source gone" for a SourceGone.
struct LogSink final : MidiChunkSink {
  void OnChunk(int source, const MidiChunk& chunk) override {
    log.push_back(std::to_string(source) + (chunk.SourceGone() ? " gone" : " " + std::to_string(chunk.bytes[0])));
  }
  Log log;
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
  s.Latest().Queue({0x90}, 7);  // what arrives now reaches the program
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

// An input moved away from hands over what it still had queued, then ends
// each source that brought anything, before the new input's first chunk:
// the router lets go of their notes, and a source of the new input with the
// same number starts afresh.
TEST(FollowingMidiInput, AnInputMovedAwayFromEndsItsSourcesBeforeTheNewOnesChunks) {
  FakeSystems s;
  s.present = {{"alsa", true}, {"jack", true}};
  s.soundApi = "pulse";
  auto midi = s.Make();
  std::string error;
  ASSERT_TRUE(midi->Open(&error));
  fakes::ScriptedMidiInput& alsa = s.Latest();
  alsa.Queue({0x90}, 1);
  alsa.Queue({0x91}, 2);
  LogSink sink;
  midi->Drain(sink);
  alsa.Queue({0x80}, 2);  // arrived, not drained yet
  const int wakesBefore = s.waker.wakes;

  s.soundApi = "jack";
  midi->Poll();
  ASSERT_EQ(midi->ApiName(), "jack");
  EXPECT_GT(s.waker.wakes, wakesBefore) << "the GUI thread must drain what was let go";
  s.Latest().Queue({0x92}, 1);
  sink.log.clear();
  midi->Drain(sink);
  EXPECT_EQ(sink.log, (Log{"2 128", "1 gone", "2 gone", "1 146"}));
  sink.log.clear();
  midi->Drain(sink);
  EXPECT_TRUE(sink.log.empty()) << "told once";
}

TEST(FollowingMidiInput, ChangingTheSourceEndsTheSourcesChosenBefore) {
  FakeSystems s;
  s.present = {{"alsa", true}};
  auto midi = s.Make();
  std::string error;
  ASSERT_TRUE(midi->Open(&error));
  fakes::ScriptedMidiInput& alsa = s.Latest();
  alsa.Queue({0x90}, 3);
  LogSink sink;
  midi->Drain(sink);
  alsa.Queue({0x80}, 3);
  midi->SelectSource("Pads");
  EXPECT_EQ(s.log.back(), "select Pads");
  alsa.Queue({0x90}, 4);  // from the source chosen now
  sink.log.clear();
  midi->Drain(sink);
  EXPECT_EQ(sink.log, (Log{"3 128", "3 gone", "4 144"}));
}

// When its JACK server goes, the input's notes go with it at once, even
// while the sound is away too: held on, they would sound again once the
// server is back.
TEST(FollowingMidiInput, ALostInputsSourcesEndAtTheNextPollWhereverTheSoundIs) {
  FakeSystems s;
  s.present = {{"jack", true}};
  s.soundApi = "jack";
  auto midi = s.Make();
  std::string error;
  ASSERT_TRUE(midi->Open(&error));
  s.Latest().Queue({0x90}, 0);
  LogSink sink;
  midi->Drain(sink);
  s.Latest().lost = true;
  s.present["jack"] = false;
  s.soundPlaying = false;
  EXPECT_EQ(midi->Problem(), "the JACK server stopped");
  midi->Poll();
  sink.log.clear();
  midi->Drain(sink);
  EXPECT_EQ(sink.log, (Log{"0 gone"}));
  EXPECT_EQ(midi->Problem(), "");  // not tried again yet: the sound is away
  s.soundPlaying = true;
  midi->Poll();
  EXPECT_EQ(midi->Problem(), "no jack");
}

TEST(FollowingMidiInput, TheDroppedCountAddsUpAcrossInputsAndIsToldOnce) {
  FakeSystems s;
  s.present = {{"alsa", true}, {"jack", true}};
  s.soundApi = "pulse";
  auto midi = s.Make();
  std::string error;
  ASSERT_TRUE(midi->Open(&error));
  CountingSink sink;
  midi->Drain(sink);
  EXPECT_EQ(midi->Dropped(), 0u);
  EXPECT_TRUE(s.told.empty());
  s.Latest().dropped = 3;
  midi->Drain(sink);
  EXPECT_EQ(midi->Dropped(), 3u);
  ASSERT_EQ(s.told.size(), 1u);
  EXPECT_EQ(s.told[0],
            "tessarine: 3 MIDI messages were lost: more came at once than could be taken in (MIDI Input... shows "
            "the count)");
  s.Latest().dropped = 5;
  midi->Drain(sink);
  EXPECT_EQ(s.told.size(), 1u);
  // The count of an input let go stays.
  s.soundApi = "jack";
  midi->Poll();
  s.Latest().dropped = 2;
  EXPECT_EQ(midi->Dropped(), 7u);
  midi->Drain(sink);
  EXPECT_EQ(s.told.size(), 2u) << "the move's line, and no second loss line";
}

// --midi-input=none, or "none" stored: nothing opened (no port to find),
// and a source chosen later in the dialog opens the input then, once the
// sound plays.
TEST(FollowingMidiInput, OffOpensNothingUntilASourceIsChosen) {
  FakeSystems s;
  s.present = {{"alsa", true}, {"jack", true}};
  s.soundApi = "jack";
  auto midi = s.Make("", "none");
  std::string error;
  EXPECT_TRUE(midi->Open(&error));
  midi->Poll();
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(midi->Problem(), "");
  EXPECT_TRUE(midi->Sources().empty());

  s.soundPlaying = false;
  midi->SelectSource("");
  EXPECT_TRUE(s.log.empty()) << "the sound's client takes the name first";
  s.soundPlaying = true;
  midi->Poll();
  EXPECT_EQ(s.log, (Log{"open jack", "select "}));
  EXPECT_FALSE(midi->Lost());
  EXPECT_EQ(s.told, (Log{"tessarine: MIDI input on jack now"}));
}

}  // namespace
}  // namespace tessarine
