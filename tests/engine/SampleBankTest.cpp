// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "fakes/EngineRig.h"
#include "audio/mixer/MixerDevice.h"

namespace tessarine::test {
namespace {

using namespace fakes;

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("s" + std::to_string(i) + ".wav");
  return names;
}

TEST(SampleBank, EveryKeyGetsItsOwnVoiceOfItsSample) {
  EngineRig rig(Names(3));
  EXPECT_TRUE(rig.notes.notes.empty());
  EXPECT_EQ(rig.engine.SampleCount(), 3);
  EXPECT_EQ(rig.device.AliveCount(false), 3);
  EXPECT_EQ(rig.device.AliveCount(true), kKeyCount);
  ASSERT_EQ(rig.device.descs.size(), 3u);
  const BufferDesc& desc = rig.device.descs[0];
  EXPECT_EQ(desc.flags, 0x80E2u);
  EXPECT_EQ(desc.bufferBytes, 64u * 2 + 1);
  // The data fills all but the buffer's last byte.
  const auto& data = *rig.device.all[0]->data;
  EXPECT_EQ(data[0], 1000 & 0xFF);
  EXPECT_EQ(data[1], 1000 >> 8);
  EXPECT_EQ(data[127], 1000 >> 8);
  EXPECT_EQ(data[128], 0xEE);
  EXPECT_TRUE(rig.device.all[0]->fillEnded);
  // Two keys of one sample play independently.
  rig.engine.KeyDown(1);
  EXPECT_TRUE(rig.Voice(1).playing);
  EXPECT_FALSE(rig.Voice(2).playing);
  EXPECT_EQ(rig.Voice(1).data, rig.Voice(2).data);
}

TEST(SampleBank, OwnSampleRateDoesNotChangeThePlaybackRate) {
  EngineRig rig(kNoSounds);
  WriteFile(rig.folder.path / "slow.wav", WavBytes(std::vector<std::int16_t>(8, 0), 2, 22050));
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  ASSERT_EQ(rig.device.descs.size(), 1u);
  EXPECT_EQ(rig.device.descs[0].bufferBytes, 17u);
  rig.engine.KeyDown(0);
  EXPECT_EQ(rig.Voice(0).frequency, 44100u);
}

TEST(SampleBank, FolderWithoutSoundsLeavesEveryKeySilentWithoutMessages) {
  EngineRig rig(kNoSounds);
  WriteFile(rig.folder.path / "notes.txt", {1, 2, 3});
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.engine.SampleCount(), 0);
  EXPECT_TRUE(rig.notes.notes.empty());
  for (int k = 0; k < kKeyCount; ++k) EXPECT_FALSE(rig.engine.HasVoice(k));
}

TEST(SampleBank, BrokenFileIsToldOnceAfterAllWereTried) {
  EngineRig rig(kNoSounds);
  const auto names = Names(10);
  for (int i = 0; i < 10; ++i)
    WriteFile(rig.folder.path / names[i], i == 2 ? std::vector<std::uint8_t>{'J', 'U', 'N', 'K'}
                                                 : WavBytes({1, 2, 3, 4}));
  rig.setup.keys[5].sampleIndex = 2;
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.notes.notes, (std::vector<std::string>{"Failed to load some sounds."}));
  EXPECT_EQ(rig.engine.SampleCount(), 10);
  EXPECT_FALSE(rig.engine.HasSample(2));
  EXPECT_TRUE(rig.engine.HasSample(9));
  EXPECT_FALSE(rig.engine.HasVoice(5));
  EXPECT_TRUE(rig.engine.HasVoice(6));
  rig.setup.selectedKey = 6;
  rig.engine.AssignSample(2);  // an entry that failed gives no voice
  EXPECT_FALSE(rig.engine.HasVoice(6));
  EXPECT_EQ(rig.panel.numbers[6], 3);
  rig.engine.KeyDown(6);
  EXPECT_FALSE(rig.engine.IsFlaggedSounding(6));
}

