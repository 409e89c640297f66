// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound engine wired to fakes, with a sound folder of small WAV files
// written by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/SoundEngine.h"
#include "engine/SoundList.h"
#include "document/OfflinePlay.h"
#include "document/SoundFolder.h"
#include "fakes/EngineFakes.h"
#include "fakes/PlatformFakes.h"
#include "setup/Setup.h"

namespace tessarine::fakes {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A canonical PCM WAV: RIFF, "fmt " of 16 bytes, "data".
inline std::vector<std::uint8_t> WavBytes(const std::vector<std::int16_t>& samples, int channels = 1,
                                          std::uint32_t rate = 44100) {
  std::vector<std::uint8_t> out;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * 2 * static_cast<std::uint32_t>(channels), 4);
  PutLe(out, 2 * static_cast<std::uint32_t>(channels), 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tess-engine-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

inline const std::vector<std::string> kNoSounds;

// The engine wired as an offline play is, on a fake device, panel and
// recorder.
struct EngineRig {
  explicit EngineRig(std::vector<std::string> soundNames = {"a.wav"}) {
    // Every key plays the first sound unless a test says otherwise.
    for (KeySlot& key : setup.keys) key.sampleIndex = 0;
    for (const auto& name : soundNames) WriteFile(folder.path / name, WavBytes(std::vector<std::int16_t>(64, 1000)));
    EXPECT_TRUE(play.LoadSoundFolder(folder.path.string()));
    recorder.events.clear();
  }

  FakeVoiceState& Voice(int key) {
    auto* buffer = static_cast<FakeBuffer*>(engine.Voice(key));
    EXPECT_NE(buffer, nullptr);
    return *buffer->state;
  }
  // The voice reaches the end of a pass: a pass without looping stops there.
  void EndPass(int key) {
    FakeVoiceState& v = Voice(key);
    if (!v.looping) v.playing = false;
  }
  // A press and a release with `held`.
  void Press(int key) { engine.KeyDown(key, held); }
  void Release(int key) { engine.KeyUp(key, held); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) engine.Tick();
  }
  // Runs ticks up to and including the next fade step.
  void ToNextFadeStep() {
    do engine.Tick();
    while (engine.FadeClock() != kFadeClockPeriod - 1);
  }
  std::vector<std::uint8_t> RecordedTypes() const {
    std::vector<std::uint8_t> t;
    for (const auto& e : recorder.events) t.push_back(e.type);
    return t;
  }

  TempFolder folder;
  FakePanel panel;
  FakeSoundDevice device;
  // What the tests' presses and releases go with (Press, Release).
  HeldModifiers held;
  RecordingNotes notes;
  FakeRecorder recorder;
  OfflinePlay play{&device, &panel, notes, &recorder};
  Setup& setup = play.setup;
  SoundNameList& list = play.soundList;
  SoundEngine& engine = play.engine;
};

}  // namespace tessarine::fakes
