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
  std::uint32_t position = 0;
  std::uint32_t frequency = 0;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  int plays = 0;
  std::uint32_t playFlags = 0;  // of the last Play
  int stops = 0;
  std::vector<std::int32_t> volumes;  // every SetVolume, in order
  std::shared_ptr<std::vector<std::uint8_t>> data;
  std::uint32_t lockedBytes = 0;
  bool unlocked = false;
  DsResult playResult = ds::kOk;  // answered to the next Play, then cleared
  DsResult restoreResult = ds::kOk;
  int restores = 0;
};

class FakeBuffer : public SoundBuffer {
 public:
  explicit FakeBuffer(std::shared_ptr<FakeVoiceState> s) : state(std::move(s)) {}
  ~FakeBuffer() override {
    state->alive = false;
    state->playing = false;
  }
  DsResult Lock(void** data, std::uint32_t* bytes) override {
    *data = state->data->data();
    *bytes = static_cast<std::uint32_t>(state->data->size());
    state->lockedBytes = *bytes;
    return ds::kOk;
  }
  DsResult Unlock(void*, std::uint32_t) override {
    state->unlocked = true;
    return ds::kOk;
  }
  DsResult Play(std::uint32_t flags) override {
    ++state->plays;
    state->playFlags = flags;
    if (state->playResult != ds::kOk) {
      const DsResult r = state->playResult;
      state->playResult = ds::kOk;
      return r;
    }
    state->playing = true;
    state->looping = (flags & ds::kPlayLooping) != 0;
    return ds::kOk;
  }
  DsResult Stop() override {
    ++state->stops;
    state->playing = false;
    return ds::kOk;
  }
  DsResult SetCurrentPosition(std::uint32_t p) override {
    state->position = p;
    return ds::kOk;
  }
  DsResult SetFrequency(std::uint32_t hz) override {
    if (hz < ds::kMinFrequency || hz > ds::kMaxFrequency) return ds::kErrInvalidParam;
    state->frequency = hz;
    return ds::kOk;
  }
  DsResult GetFrequency(std::uint32_t* hz) override {
    *hz = state->frequency;
    return ds::kOk;
  }
  DsResult SetVolume(std::int32_t v) override {
    state->volume = v;
    state->volumes.push_back(v);
    return ds::kOk;
  }
  DsResult SetPan(std::int32_t p) override {
    state->pan = p;
    return ds::kOk;
  }
  DsResult GetStatus(std::uint32_t* status) override {
    *status = (state->playing ? ds::kStatusPlaying : 0) | (state->looping ? ds::kStatusLooping : 0);
    return ds::kOk;
  }
  DsResult Restore() override {
    ++state->restores;
    return state->restoreResult;
  }

  std::shared_ptr<FakeVoiceState> state;
};

class FakeSoundDevice : public SoundDevice {
 public:
  DsResult CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) override {
    descs.push_back(desc);
    if (descs.size() == throwOnCreate) throw std::bad_alloc();
    if (createResult != ds::kOk) return createResult;
    auto s = NewState(false);
    s->data = std::make_shared<std::vector<std::uint8_t>>(desc.bufferBytes, 0xEE);
    *out = std::make_unique<FakeBuffer>(s);
    return ds::kOk;
  }
  DsResult DuplicateSoundBuffer(SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) override {
    if (duplicateFailures > 0) {
      --duplicateFailures;
      return ds::kErrOutOfMemory;
    }
    auto s = NewState(true);
    s->data = static_cast<FakeBuffer&>(original).state->data;
    *out = std::make_unique<FakeBuffer>(s);
    return ds::kOk;
  }

  std::shared_ptr<FakeVoiceState> NewState(bool duplicate) {
    auto s = std::make_shared<FakeVoiceState>();
    s->id = static_cast<int>(all.size());
    s->duplicate = duplicate;
    all.push_back(s);
    return s;
  }
  int AliveCount(bool duplicates) const {
    int n = 0;
    for (const auto& s : all) n += (s->alive && s->duplicate == duplicates) ? 1 : 0;
    return n;
  }

  DsResult createResult = ds::kOk;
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
  void Record(std::int16_t key, std::uint8_t type, std::int32_t value) override {
    events.push_back({0, key, type, value});
  }
  bool recording = true;
  std::vector<PerformanceEvent> events;
};

}  // namespace tessarine::fakes