// The software device with a small memory ceiling: sounds past it fail to
// load like a broken file, told once, and the program goes on.
TEST(SampleBank, SoundsPastTheMemoryCeilingFailToLoadWithOneNote) {
  TempFolder folder;
  const auto names = Names(4);
  // 1000 mono 16-bit frames each: 2016 bytes once stored with their padding.
  for (const auto& name : names) WriteFile(folder.path / name, WavBytes(std::vector<std::int16_t>(1000, 3000)));
  FakePanel panel;
  MixerDevice device(44100);
  device.SetSampleMemoryLimit(3 * 2016);
  RecordingNotes notes;
  OfflinePlay play(&device, &panel, notes);
  SoundEngine& engine = play.engine;
  for (int k = 0; k < kKeyCount; ++k) play.setup.keys[k].sampleIndex = static_cast<std::int16_t>(k % 4);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "reload: what was released is free again");
    notes.notes.clear();
    ASSERT_TRUE(play.LoadSoundFolder(folder.path.string()));
    EXPECT_EQ(notes.notes, (std::vector<std::string>{"Failed to load some sounds."}));
    EXPECT_EQ(engine.SampleCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(engine.HasSample(i), i < 3) << i;
    EXPECT_EQ(device.SampleMemory(), 3u * 2016);
    EXPECT_TRUE(engine.HasVoice(0));
    EXPECT_FALSE(engine.HasVoice(3));
    engine.KeyDown(0);
    EXPECT_TRUE(engine.IsSounding(0));
    engine.KeyUp(0);
  }
  device.SetSampleMemoryLimit(4 * 2016);
  notes.notes.clear();
  ASSERT_TRUE(play.LoadSoundFolder(folder.path.string()));
  EXPECT_TRUE(notes.notes.empty());
  EXPECT_TRUE(engine.HasSample(3));
  EXPECT_TRUE(engine.HasVoice(3));
}

// Memory that runs out while a sound loads fails that sound as the ceiling
// would: the others load, one note says so, and nothing crashes.
TEST(SampleBank, AnAllocationThatFailsWhileLoadingFailsThatSound) {
  EngineRig rig(kNoSounds);
  const auto names = Names(4);
  for (const auto& name : names) WriteFile(rig.folder.path / name, WavBytes({1, 2, 3, 4}));
  rig.setup.keys[7].sampleIndex = 2;
  rig.device.throwOnCreate = 3;
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.notes.notes, (std::vector<std::string>{"Failed to load some sounds."}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.engine.HasSample(i), i != 2) << i;
  EXPECT_FALSE(rig.engine.HasVoice(7));
  EXPECT_TRUE(rig.engine.HasVoice(0));
}

// Big sounds in a folder: sparse files, so they take no disk.
void WriteSilentWavs(const std::filesystem::path& folder, int count, std::uint32_t dataBytes) {
  for (int i = 0; i < count; ++i) {
    std::vector<std::uint8_t> header = WavBytes({});
    for (int b = 0; b < 4; ++b) {
      header[4 + b] = static_cast<std::uint8_t>((36 + dataBytes) >> (8 * b));
      header[40 + b] = static_cast<std::uint8_t>(dataBytes >> (8 * b));
    }
    const auto path = folder / ("big" + std::to_string(100 + i) + ".wav");
    WriteFile(path, header);
    std::filesystem::resize_file(path, header.size() + dataBytes);
  }
}

// Pages of the address space (first) and of data and stack (sixth).
std::uint64_t UsedBytes(int field) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t v[6] = {};
  for (auto& x : v) statm >> x;
  return v[field] * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Under a limit of the process's own (address space, data), loading stops
// short of it: the sounds that fit load, the rest fail with the one note,
// and memory is left for the window to show that note.
TEST(SampleBank, LoadingStopsShortOfTheProcesssOwnMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory makes a limit on the address space meaningless";
#endif
  TempFolder folder;
  constexpr int kSounds = 40;
  constexpr std::uint32_t kSoundBytes = 4u << 20;  // 160 MB in all
  WriteSilentWavs(folder.path, kSounds, kSoundBytes);
  enum Answer { kStoppedShort = 0, kNoNote = 1, kNothingLoaded = 2, kAllLoaded = 3, kNoRoomLeft = 4, kNoLimit = 5 };
  struct Case {
    const char* name;
    int resource;
    int usedField;
  };
  for (const Case& c : {Case{"address space", RLIMIT_AS, 0}, Case{"data", RLIMIT_DATA, 5}}) {
    SCOPED_TRACE(c.name);
    const pid_t child = fork();
    if (child == 0) {
      FakePanel panel;
      MixerDevice device(44100);
      RecordingNotes notes;
      OfflinePlay play(&device, &panel, notes);
      const std::uint64_t limit = UsedBytes(c.usedField) + (120u << 20);
      const struct rlimit r = {limit, limit};
      if (setrlimit(c.resource, &r) != 0) _exit(kNoLimit);
      if (!play.LoadSoundFolder(folder.path.string())) _exit(kNothingLoaded);
      if (notes.notes != std::vector<std::string>{"Failed to load some sounds."}) _exit(kNoNote);
      int loaded = 0;
      for (int i = 0; i < kSounds; ++i) loaded += play.engine.HasSample(i) ? 1 : 0;
      if (loaded == 0) _exit(kNothingLoaded);
      if (loaded == kSounds) _exit(kAllLoaded);
      // What a window and its note box take, and some.
      try {
        std::vector<char> window(32u << 20, 1);
        if (window.back() != 1) _exit(kNoRoomLeft);
      } catch (const std::bad_alloc&) {
        _exit(kNoRoomLeft);
      }
      _exit(kStoppedShort);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kStoppedShort);
  }
}

