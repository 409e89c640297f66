// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted stand-ins for what the sound engine talks to beside the platform
// services (those are in PlatformFakes.h).
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/EnginePanel.h"
#include "audio/mixer/SoundDevice.h"
#include "recorder/EventRecorder.h"
#include "recorder/PerformanceEvent.h"

namespace tessarine::fakes {

// What a fake buffer was told, kept after the buffer is released.
struct FakeVoiceState {
  int id = 0;
  bool duplicate = false;
  bool alive = true;
  bool playing = false;
  bool looping = false;
  // Holds the last SetCurrentPosition only; playing does not advance it.
  std::uint32_t position = 0;
  std::uint32_t frequency = 0;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  int plays = 0;
  std::uint32_t playFlags = 0;  // of the last Play
  int stops = 0;
  std::vector<std::int32_t> volumes;  // every SetVolume, in order
  // Shared by an original and its duplicates, so bytes filled through one are seen through the
  // others. It is null until the device assigns it after NewState.
  std::shared_ptr<std::vector<std::uint8_t>> data;
  std::uint32_t filledBytes = 0;
  bool fillEnded = false;
  MixerResult playResult = mixer::kOk;  // answered to the next Play, then cleared
  // Unlike playResult this stays in force for each Restore until the test changes it.
  MixerResult restoreResult = mixer::kOk;
  int restores = 0;
};

// A buffer that keeps no state of its own: its calls read and write a FakeVoiceState it shares
// with the device's list. A test can therefore still inspect a voice after the engine has
// destroyed the buffer.
class FakeBuffer : public SoundBuffer {
 public:
  explicit FakeBuffer(std::shared_ptr<FakeVoiceState> s) : state(std::move(s)) {}
  ~FakeBuffer() override {
    // The state outlives the buffer, so the end of its life has to be marked here; AliveCount
    // relies on it.
    state->alive = false;
    state->playing = false;
  }
  // Lends the whole sample block at once. The state must already have its data, which both device
  // methods see to.
  MixerResult BeginFill(void** data, std::uint32_t* bytes) override {
    *data = state->data->data();
    *bytes = static_cast<std::uint32_t>(state->data->size());
    state->filledBytes = *bytes;
    return mixer::kOk;
  }
  MixerResult EndFill(void*, std::uint32_t) override {
    state->fillEnded = true;
    return mixer::kOk;
  }
  MixerResult Play(std::uint32_t flags) override {
    // Counted before the scripted failure is looked at, so plays includes attempts that failed.
    ++state->plays;
    state->playFlags = flags;
    if (state->playResult != mixer::kOk) {
      const MixerResult r = state->playResult;
      // One failure per setting: a retry after Restore succeeds, unless the test sets playResult
      // again.
      state->playResult = mixer::kOk;
      return r;
    }
    state->playing = true;
    state->looping = (flags & mixer::kPlayLooping) != 0;
    return mixer::kOk;
  }
  MixerResult Stop() override {
    ++state->stops;
    // The looping flag is left as it was, so GetStatus can report looping on a stopped buffer.
    state->playing = false;
    return mixer::kOk;
  }
  MixerResult SetCurrentPosition(std::uint32_t p) override {
    state->position = p;
    return mixer::kOk;
  }
  MixerResult SetFrequency(std::uint32_t hz) override {
    // Refuses a rate outside the limits and keeps the old one, so a caller that fails to clamp
    // shows up as an unchanged frequency.
    if (hz < mixer::kMinFrequency || hz > mixer::kMaxFrequency) return mixer::kInvalidParam;
    state->frequency = hz;
    return mixer::kOk;
  }
  MixerResult GetFrequency(std::uint32_t* hz) override {
    *hz = state->frequency;
    return mixer::kOk;
  }
  MixerResult SetVolume(std::int32_t v) override {
    state->volume = v;
    // The full list lets a test follow a fade step by step, where volume shows just its end.
    state->volumes.push_back(v);
    return mixer::kOk;
  }
  MixerResult SetPan(std::int32_t p) override {
    state->pan = p;
    return mixer::kOk;
  }
  MixerResult GetStatus(std::uint32_t* status) override {
    *status = (state->playing ? mixer::kStatusPlaying : 0) | (state->looping ? mixer::kStatusLooping : 0);
    return mixer::kOk;
  }
  MixerResult Restore() override {
    ++state->restores;
    return state->restoreResult;
  }

