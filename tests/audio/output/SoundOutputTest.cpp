// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/ClockedOutput.h"
#include "audio/output/SoundSystem.h"
#include "audio/wav/WavReader.h"

namespace tessarine {
namespace {

TEST(AudioOptions, ParsesEachOptionAndRefusesBadValues) {
  struct Case {
    const char* arg;
    AudioOptionResult result;
  };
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
    EXPECT_EQ(error.empty(), c.result != AudioOptionResult::Invalid) << c.arg;
  }
  AudioOptions o;
  std::string error;
  ParseAudioOption("--audio-output=wav:out dir/a.wav", &o, &error);
  EXPECT_FALSE(o.framesAsked);
  ParseAudioOption("--audio-frames=64", &o, &error);
  EXPECT_EQ(o.output, audio_option::kWav);
  EXPECT_EQ(o.wavPath, "out dir/a.wav");
  EXPECT_EQ(o.frames, 64u);
  // Asked for, so a sound server's output does not take its own size.
  EXPECT_TRUE(o.framesAsked);
}

// 1000 frames at 44100 Hz, about 23 ms.
std::unique_ptr<SoundBuffer> DcVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample) {
  // At a device rate of 48000 Hz the 1000 frames become about 1088, so a looping voice wraps many
  // times in a longer pull.
  return test::MakeMonoVoice(device, sample, 44100, 1000, test::HalfScaleDc, 1);
}

TEST(SoundSystem, OfflinePullsWhatTheDeviceMixes) {
  AudioOptions o;
  o.output = audio_option::kOffline;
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
    // Index 2n - 1 is the right channel of the last frame, and 16384 is half of 32768, the
    // sample's half scale. It holds even for n = 1: a voice started at full volume does not fade
    // in.
    EXPECT_EQ(out[2 * n - 1], 16384) << n;
  }
}

// The engine starts a voice silent and fades it in with later volume calls:
// nothing of the sample may leak out before the first raise, whatever the
// voice did before, and the raise itself glides up from silence.
TEST(SoundSystem, VoiceStartedSilentIsSilentUntilRaised) {
  // Each value leaves the voice with a different past whose remains, such as an old gain, a
  // running fade or a changed pan, could leak into the silent start.
  enum class Before { Fresh, EndedByItself, StoppedLoud, StoppedQuietThenPanned, StillSounding };
  const struct {
    const char* name;
    Before before;
  } cases[] = {{"fresh duplicate", Before::Fresh},
               {"after a pass that ended", Before::EndedByItself},
               {"after a loud pass was stopped", Before::StoppedLoud},
               {"pan and rate changed while stopped", Before::StoppedQuietThenPanned},
               {"restarted while still sounding", Before::StillSounding}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioOptions o;
    o.output = audio_option::kOffline;
    o.offlineRate = 48000;
    std::string error;
    auto system = SoundSystem::Open(o, nullptr, &error);
    ASSERT_NE(system, nullptr);
    OfflineOutput& out = *system->Offline();
    std::unique_ptr<SoundBuffer> sample;
    auto v = DcVoice(system->Device(), &sample);
    std::vector<float> block(2 * 4800);
    if (c.before != Before::Fresh) {
      v->Play(c.before == Before::EndedByItself ? 0 : ds::kPlayLooping);
      out.Pull(block.data(), 4800);  // 100 ms: a 1000-frame pass has ended
      // Only the two stopped cases get here. StillSounding skips the stop, so that the Play below
      // cuts into a pass that is still loud.
      if (c.before != Before::EndedByItself && c.before != Before::StillSounding) {
        v->Stop();
        out.Pull(block.data(), 4800);  // the stop fade is over
      }
    }
    // Moves pan and rate away from what is set next, so the later calls have to change them on a
    // stopped voice: pan goes from 3000 to -2000.
    if (c.before == Before::StoppedQuietThenPanned) {
      v->SetPan(3000);
      v->SetFrequency(22050);
    }
    v->SetCurrentPosition(0);
    v->SetFrequency(44100);
    v->SetPan(c.before == Before::StoppedQuietThenPanned ? -2000 : 0);
    // Has to come before Play; given afterwards, the first frames could be mixed at the old
    // volume.
    v->SetVolume(ds::kVolumeMin);
    ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
    if (c.before == Before::StillSounding) {
      // The old pass fades out over 2 ms (96 frames); only then is it silent.
      out.Pull(block.data(), 96);
      // Frame 0 still has most of the old 0.5, and frame 95, the last of the 96, is almost silent.
      // Pulling exactly this fade leaves only silence for the loop below.
      EXPECT_GT(block[0], 0.4f);
      EXPECT_LT(block[2 * 95], 0.01f);
    }
    for (std::uint32_t n : {1u, 95u, 96u, 500u}) {
      // Filled with 1.0 beforehand, so a sample that the pull failed to write would show up as
      // well as one that leaks.
      std::vector<float> silent(2 * n, 1.0f);
      out.Pull(silent.data(), n);
      for (std::uint32_t i = 0; i < 2 * n; ++i) ASSERT_EQ(silent[i], 0.0f) << "block of " << n << ", sample " << i;
    }
    // Volume is an attenuation, so 0 is full level and the voice should rise to the sample's own
    // 0.5.
    v->SetVolume(0);
    std::vector<float> rising(2 * 200);
    // 200 frames are about 4.2 ms at 48 kHz, by the end of which the glide must have arrived.
    out.Pull(rising.data(), 200);
    EXPECT_LT(std::fabs(rising[0]), 0.05f);  // the raise glides, it does not step
    EXPECT_NEAR(rising[2 * 199], 0.5f, 1e-4f);
    // The pan given while stopped holds from the first frame: the right channel is cut by 20 dB.
    if (c.before == Before::StoppedQuietThenPanned) {
      // Pan is in hundredths of a decibel: -2000 lowers the right channel by 20 dB, a factor of
      // 0.1, so 0.5 becomes 0.05. The left channel keeps its 0.5.
      EXPECT_NEAR(rising[2 * 199 + 1], 0.05f, 1e-4f);
    }
  }
}