TEST(SampleBank, RefusedBufferNamesThePathAndTheSignedCode) {
  EngineRig rig(kNoSounds);
  rig.device.createResult = mixer::kBadFormat;
  WriteFile(rig.folder.path / "odd.wav", WavBytes({1, 2}));
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  const std::string path = rig.folder.path.string() + "/odd.wav";
  EXPECT_EQ(rig.notes.notes, (std::vector<std::string>{"Could not load sound:\n" + path + "\nError: -2005401500",
                                                       "Failed to load some sounds."}));
}

TEST(SampleBank, FailedDuplicationIsToldOnce) {
  EngineRig rig(kNoSounds);
  WriteFile(rig.folder.path / "a.wav", WavBytes({1, 2}));
  rig.device.duplicateFailures = 3;
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.notes.notes, (std::vector<std::string>{"Failed to correctly duplicate some sound buffers."}));
  EXPECT_FALSE(rig.engine.HasVoice(0));
  EXPECT_FALSE(rig.engine.HasVoice(2));
  EXPECT_TRUE(rig.engine.HasVoice(3));
  EXPECT_EQ(rig.setup.keys[0].voiceReady, 0);
  EXPECT_EQ(rig.setup.keys[3].voiceReady, 1);
}

// The note says what was looked for and what to do, not a Windows library's name.
constexpr const char* kNoDeviceNote =
    "No sound output was found: Tessarine looked for a running JACK server, for PulseAudio or PipeWire, and for an "
    "ALSA sound card, and plays silent for now.\n\nStart a sound server or connect a sound card, then start "
    "Tessarine again. --audio-api=jack, pipewire, pulse or alsa chooses one; tessarine --list-audio-devices shows what is "
    "there.";

TEST(SampleBank, MissingDeviceIsToldAndKeysStaySilent) {
  // Only the device is missing: good files are not failed sounds; a broken
  // one still is.
  const struct {
    bool withBrokenFile;
    std::vector<std::string> notes;
  } cases[] = {{false, {kNoDeviceNote}}, {true, {kNoDeviceNote, "Failed to load some sounds."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withBrokenFile ? "with a broken file" : "good files only");
    RecordingNotes notes;
    OfflinePlay play(nullptr, nullptr, notes);
    SoundEngine& engine = play.engine;
    EXPECT_EQ(notes.notes, std::vector<std::string>{kNoDeviceNote});
    TempFolder folder;
    WriteFile(folder.path / "a.wav", WavBytes({1, 2}));
    WriteFile(folder.path / "b.wav", WavBytes({3, 4}));
    if (c.withBrokenFile) WriteFile(folder.path / "broken.wav", {'R', 'I', 'F', 'F'});
    ASSERT_TRUE(play.LoadSoundFolder(folder.path.string()));
    EXPECT_EQ(notes.notes, c.notes);
    EXPECT_FALSE(engine.HasVoice(0));
    engine.KeyDown(0);
    engine.Tick();
    EXPECT_FALSE(engine.AnyFlaggedSounding());
  }
}

TEST(SampleBank, ReloadReleasesEveryVoiceEvenOfKeysPastTheOldList) {
  EngineRig rig({"a.wav"});
  rig.setup.selectedKey = 4;
  rig.engine.AssignSample(3);  // past the list: the key keeps its old voice
  ASSERT_TRUE(rig.engine.HasVoice(4));
  FakeVoiceState& old = rig.Voice(4);
  for (const char* name : {"b.wav", "c.wav"}) WriteFile(rig.folder.path / name, WavBytes({1, 2}));
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_FALSE(old.alive);
  EXPECT_FALSE(rig.engine.HasVoice(4));  // entry 3 does not exist in the new list either
  EXPECT_EQ(rig.device.AliveCount(true), kKeyCount - 1);
  EXPECT_EQ(rig.device.AliveCount(false), 3);
}

}  // namespace
}  // namespace tessarine::test