  std::shared_ptr<FakeVoiceState> state;
};

// Creates fake buffers and keeps each one's state in creation order, with switches to make
// creation or duplication fail.
class FakeSoundDevice : public SoundDevice {
 public:
  MixerResult CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) override {
    // Stored before any failure, so descs counts attempts. That makes throwOnCreate = 1 hit the
    // first call, while 0 never matches.
    descs.push_back(desc);
    if (descs.size() == throwOnCreate) throw std::bad_alloc();
    if (createResult != mixer::kOk) return createResult;
    auto s = NewState(false);
    // The filler is not zero, so bytes the engine leaves unwritten do not pass for zeros.
    s->data = std::make_shared<std::vector<std::uint8_t>>(desc.bufferBytes, 0xEE);
    *out = std::make_unique<FakeBuffer>(s);
    return mixer::kOk;
  }
  MixerResult DuplicateSoundBuffer(SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) override {
    // Counts down: with 2 set, the first two calls fail and the third succeeds.
    if (duplicateFailures > 0) {
      --duplicateFailures;
      return mixer::kOutOfMemory;
    }
    auto s = NewState(true);
    // The duplicate shares the sample bytes but starts with fresh frequency, volume and pan;
    // nothing else is copied from the original. The cast requires a buffer that came from this
    // fake.
    s->data = static_cast<FakeBuffer&>(original).state->data;
    *out = std::make_unique<FakeBuffer>(s);
    return mixer::kOk;
  }

  std::shared_ptr<FakeVoiceState> NewState(bool duplicate) {
    auto s = std::make_shared<FakeVoiceState>();
    // Taken before the push, so id is also the state's index in all.
    s->id = static_cast<int>(all.size());
    s->duplicate = duplicate;
    all.push_back(s);
    return s;
  }
  // Counts originals or duplicates still held, never both together; a released buffer stays in all
  // but drops out here.
  int AliveCount(bool duplicates) const {
    int n = 0;
    for (const auto& s : all) n += (s->alive && s->duplicate == duplicates) ? 1 : 0;
    return n;
  }

  MixerResult createResult = mixer::kOk;
  // The nth create (from 1) runs out of memory as an allocation does.
  std::size_t throwOnCreate = 0;
  int duplicateFailures = 0;
  std::vector<BufferDesc> descs;
  std::vector<std::shared_ptr<FakeVoiceState>> all;
};

class FakePanel : public EnginePanel {
 public:
  void SetKeyIndicator(int key, int state) override { indicator[key] = state; }
  void SetKeyNumber(int key, int number) override { numbers[key] = number; }
  void RefreshMuteButton(int key) override { muteRefreshes.push_back(key); }
  // Gives the last state set, or -1 for a key the engine never touched, which find tells apart
  // without adding an entry.
  int Indicator(int key) const {
    auto it = indicator.find(key);
    return it == indicator.end() ? -1 : it->second;
  }
  std::map<int, int> indicator;
  std::map<int, int> numbers;
  std::vector<int> muteRefreshes;
};

class FakeRecorder : public EventRecorder {
 public:
  bool IsRecording() const override { return recording; }
  // Appends whatever the recording flag says, so an event sent while recording is false shows up
  // in the list. The first field is stored as 0.
  void Record(std::int16_t key, std::uint8_t type, std::int32_t value) override {
    events.push_back({0, key, type, value});
  }
  bool recording = true;
  std::vector<PerformanceEvent> events;
};

}  // namespace tessarine::fakes