TEST(SoundSystem, ServerOutputMissingFails) {
  std::string error;
  // Default options ask for a sound server, and none is supplied here.
  EXPECT_EQ(SoundSystem::Open(AudioOptions{}, nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
  AudioOptions o;
  o.output = audio_option::kWav;
  // The directory does not exist, so the file cannot be created and opening has to fail at once
  // instead of when the first block is written.
  o.wavPath = "/nonexistent/dir/out.wav";
  EXPECT_EQ(SoundSystem::Open(o, nullptr, &error), nullptr);
}

TEST(SoundSystem, NullOutputAdvancesVoicesInRealTime) {
  AudioOptions o;
  o.output = audio_option::kNull;
  o.frames = 64;
  std::string error;
  auto system = SoundSystem::Open(o, nullptr, &error);
  ASSERT_NE(system, nullptr);
  std::unique_ptr<SoundBuffer> sample;
  auto v = DcVoice(system->Device(), &sample);  // 1000 frames, about 23 ms
  v->Play(0);
  // Starts as playing so that the loop is entered; 400 rounds of 5 ms allow about 2 s for a 23 ms
  // pass.
  std::uint32_t status = ds::kStatusPlaying;
  for (int i = 0; i < 400 && (status & ds::kStatusPlaying); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    v->GetStatus(&status);
  }
  EXPECT_EQ(status & ds::kStatusPlaying, 0u);
}

// The mix seen through a counter of the renders asked for.
class CountingSource final : public AudioSource {
 public:
  // Keeps only a reference, so the mixer has to outlive this object.
  explicit CountingSource(MixerDevice& m) : mix(m) {}
  void Render(float* stereo, std::uint32_t frames) noexcept override {
    renders.fetch_add(1);
    mix.Render(stereo, frames);
  }
  // Counted like Render, since an output may ask for either format. Each goes straight to the
  // mixer's own version, so one request counts once.
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override {
    renders.fetch_add(1);
    mix.RenderInt16(stereo, frames);
  }
  // This and the two calls below are passed on uncounted, so the output falls asleep and wakes
  // just as it would with the mixer itself.
  bool Idle() const noexcept override { return mix.Idle(); }
  void WaitWhileIdle(std::chrono::milliseconds limit) override { mix.WaitWhileIdle(limit); }
  void Wake() override { mix.Wake(); }
  std::atomic<int> renders{0};

 private:
  MixerDevice& mix;
};

// While nothing sounds the null output sleeps instead of rendering silence
// block by block; a sound started then still plays in real time: its pass
// takes its length (about 23 ms), neither cut short by a burst of catching
// up nor lost.
TEST(SoundSystem, NullOutputSleepsWhileIdleAndWakesForASound) {
  MixerDevice device(44100);
  CountingSource source(device);
  // Declared after the device and the source, so it is destroyed before them.
  NullOutput output(44100, 64);  // 64 frames: a block every 1.5 ms when busy
  ASSERT_TRUE(output.Start(source));
  std::unique_ptr<SoundBuffer> sample;
  auto v = DcVoice(device, &sample);
  // Gives the output time to settle before the first count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int before = source.renders.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A block lasts 64 / 44100 s, about 1.45 ms, so 300 ms of steady rendering would give about 206.
  // The 6 leave room for a few wakes.
  EXPECT_LE(source.renders.load() - before, 6);  // not some 200 blocks

  // The pauses after the passes are 0, 40 and 80 ms, so a sound starts both right after another
  // and after a longer sleep.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(v->Play(0), ds::kOk);
    std::uint32_t status = ds::kStatusPlaying;
    while (status & ds::kStatusPlaying) {
      // Ends the test if the pass is never played, which would otherwise keep this loop running
      // forever.
      ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      v->GetStatus(&status);
    }
    // 1000 frames at 44.1 kHz, less the block rendered ahead.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(22675 - 1452));
    std::this_thread::sleep_for(std::chrono::milliseconds(pass * 40));
  }
  // The voice and sample were declared after the output and are destroyed first, so rendering has
  // to end here, before they go.
  output.Stop();
}

// A file keeps the time that passed while nothing sounded, as silence.
TEST(SoundSystem, WavFileOutputWritesTheIdleTimeAsSilence) {
  // The process id keeps test programs running at the same time from sharing a file.
  const std::string path = "/tmp/tess-wavidle-" + std::to_string(::getpid()) + ".wav";
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration open{};
  {
    AudioOptions o;
    o.output = audio_option::kWav;
    o.wavPath = path;
    o.frames = 256;
    std::string error;
    auto system = SoundSystem::Open(o, nullptr, &error);
    ASSERT_NE(system, nullptr) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Read while the system still lives; leaving the block destroys it, and only then is the file
    // opened for reading.
    open = std::chrono::steady_clock::now() - start;
  }
  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff, data;
  ASSERT_EQ(OpenWave(path, &file, &format, &riff), wav::kOk);
  ASSERT_EQ(FindData(*file, &data, riff), wav::kOk);
  // A second is 44100 frames of 4 bytes, so the 250 ms of sleep alone come to about 44100 bytes.
  const double seconds = static_cast<double>(data.size) / (44100 * 4);
  // The clock started before the file was opened, so the 50 ms allow for that and for the last
  // block not yet written.
  EXPECT_GE(seconds, std::chrono::duration<double>(open).count() - 0.05);
  std::vector<std::uint8_t> bytes(data.size);
  std::uint32_t read = 0;
  ASSERT_EQ(ReadData(*file, data.size, bytes.data(), &data, &read), wav::kOk);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
  CloseWave(&file, &format);
  std::remove(path.c_str());
}

TEST(SoundSystem, WavFileOutputWritesAReadableFile) {
  const std::string path = "/tmp/tess-wavout-" + std::to_string(::getpid()) + ".wav";
  {
    AudioOptions o;
    o.output = audio_option::kWav;
    o.wavPath = path;
    o.frames = 64;
    std::string error;
    auto system = SoundSystem::Open(o, nullptr, &error);
    ASSERT_NE(system, nullptr) << error;
    std::unique_ptr<SoundBuffer> sample;
    auto v = DcVoice(system->Device(), &sample);
    v->Play(ds::kPlayLooping);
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
  // 3528 bytes, or 882 frames, out of the 60 ms slept; the margin allows for a slow start.
  EXPECT_GE(data.size, 44100u * 4 / 50);  // at least 20 ms written
  // Two 16-bit channels make a frame of 4 bytes, so the file must not end in the middle of one.
  EXPECT_EQ(data.size % 4, 0u);
  std::vector<std::uint8_t> bytes(data.size);
  std::uint32_t read = 0;
  ASSERT_EQ(ReadData(*file, data.size, bytes.data(), &data, &read), wav::kOk);
  int loud = 0;
  // Samples are stored low byte first: 16384 is the bytes 0 and 64, and 64 << 8 gives it back.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) loud += (bytes[i] | bytes[i + 1] << 8) == 16384;
  // 1000 samples are 500 stereo frames, about 11 ms of the voice at full level, so a file of mere
  // silence does not pass.
  EXPECT_GT(loud, 1000);
  CloseWave(&file, &format);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tessarine
