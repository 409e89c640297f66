/*
 * Checks how command-line arguments become audio options and how SoundSystem::Open turns those
 * options into a working output, or into null and an error text. The playback tests share one
 * helper that gives them a voice of constant level, so a correct mix can be recognised by a single
 * sample value. Each output is then observed where its result shows: offline in the blocks the
 * test pulls, null output in the voice's status, and WAV output in the file read back after the
 * system is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/WavReader.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {
namespace {

TEST(AudioOptions, ParsesEachOptionAndRefusesBadValues) {
  struct Case {
    const char* arg;
    AudioOptionResult result;
  };
  // Names must match up to the equals sign, so "--audio-outputs" is left to other parsers. Numbers
  // must be used up to their end: "12x" is refused for its tail, plain 12 for its value.
  const Case cases[] = {
      {"--audio-output=null", AudioOptionResult::Taken},  {"--audio-output=wav:/tmp/x.wav", AudioOptionResult::Taken},
      {"--audio-output=rtaudio", AudioOptionResult::Taken}, {"--audio-output=wav:", AudioOptionResult::Invalid},
      {"--audio-output=alsa", AudioOptionResult::Invalid},  {"--audio-frames=128", AudioOptionResult::Taken},
      {"--audio-frames=12", AudioOptionResult::Invalid},    {"--audio-frames=12x", AudioOptionResult::Invalid},
      {"--audio-api=jack", AudioOptionResult::Taken},       {"--audio-device=2", AudioOptionResult::Taken},
      {"setup.tsn", AudioOptionResult::NotAudio},           {"--audio-outputs=null", AudioOptionResult::NotAudio},
  };
  for (const Case& c : cases) {
    AudioOptions o;
    std::string error;
    EXPECT_EQ(ParseAudioOption(c.arg, &o, &error), c.result) << c.arg;
    // NotAudio is no failure: like Taken it leaves the error text empty.
    EXPECT_EQ(error.empty(), c.result != AudioOptionResult::Invalid) << c.arg;
  }
  AudioOptions o;
  std::string error;
  // Both calls fill the same options, so the second must keep what the first stored. The path is
  // everything after "wav:", space included.
  ParseAudioOption("--audio-output=wav:out dir/a.wav", &o, &error);
  ParseAudioOption("--audio-frames=64", &o, &error);
  EXPECT_EQ(o.kind, AudioOptions::Kind::WavFile);
  EXPECT_EQ(o.wavPath, "out dir/a.wav");
  EXPECT_EQ(o.frames, 64u);
}

// Fills a sample with 1000 equal values and returns a duplicate of it to play; the original goes
// to the caller through `sample`. Checks use EXPECT because gtest's ASSERT macros need a function
// returning void.
std::unique_ptr<SoundBuffer> DcVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = 1;
  f.samplesPerSec = 44100;
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  BufferDesc desc;
  desc.format = &f;
  // 1000 mono frames of 2 bytes, plus one byte that the fill loop leaves untouched.
  desc.bufferBytes = 2001;
  EXPECT_EQ(device.CreateSoundBuffer(desc, sample), ds::kOk);
  void* mem;
  std::uint32_t bytes;
  (*sample)->Lock(&mem, &bytes);
  auto* s = static_cast<std::int16_t*>(mem);
  for (int i = 0; i < 1000; ++i) s[i] = 16384;
  (*sample)->Unlock(mem, bytes);
  std::unique_ptr<SoundBuffer> v;
  EXPECT_EQ(device.DuplicateSoundBuffer(**sample, &v), ds::kOk);
  return v;
}

TEST(SoundSystem, OfflinePullsWhatTheDeviceMixes) {
  AudioOptions o;
  o.kind = AudioOptions::Kind::Offline;
  o.offlineRate = 48000;
  std::string error;
  auto system = SoundSystem::Open(o, nullptr, &error);
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->Offline(), nullptr);
  EXPECT_EQ(system->Device().OutputRate(), 48000u);
  std::unique_ptr<SoundBuffer> sample;
  auto v = DcVoice(system->Device(), &sample);
  v->Play(ds::kPlayLooping);
  // Any block length, one after another.
  for (std::uint32_t n : {1u, 7u, 300u, 4096u}) {
    std::vector<std::int16_t> out(2 * n);
    system->Offline()->PullInt16(out.data(), n);
    // The last value is the right channel of the last frame. With n = 1 it shows that the voice
    // starts at full level; 4096 frames cross the loop's seam several times, as one pass lasts
    // about 1088 frames at 48000 Hz.
    EXPECT_EQ(out[2 * n - 1], 16384) << n;
  }
}

TEST(SoundSystem, ServerOutputMissingFails) {
  std::string error;
  EXPECT_EQ(SoundSystem::Open(AudioOptions{}, nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
  AudioOptions o;
  o.kind = AudioOptions::Kind::WavFile;
  o.wavPath = "/nonexistent/dir/out.wav";
  // The error text still holds the first failure's message, so only the null result tells here.
  EXPECT_EQ(SoundSystem::Open(o, nullptr, &error), nullptr);
}

TEST(SoundSystem, NullOutputAdvancesVoicesInRealTime) {
  AudioOptions o;
  o.kind = AudioOptions::Kind::Null;
  o.frames = 64;
  std::string error;
  auto system = SoundSystem::Open(o, nullptr, &error);
  ASSERT_NE(system, nullptr);
  std::unique_ptr<SoundBuffer> sample;
  auto v = DcVoice(system->Device(), &sample);  // 1000 frames, about 23 ms
  v->Play(0);
  std::uint32_t status = ds::kStatusPlaying;
  // Nothing pulls audio here, so the output must advance the voice by itself. The wait ends with
  // the pass; 400 sleeps of 5 ms only bound a failing run at about two seconds.
  for (int i = 0; i < 400 && (status & ds::kStatusPlaying); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    v->GetStatus(&status);
  }
  EXPECT_EQ(status & ds::kStatusPlaying, 0u);
}

TEST(SoundSystem, WavFileOutputWritesAReadableFile) {
  // The process id keeps test runs side by side from sharing a file.
  const std::string path = "/tmp/tess-wavout-" + std::to_string(::getpid()) + ".wav";
  {
    AudioOptions o;
    o.kind = AudioOptions::Kind::WavFile;
    o.wavPath = path;
    o.frames = 64;
    std::string error;
    auto system = SoundSystem::Open(o, nullptr, &error);
    ASSERT_NE(system, nullptr) << error;
    std::unique_ptr<SoundBuffer> sample;
    auto v = DcVoice(system->Device(), &sample);
    v->Play(ds::kPlayLooping);
    // Sleeps for 60 ms although only 20 ms are required below, which leaves room for a slow start.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff, data;
  ASSERT_EQ(OpenWave(path, &file, &format, &riff), wav::kOk);
  EXPECT_EQ(format->channels, 2);
  EXPECT_EQ(format->bitsPerSample, 16);
  EXPECT_EQ(format->samplesPerSec, 44100u);
  ASSERT_EQ(FindData(*file, &data, riff), wav::kOk);
  // 44100 frames of 4 bytes, divided by 50, are 3528 bytes or 882 frames.
  EXPECT_GE(data.size, 44100u * 4 / 50);  // at least 20 ms written
  EXPECT_EQ(data.size % 4, 0u);
  std::vector<std::uint8_t> bytes(data.size);
  std::uint32_t read = 0;
  ASSERT_EQ(ReadData(*file, data.size, bytes.data(), &data, &read), wav::kOk);
  int loud = 0;
  // Joins each little-endian byte pair; 1000 hits are asked of at least 1764 values, so some
  // silence before the voice starts is allowed.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) loud += (bytes[i] | bytes[i + 1] << 8) == 16384;
  EXPECT_GT(loud, 1000);
  CloseWave(&file, &format);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tessarine
