// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/mixer/MixerDevice.h"
#include "audio/mixer/MixerVoice.h"
#include "audio/mixer/SampleData.h"
#include "audio/mixer/TestVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tessarine {
namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kRampFrames = 96;  // 2 ms at 48 kHz

WaveFormat Format(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = kRate) {
  WaveFormat f;
  f.formatTag = tag;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

WaveFormat Extensible(std::uint16_t subTag, std::uint16_t channels, std::uint16_t bits) {
  WaveFormat f = Format(kWaveFormatExtensible, channels, bits);
  f.extraSize = 22;
  f.extra = {static_cast<std::uint8_t>(bits), 0, 3, 0, 0, 0, static_cast<std::uint8_t>(subTag), 0, 0, 0, 0, 0,
             0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  return f;
}

class MixerTest : public ::testing::Test {
 protected:
  MixerDevice device{kRate};

  // A static buffer filled with 16-bit samples, as the engine builds one.
  std::unique_ptr<SoundBuffer> Buffer(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1) {
    WaveFormat f = Format(kWaveFormatPcm, channels, 16);
    BufferDesc desc;
    desc.format = &f;
    desc.bufferBytes = static_cast<std::uint32_t>(samples.size() * 2 + 1);
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(device.CreateSoundBuffer(desc, &b), ds::kOk);
    void* mem = nullptr;
    std::uint32_t bytes = 0;
    EXPECT_EQ(b->Lock(&mem, &bytes), ds::kOk);
    EXPECT_EQ(bytes, desc.bufferBytes);
    std::memcpy(mem, samples.data(), samples.size() * 2);
    EXPECT_EQ(b->Unlock(mem, bytes), ds::kOk);
    return b;
  }
  std::unique_ptr<SoundBuffer> Voice(SoundBuffer& original) {
    std::unique_ptr<SoundBuffer> v;
    EXPECT_EQ(device.DuplicateSoundBuffer(original, &v), ds::kOk);
    return v;
  }
  std::vector<float> Render(std::uint32_t frames) {
    std::vector<float> out(frames * 2);
    device.Render(out.data(), frames);
    return out;
  }
  static bool Playing(SoundBuffer& b) {
    std::uint32_t s = 0;
    EXPECT_EQ(b.GetStatus(&s), ds::kOk);
    return (s & ds::kStatusPlaying) != 0;
  }
};

std::vector<std::int16_t> Ramp(int n) {
  std::vector<std::int16_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>((i + 1) * 100);
  return v;
}

TEST_F(MixerTest, FormatsPlayedAndRefused) {
  struct Case {
    const char* name;
    WaveFormat format;
    DsResult expected;
  };
  WaveFormat misaligned = Format(kWaveFormatPcm, 2, 16);
  misaligned.blockAlign = 3;
  WaveFormat badGuid = Extensible(1, 2, 16);
  badGuid.extra[10] = 1;
  WaveFormat shortExtra = Extensible(1, 2, 16);
  shortExtra.extra.resize(10);
  const Case cases[] = {
      {"pcm 8", Format(1, 1, 8), ds::kOk},
      {"pcm 16 stereo", Format(1, 2, 16), ds::kOk},
      {"pcm 24", Format(1, 2, 24), ds::kOk},
      {"pcm 32", Format(1, 1, 32), ds::kOk},
      {"float 32", Format(3, 2, 32), ds::kOk},
      {"extensible pcm 24", Extensible(1, 2, 24), ds::kOk},
      {"extensible float", Extensible(3, 1, 32), ds::kOk},
      {"pcm 12", Format(1, 1, 12), ds::kErrBadFormat},
      {"three channels", Format(1, 3, 16), ds::kErrBadFormat},
      {"no channels", Format(1, 0, 16), ds::kErrBadFormat},
      {"adpcm", Format(2, 1, 4), ds::kErrBadFormat},
      {"float 64", Format(3, 1, 64), ds::kErrBadFormat},
      {"rate 0", Format(1, 1, 16, 0), ds::kErrBadFormat},
      {"misaligned", misaligned, ds::kErrBadFormat},
      {"extensible unknown", badGuid, ds::kErrBadFormat},
      {"extensible short", shortExtra, ds::kErrBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BufferDesc desc;
    desc.format = &c.format;
    desc.bufferBytes = 65;
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(device.CreateSoundBuffer(desc, &b), c.expected);
    EXPECT_EQ(b != nullptr, c.expected == ds::kOk);
  }
  EXPECT_EQ(ds::kErrBadFormat, -2005401500);
  BufferDesc none;
  std::unique_ptr<SoundBuffer> b;
  EXPECT_EQ(device.CreateSoundBuffer(none, &b), ds::kErrInvalidParam);
}

// Each format decodes to the same full-scale-relative values.
TEST_F(MixerTest, SampleWidthsDecodeToTheSameLevel) {
  struct Case {
    WaveFormat format;
    std::vector<std::uint8_t> halfScale;  // one frame at +0.5
  };
  const float half = 0.5f;
  std::vector<std::uint8_t> f32(4);
  std::memcpy(f32.data(), &half, 4);
  const Case cases[] = {
      {Format(1, 1, 8), {192}},
      {Format(1, 1, 16), {0x00, 0x40}},
      {Format(1, 1, 24), {0x00, 0x00, 0x40}},
      {Format(1, 1, 32), {0x00, 0x00, 0x00, 0x40}},
      {Format(3, 1, 32), f32},
      {Extensible(1, 1, 24), {0x00, 0x00, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.bitsPerSample);
    BufferDesc desc;
    desc.format = &c.format;
    const int frames = 8;
    desc.bufferBytes = static_cast<std::uint32_t>(c.halfScale.size() * frames + 1);
    std::unique_ptr<SoundBuffer> b;
    ASSERT_EQ(device.CreateSoundBuffer(desc, &b), ds::kOk);
    void* mem;
    std::uint32_t bytes;
    ASSERT_EQ(b->Lock(&mem, &bytes), ds::kOk);
    for (int i = 0; i < frames; ++i)
      std::memcpy(static_cast<std::uint8_t*>(mem) + i * c.halfScale.size(), c.halfScale.data(), c.halfScale.size());
    ASSERT_EQ(b->Unlock(mem, bytes), ds::kOk);
    auto v = Voice(*b);
    ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
    const auto out = Render(4);
    EXPECT_NEAR(out[4], 0.5f, 1e-6);
    EXPECT_NEAR(out[5], 0.5f, 1e-6);
  }
}

// The engine makes each buffer one byte longer than the file's data and
// fills only the data; the byte left over must play as silence in every
// format, and for unsigned 8-bit mono it is a whole frame of its own.
TEST_F(MixerTest, TheByteBeyondTheDataIsSilentInEveryFormat) {
  struct Case {
    WaveFormat format;
    std::vector<std::uint8_t> silentFrame;
  };
  const Case cases[] = {
      {Format(1, 1, 8), {0x80}},
      {Format(1, 2, 8), {0x80, 0x80}},
      {Format(1, 1, 16), {0x00, 0x00}},
      {Format(1, 1, 24), {0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format.channels) + " x " + std::to_string(c.format.bitsPerSample));
    const std::uint32_t frames = 10;
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(c.silentFrame.size());
    BufferDesc desc;
    desc.format = &c.format;
    desc.bufferBytes = dataBytes + 1;
    std::unique_ptr<SoundBuffer> b;
    ASSERT_EQ(device.CreateSoundBuffer(desc, &b), ds::kOk);
    void* mem;
    std::uint32_t bytes;
    ASSERT_EQ(b->Lock(&mem, &bytes), ds::kOk);
    ASSERT_EQ(bytes, dataBytes + 1);
    for (std::uint32_t i = 0; i < frames; ++i)
      std::memcpy(static_cast<std::uint8_t*>(mem) + i * c.silentFrame.size(), c.silentFrame.data(),
                  c.silentFrame.size());
    ASSERT_EQ(b->Unlock(mem, bytes), ds::kOk);
    auto v = Voice(*b);
    ASSERT_EQ(v->SetFrequency(kRate), ds::kOk);
    ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
    const auto out = Render(5 * (frames + 1));  // several passes and their seams
    const float loudest = std::abs(*std::max_element(out.begin(), out.end(), [](float x, float y) {
      return std::abs(x) < std::abs(y);
    }));
    EXPECT_EQ(loudest, 0.0f);
  }
}

TEST_F(MixerTest, NonLoopingPassPlaysTheDataOnceAndEnds) {
  const auto data = Ramp(50);
  auto sample = Buffer(data);
  auto v = Voice(*sample);
  ASSERT_EQ(v->SetFrequency(kRate), ds::kOk);
  EXPECT_FALSE(Playing(*v));
  ASSERT_EQ(v->Play(0), ds::kOk);
  EXPECT_TRUE(Playing(*v));  // at once, before any render
  const auto out = Render(64);
  for (int i = 0; i < 50; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], data[i] / 32768.0f) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], data[i] / 32768.0f) << i;  // mono feeds both
  }
  for (int i = 50; i < 64; ++i) ASSERT_EQ(out[2 * i], 0.0f);
  EXPECT_FALSE(Playing(*v));
  // The ended pass rewinds: the next start plays from the top.
  ASSERT_EQ(v->Play(0), ds::kOk);
  EXPECT_FLOAT_EQ(Render(1)[0], data[0] / 32768.0f);
}

// Renders in which a pass ended by itself are counted and told at once;
// a looping voice, a stop and a render without an end tell nothing.
TEST_F(MixerTest, APassThatEndsByItselfIsToldAtOnce) {
  struct Listener : PassEndListener {
    int heard = 0;
    void OnPassEnded() noexcept override { ++heard; }
  } listener;
  device.SetPassEndListener(&listener);
  auto sample = Buffer(Ramp(50));
  auto once = Voice(*sample);
  auto looping = Voice(*sample);
  ASSERT_EQ(looping->Play(ds::kPlayLooping), ds::kOk);
  ASSERT_EQ(once->Play(0), ds::kOk);
  Render(40);
  EXPECT_EQ(listener.heard, 0);
  EXPECT_EQ(device.PassEnds(), 0u);
  Render(20);  // the single pass ends in here
  EXPECT_EQ(listener.heard, 1);
  EXPECT_EQ(device.PassEnds(), 1u);
  Render(500);
  ASSERT_EQ(looping->Stop(), ds::kOk);
  Render(500);
  EXPECT_EQ(listener.heard, 1);
  // Finishing the looping voice's pass ends it by itself too.
  ASSERT_EQ(looping->Play(ds::kPlayLooping), ds::kOk);
  ASSERT_EQ(looping->Play(0), ds::kOk);
  Render(100);
  EXPECT_EQ(listener.heard, 2);
  device.SetPassEndListener(nullptr);
  ASSERT_EQ(once->Play(0), ds::kOk);
  Render(100);
  EXPECT_EQ(listener.heard, 2);
  EXPECT_EQ(device.PassEnds(), 3u);
}

TEST_F(MixerTest, LoopingRepeatsAndPlayWithoutLoopFinishesThePass) {
  const auto data = Ramp(10);
  auto sample = Buffer(data);
  auto v = Voice(*sample);
  ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
  std::uint32_t status = 0;
  v->GetStatus(&status);
  EXPECT_EQ(status, ds::kStatusPlaying | ds::kStatusLooping);
  auto out = Render(25);
  for (int i = 0; i < 25; ++i) ASSERT_FLOAT_EQ(out[2 * i], data[i % 10] / 32768.0f) << i;
  ASSERT_EQ(v->Play(0), ds::kOk);  // at frame 5 of the third pass
  out = Render(10);
  for (int i = 0; i < 5; ++i) ASSERT_FLOAT_EQ(out[2 * i], data[5 + i] / 32768.0f) << i;
  for (int i = 5; i < 10; ++i) ASSERT_EQ(out[2 * i], 0.0f);
  EXPECT_FALSE(Playing(*v));
}

// The mixer splits a pass into edge-free runs and wrapped frames at a loop's
// seam; whatever the split, every frame must be the plain 4-point cubic of
// the data (wrapped when looping, silent beyond the ends when not).
TEST_F(MixerTest, ResampledFramesMatchAPlainCubicAtEdgesAndSeams) {
  struct Case {
    int frames;
    std::uint16_t channels;
    std::uint32_t rate;
  };
  const Case cases[] = {{1, 1, 30000},  {2, 2, 100000}, {3, 1, 100},   {4, 2, 44100}, {5, 1, 48000},
                        {7, 2, 71313},  {37, 1, 100000}, {37, 2, 22050}, {300, 2, 99999}, {300, 1, 47999}};
  for (const Case& c : cases) {
    for (bool loop : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.frames << " frames, " << c.channels << " channels, " << c.rate
                                        << " Hz, " << (loop ? "looping" : "once"));
      std::vector<std::int16_t> data(static_cast<std::size_t>(c.frames) * c.channels);
      for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::int16_t>((static_cast<int>(i * 7919 % 2000) - 1000) * 13);
      auto sample = Buffer(data, c.channels);
      auto v = Voice(*sample);
      ASSERT_EQ(v->SetFrequency(c.rate), ds::kOk);
      ASSERT_EQ(v->Play(loop ? ds::kPlayLooping : 0), ds::kOk);
      const std::uint32_t outFrames = 1500;
      // Odd block lengths, so runs also break at block edges.
      std::vector<float> out;
      for (std::uint32_t done = 0; done < outFrames;) {
        const std::uint32_t n = std::min<std::uint32_t>(outFrames - done, 1 + done % 97);
        const auto block = Render(n);
        out.insert(out.end(), block.begin(), block.end());
        done += n;
      }
      const double inc = std::round(static_cast<double>(c.rate) / kRate * 4294967296.0) / 4294967296.0;
      auto at = [&](long long i, int ch) -> double {
        if (loop) i = ((i % c.frames) + c.frames) % c.frames;
        else if (i < 0 || i >= c.frames) return 0.0;
        return data[static_cast<std::size_t>(i) * c.channels + ch] / 32768.0;
      };
      for (std::uint32_t k = 0; k < outFrames; ++k) {
        double pos = k * inc;
        if (!loop && pos >= c.frames) {
          ASSERT_EQ(out[2 * k], 0.0f) << "frame " << k << " after the end";
          continue;
        }
        if (loop) pos = std::fmod(pos, c.frames);
        const long long idx = static_cast<long long>(pos);
        const double t = pos - idx;
        for (int ch = 0; ch < 2; ++ch) {
          const int src = c.channels == 2 ? ch : 0;
          const double xm1 = at(idx - 1, src), x0 = at(idx, src), x1 = at(idx + 1, src), x2 = at(idx + 2, src);
          const double want = x0 + 0.5 * t * (x1 - xm1 + t * (2 * xm1 - 5 * x0 + 4 * x1 - x2 + t * (3 * (x0 - x1) + x2 - xm1)));
          ASSERT_NEAR(out[2 * k + ch], want, 2e-5) << "frame " << k << ", channel " << ch;
        }
      }
      EXPECT_EQ(Playing(*v), loop);
    }
  }
}

TEST_F(MixerTest, StopFadesQuicklyAndKeepsThePosition) {
  std::vector<std::int16_t> data(2000);
  for (int i = 0; i < 2000; ++i) data[i] = static_cast<std::int16_t>(8000 + i);
  auto sample = Buffer(data);
  auto v = Voice(*sample);
  ASSERT_EQ(v->Play(0), ds::kOk);
  Render(300);
  ASSERT_EQ(v->Stop(), ds::kOk);
  EXPECT_FALSE(Playing(*v));  // at once
  auto out = Render(200);
  EXPECT_GT(out[0], 0.1f);                 // not cut: it fades
  EXPECT_LT(out[2 * 50], out[0]);
  for (std::uint32_t i = kRampFrames; i < 200; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  ASSERT_EQ(v->Play(0), ds::kOk);
  out = Render(1);
  EXPECT_FLOAT_EQ(out[0], data[300] / 32768.0f);
}

TEST_F(MixerTest, RewindWhilePlayingRestartsAndKeepsPlaying) {
  auto data = Ramp(100);
  auto sample = Buffer(data);
  auto v = Voice(*sample);
  ASSERT_EQ(v->Play(0), ds::kOk);
  Render(95);
  ASSERT_EQ(v->SetCurrentPosition(0), ds::kOk);
  ASSERT_EQ(v->Play(0), ds::kOk);
  Render(20);  // beyond the old pass's end
  EXPECT_TRUE(Playing(*v));
  EXPECT_EQ(MixerDevice::PlayFrame(*v), 20u);
  // Position in bytes: frame 30 of 16-bit mono.
  ASSERT_EQ(v->SetCurrentPosition(60), ds::kOk);
  Render(50);
  EXPECT_EQ(MixerDevice::PlayFrame(*v), 80u);
}

// The engine restarts a sounding key with rewind, rate, pan, a silent volume
// and play, all at once. The old pass must fade out from where it was at its
// own rate, untouched by a second hit inside that fade; the new pass must be
// exactly silent until raised, and then follow the rate and pan of the burst.
TEST_F(MixerTest, RetriggerFadesTheOldPassAndStartsTheNewOneSilent) {
  constexpr std::uint32_t kFrames = 4000;
  constexpr std::uint32_t kStart = 1000;
  std::vector<std::int16_t> wave(kFrames);
  for (std::uint32_t i = 0; i < kFrames; ++i)
    wave[i] = static_cast<std::int16_t>(std::lrint(24000.0 * std::sin(2.0 * M_PI * i / 173.0)));
  auto value = [&](std::uint32_t frame) { return wave[frame] / 32768.0f; };
  auto retrigger = [](SoundBuffer& v) {
    ASSERT_EQ(v.SetCurrentPosition(0), ds::kOk);
    ASSERT_EQ(v.SetFrequency(kRate / 2), ds::kOk);
    ASSERT_EQ(v.SetPan(-3000), ds::kOk);
    ASSERT_EQ(v.SetVolume(ds::kVolumeMin), ds::kOk);
    ASSERT_EQ(v.Play(ds::kPlayLooping), ds::kOk);
  };
  const struct {
    const char* name;
    std::uint32_t secondHitAfter;  // frames into the fade; 0: a single hit
  } cases[] = {{"single hit", 0}, {"second hit inside the fade", 40}, {"second hit at its last frame", kRampFrames - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sample = Buffer(wave);
    auto v = Voice(*sample);
    ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
    Render(kStart);
    retrigger(*v);
    std::vector<float> out;
    if (c.secondHitAfter != 0) {
      out = Render(c.secondHitAfter);
      retrigger(*v);
      const auto rest = Render(kRampFrames - c.secondHitAfter);
      out.insert(out.end(), rest.begin(), rest.end());
    } else {
      out = Render(kRampFrames);
    }
    // The fade: the old pass going on at full rate, scaled down in a straight line.
    float worstStep = 0;
    float before = value(kStart - 1);
    for (std::uint32_t i = 0; i < kRampFrames; ++i) {
      const float expected = value(kStart + i) * (1.0f - static_cast<float>(i) / kRampFrames);
      ASSERT_NEAR(out[2 * i], expected, 1e-4f) << "frame " << i;
      ASSERT_NEAR(out[2 * i + 1], expected, 1e-4f) << "frame " << i;
      worstStep = std::max(worstStep, std::fabs(out[2 * i] - before));
      before = out[2 * i];
    }
    // The wave moves by at most 0.027 a frame: anything near that is a cut.
    EXPECT_LT(worstStep, 0.03f);
    // An even count of new-pass frames keeps its half-rate position on a whole frame.
    const auto silent = Render(500 + (kRampFrames - c.secondHitAfter) % 2);
    for (std::uint32_t i = 0; i < silent.size(); ++i) ASSERT_EQ(silent[i], 0.0f) << "sample " << i;

    // Raised: it glides up from silence, at half rate, panned left.
    const std::uint32_t startFrame = MixerDevice::PlayFrame(*v);
    ASSERT_EQ(v->SetVolume(0), ds::kOk);
    const auto up = Render(kRampFrames + 20);
    EXPECT_LT(std::fabs(up[0]), 0.03f);
    EXPECT_EQ(MixerDevice::PlayFrame(*v), startFrame + (kRampFrames + 20) / 2);
    const std::uint32_t i = kRampFrames + 10;  // an even frame: a whole sample frame at half rate
    const float full = value(startFrame + i / 2);
    EXPECT_NEAR(up[2 * i], full, 1e-4f);
    EXPECT_NEAR(up[2 * i + 1], full * std::pow(10.0f, -3000 / 2000.0f), 1e-4f);
  }
}

// Played with kPlayRampIn, a start and a rewind while playing rise from
// silence to their level over the short start ramp, in a straight line, while
// the old pass of a rewind fades out over the usual 2 ms; the level stored
// with the start is the ramp's goal, and nothing else about the voice changes.
TEST_F(MixerTest, APassPlayedWithRampInRisesOverTheStartRamp) {
  constexpr std::uint32_t kStartRamp = 24;  // 0.5 ms at 48 kHz
  const std::vector<std::int16_t> dc(4000, 16384);
  auto sample = Buffer(dc);
  auto v = Voice(*sample);
  ASSERT_EQ(v->SetVolume(-600), ds::kOk);
  ASSERT_EQ(v->SetPan(1000), ds::kOk);
  ASSERT_EQ(v->Play(ds::kPlayLooping | ds::kPlayRampIn), ds::kOk);
  const float left = 0.5f * std::pow(10.0f, -0.3f) * std::pow(10.0f, -0.5f), right = 0.5f * std::pow(10.0f, -0.3f);
  auto out = Render(kStartRamp + 20);
  for (std::uint32_t i = 0; i < kStartRamp; ++i) {
    const float share = static_cast<float>(i) / kStartRamp;
    ASSERT_NEAR(out[2 * i], left * share, 1e-6f) << i;
    ASSERT_NEAR(out[2 * i + 1], right * share, 1e-6f) << i;
  }
  for (std::uint32_t i = kStartRamp; i < kStartRamp + 20; ++i) {
    ASSERT_NEAR(out[2 * i], left, 1e-6f) << i;
    ASSERT_NEAR(out[2 * i + 1], right, 1e-6f) << i;
  }
  EXPECT_TRUE(Playing(*v));
  EXPECT_EQ(MixerDevice::PlayFrame(*v), kStartRamp + 20);

  // A rewind while playing: the old pass fades out, the new one rises.
  ASSERT_EQ(v->SetCurrentPosition(0), ds::kOk);
  ASSERT_EQ(v->Play(ds::kPlayLooping | ds::kPlayRampIn), ds::kOk);
  out = Render(kRampFrames + 4);
  for (std::uint32_t i = 0; i < kRampFrames; ++i) {
    const float old = right * (1.0f - static_cast<float>(i) / kRampFrames);
    const float rising = right * std::min(1.0f, static_cast<float>(i) / kStartRamp);
    ASSERT_NEAR(out[2 * i + 1], old + rising, 1e-5f) << i;
  }
  EXPECT_NEAR(out[2 * kRampFrames + 1], right, 1e-6f);
  EXPECT_EQ(MixerDevice::PlayFrame(*v), kRampFrames + 4);

  // Without the flag a start begins at its level, as before.
  ASSERT_EQ(v->Stop(), ds::kOk);
  Render(2 * kRampFrames);
  ASSERT_EQ(v->SetCurrentPosition(0), ds::kOk);
  ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
  EXPECT_NEAR(Render(1)[1], right, 1e-6f);
}

TEST_F(MixerTest, EndOfAnOldPassNeverClearsANewerStart) {
  auto sample = Buffer(Ramp(20));
  auto v = Voice(*sample);
  ASSERT_EQ(v->Play(0), ds::kOk);
  Render(30);  // the pass ends; nobody has asked yet
  v->Stop();
  v->SetCurrentPosition(0);
  v->Play(0);
  EXPECT_TRUE(Playing(*v));
  Render(10);
  EXPECT_TRUE(Playing(*v));
  Render(20);
  EXPECT_FALSE(Playing(*v));
}

TEST_F(MixerTest, RatesOutsideTheRangeAreRefusedAndTheRateIsUsed) {
  auto data = Ramp(40);
  auto sample = Buffer(data);
  auto v = Voice(*sample);
  std::uint32_t hz = 0;
  ASSERT_EQ(v->GetFrequency(&hz), ds::kOk);
  EXPECT_EQ(hz, kRate);  // the file's own rate
  for (std::uint32_t bad : {0u, 99u, 100001u, 4000000000u}) {
    EXPECT_EQ(v->SetFrequency(bad), ds::kErrInvalidParam) << bad;
    v->GetFrequency(&hz);
    EXPECT_EQ(hz, kRate);
  }
  EXPECT_EQ(v->SetFrequency(100), ds::kOk);
  EXPECT_EQ(v->SetFrequency(100000), ds::kOk);
  ASSERT_EQ(v->SetFrequency(2 * kRate), ds::kOk);
  v->GetFrequency(&hz);
  EXPECT_EQ(hz, 2 * kRate);
  v->Play(0);
  const auto out = Render(25);
  for (int i = 0; i < 19; ++i) ASSERT_FLOAT_EQ(out[2 * i], data[2 * i] / 32768.0f) << i;
  EXPECT_EQ(out[2 * 20], 0.0f);
  // Half speed lands between frames: cubic interpolation of a straight line stays on it.
  v->SetFrequency(kRate / 2);
  v->SetCurrentPosition(0);
  v->Play(0);
  const auto slow = Render(2 * kRampFrames + 10);
  EXPECT_NEAR(slow[2 * 5], (data[2] + data[3]) / 2 / 32768.0f, 1e-6);
}

TEST_F(MixerTest, VolumeAndPanLaw) {
  const std::vector<std::int16_t> dc(4000, 16384);  // 0.5
  auto sample = Buffer(dc);
  struct Case {
    std::int32_t volume, pan;
    double left, right;
  };
  const Case cases[] = {
      {0, 0, 0.5, 0.5},
      {-600, 0, 0.5 * std::pow(10.0, -0.3), 0.5 * std::pow(10.0, -0.3)},
      {0, 1000, 0.5 * std::pow(10.0, -0.5), 0.5},
      {0, -1000, 0.5, 0.5 * std::pow(10.0, -0.5)},
      {-2000, 2000, 0.05 * 0.1, 0.05},
      {0, 10000, 0.0, 0.5},
      {0, -10000, 0.5, 0.0},
      {-10000, 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    auto v = Voice(*sample);
    ASSERT_EQ(v->SetVolume(c.volume), ds::kOk);
    ASSERT_EQ(v->SetPan(c.pan), ds::kOk);
    v->Play(ds::kPlayLooping);
    const auto out = Render(8);
    EXPECT_NEAR(out[6], c.left, 1e-6);
    EXPECT_NEAR(out[7], c.right, 1e-6);
  }
  auto v = Voice(*sample);
  EXPECT_EQ(v->SetVolume(1), ds::kErrInvalidParam);
  EXPECT_EQ(v->SetVolume(-10001), ds::kErrInvalidParam);
  EXPECT_EQ(v->SetPan(10001), ds::kErrInvalidParam);
}

TEST_F(MixerTest, StereoKeepsItsChannelsAndVoicesSumThenClip) {
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 500; ++i) {
    stereo.push_back(24576);   // 0.75 left
    stereo.push_back(-8192);   // -0.25 right
  }
  auto sample = Buffer(stereo, 2);
  auto a = Voice(*sample);
  a->Play(ds::kPlayLooping);
  auto out = Render(4);
  EXPECT_FLOAT_EQ(out[2], 0.75f);
  EXPECT_FLOAT_EQ(out[3], -0.25f);
  auto b = Voice(*sample);
  b->Play(ds::kPlayLooping);
  out = Render(4);
  EXPECT_FLOAT_EQ(out[2], 1.0f);  // 1.5 clipped
  EXPECT_FLOAT_EQ(out[3], -0.5f);
  std::vector<std::int16_t> pcm(8);
  device.RenderInt16(pcm.data(), 4);
  EXPECT_EQ(pcm[2], 32767);
  EXPECT_EQ(pcm[3], -16384);
}

TEST_F(MixerTest, VolumeChangesRampWithinTwoMilliseconds) {
  const std::vector<std::int16_t> dc(4000, 16384);
  auto sample = Buffer(dc);
  auto v = Voice(*sample);
  v->Play(ds::kPlayLooping);
  Render(10);
  v->SetVolume(-10000);
  const auto out = Render(kRampFrames + 10);
  EXPECT_GT(out[0], 0.4f);  // no step
  EXPECT_GT(out[2 * (kRampFrames / 2)], 0.1f);
  EXPECT_LT(out[2 * (kRampFrames / 2)], 0.4f);
  for (std::uint32_t i = kRampFrames; i < kRampFrames + 10; ++i) ASSERT_EQ(out[2 * i], 0.0f);
  EXPECT_TRUE(Playing(*v));
}

TEST_F(MixerTest, ReleasingWhilePlayingSilencesAndDuplicatesOutliveTheOriginal) {
  const std::vector<std::int16_t> dc(4000, 16384);
  auto sample = Buffer(dc);
  auto keep = Voice(*sample);
  auto drop = Voice(*sample);
  keep->Play(ds::kPlayLooping);
  drop->Play(ds::kPlayLooping);
  EXPECT_FLOAT_EQ(Render(2)[0], 1.0f);
  drop.reset();
  sample.reset();
  const auto out = Render(2);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_EQ(keep->Lock(nullptr, nullptr), ds::kErrInvalidCall);  // duplicates share, not fill
}

// With nothing sounding a render is silence without visiting the voices;
// every change of a voice's wanted state must end that, or the change would
// be lost or heard late.
TEST_F(MixerTest, IdleRendersAreSilentAndEveryChangeIsHeard) {
  std::vector<std::int16_t> data(400, 8192);
  auto sample = Buffer(data);
  auto v = Voice(*sample);
  ASSERT_EQ(v->SetFrequency(kRate), ds::kOk);
  Render(16);
  EXPECT_TRUE(device.Idle());  // buffers made, nothing played
  ASSERT_EQ(v->Play(0), ds::kOk);
  Render(500);
  EXPECT_FALSE(Playing(*v));
  Render(1);
  EXPECT_TRUE(device.Idle());  // the pass has ended

  // Each change wakes the device; the next render applies it.
  const struct {
    const char* name;
    DsResult (*change)(SoundBuffer&);
    bool repeatIsAChange;  // a seek is a request even to the same place
  } changes[] = {
      {"volume", [](SoundBuffer& b) { return b.SetVolume(-600); }, false},
      {"pan", [](SoundBuffer& b) { return b.SetPan(-300); }, false},
      {"rate", [](SoundBuffer& b) { return b.SetFrequency(kRate / 2); }, false},
      {"position", [](SoundBuffer& b) { return b.SetCurrentPosition(2 * 100); }, true},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.change(*v), ds::kOk);
    EXPECT_FALSE(device.Idle());
    for (float x : Render(8)) ASSERT_EQ(x, 0.0f);
    EXPECT_TRUE(device.Idle());
    // The same value again changes nothing and leaves the device asleep.
    ASSERT_EQ(c.change(*v), ds::kOk);
    EXPECT_EQ(device.Idle(), !c.repeatIsAChange);
    Render(1);
  }
  EXPECT_EQ(MixerDevice::PlayFrame(*v), 100u);  // the seek reached the voice while idle

  // A start after changes made while idle plays at the new level and place.
  ASSERT_EQ(v->SetVolume(0), ds::kOk);
  ASSERT_EQ(v->SetPan(0), ds::kOk);
  ASSERT_EQ(v->SetFrequency(kRate), ds::kOk);
  ASSERT_EQ(v->Play(0), ds::kOk);
  EXPECT_FALSE(device.Idle());
  auto out = Render(400);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[2 * 299], 0.25f);  // 300 frames left after the seek
  EXPECT_EQ(out[2 * 300], 0.0f);
  EXPECT_FALSE(Playing(*v));
  Render(1);
  EXPECT_TRUE(device.Idle());

  // A stop fades out before the device goes idle; the 16-bit path agrees.
  ASSERT_EQ(v->Play(ds::kPlayLooping), ds::kOk);
  Render(64);
  ASSERT_EQ(v->Stop(), ds::kOk);
  std::vector<std::int16_t> pcm(2 * 8, 0);
  device.RenderInt16(pcm.data(), 8);
  EXPECT_GT(pcm[0], 4000);  // fading, not cut
  EXPECT_FALSE(device.Idle());
  Render(2 * kRampFrames);
  Render(1);
  EXPECT_TRUE(device.Idle());
  std::fill(pcm.begin(), pcm.end(), std::int16_t{7});
  device.RenderInt16(pcm.data(), 8);
  for (std::int16_t x : pcm) ASSERT_EQ(x, 0);
  // Wake ends idleness for one full render, then silence settles again.
  device.Wake();
  EXPECT_FALSE(device.Idle());
  Render(1);
  EXPECT_TRUE(device.Idle());
}

TEST(MixerDevice, BuffersMayOutliveTheDevice) {
  std::unique_ptr<SoundBuffer> b;
  {
    MixerDevice device(kRate);
    WaveFormat f = Format(1, 1, 16);
    BufferDesc desc;
    desc.format = &f;
    desc.bufferBytes = 11;
    ASSERT_EQ(device.CreateSoundBuffer(desc, &b), ds::kOk);
    b->Play(0);
  }
  EXPECT_EQ(b->Stop(), ds::kOk);
  b.reset();
}

// The left channel of interleaved stereo frames.
std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> left;
  for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}

// A looping 1 kHz sine of 48 kHz data: 48 frames a period, 20 periods.
std::unique_ptr<SoundBuffer> SineSample(MixerDevice& device) {
  std::vector<std::int16_t> sine(960);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * static_cast<double>(i) / 48.0));
  WaveFormat f = Format(kWaveFormatPcm, 1, 16);
  BufferDesc desc;
  desc.format = &f;
  desc.bufferBytes = static_cast<std::uint32_t>(2 * sine.size());
  std::unique_ptr<SoundBuffer> b;
  EXPECT_EQ(device.CreateSoundBuffer(desc, &b), ds::kOk);
  void* mem = nullptr;
  std::uint32_t bytes = 0;
  EXPECT_EQ(b->Lock(&mem, &bytes), ds::kOk);
  std::memcpy(mem, sine.data(), bytes);
  EXPECT_EQ(b->Unlock(mem, bytes), ds::kOk);
  return b;
}

std::vector<float> RenderAt(MixerDevice& device, std::uint32_t frames) {
  std::vector<float> out(2 * frames);
  device.Render(out.data(), frames);
  return out;
}

// Voices keep their rates in Hz when the output's rate changes under them:
// the pitch they sound at and the pace of their play position stay the same.
TEST(MixerDevice, VoicesKeepTheirPitchWhenTheMixFollowsAnotherRate) {
  MixerDevice device(kRate);
  auto sample = SineSample(device);
  std::unique_ptr<SoundBuffer> natural, octaveDown;
  ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &natural), ds::kOk);
  ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &octaveDown), ds::kOk);
  ASSERT_EQ(octaveDown->SetFrequency(24000), ds::kOk);
  // Each voice on a channel of its own.
  ASSERT_EQ(natural->SetPan(ds::kPanLeft), ds::kOk);
  ASSERT_EQ(octaveDown->SetPan(ds::kPanRight), ds::kOk);
  natural->Play(ds::kPlayLooping);
  octaveDown->Play(ds::kPlayLooping);
  RenderAt(device, 256);  // past the start

  for (const std::uint32_t rate : {48000u, 44100u, 96000u, 22050u, 48000u}) {
    SCOPED_TRACE(rate);
    device.FollowRate(rate);
    EXPECT_EQ(device.OutputRate(), rate);
    const std::uint32_t before = MixerDevice::PlayFrame(*natural);
    // A tenth of a second at each rate.
    const auto out = RenderAt(device, rate / 10);
    EXPECT_NEAR(test::MeasuredHz(Left(out), rate), 1000.0, 0.5);
    // 4800 frames of the sample a tenth of a second, whatever the output's
    // rate (the loop is 960 frames; the steps' rounding may leave one short).
    const std::uint32_t moved = (MixerDevice::PlayFrame(*natural) + 960 - before) % 960;
    EXPECT_TRUE(moved == 4800 % 960 || moved == 959) << moved;
    const std::vector<float> right = Left(std::vector<float>(out.begin() + 1, out.end()));
    EXPECT_NEAR(test::MeasuredHz(right, rate), 500.0, 0.5);
  }
}

// Glides and fades keep their length in time at any rate, and one under way
// when the rate changes ends when it would have.
TEST(MixerDevice, RampsKeepTheirLengthInTimeAtEveryRate) {
  const std::vector<std::int16_t> dc(4000, 16384);
  struct Case {
    std::uint32_t startRate, laterRate;
    std::uint32_t framesBeforeChange;  // of the 2 ms glide, at the start rate
  };
  const Case cases[] = {
      {44100, 44100, 0}, {96000, 96000, 0}, {48000, 96000, 48}, {48000, 24000, 48}, {44100, 48000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startRate << " -> " << c.laterRate << " after " << c.framesBeforeChange);
    MixerDevice device(c.startRate);
    WaveFormat f = Format(kWaveFormatPcm, 1, 16);
    BufferDesc desc;
    desc.format = &f;
    desc.bufferBytes = static_cast<std::uint32_t>(2 * dc.size());
    std::unique_ptr<SoundBuffer> sample, v;
    ASSERT_EQ(device.CreateSoundBuffer(desc, &sample), ds::kOk);
    void* mem = nullptr;
    std::uint32_t bytes = 0;
    ASSERT_EQ(sample->Lock(&mem, &bytes), ds::kOk);
    std::memcpy(mem, dc.data(), bytes);
    ASSERT_EQ(sample->Unlock(mem, bytes), ds::kOk);
    ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &v), ds::kOk);
    v->Play(ds::kPlayLooping);
    RenderAt(device, 16);
    v->SetVolume(ds::kVolumeMin);
    const double glide = 0.002;
    if (c.framesBeforeChange != 0) RenderAt(device, c.framesBeforeChange);
    device.FollowRate(c.laterRate);
    const double left = glide - static_cast<double>(c.framesBeforeChange) / c.startRate;
    const auto end = static_cast<std::uint32_t>(std::ceil(left * c.laterRate - 1e-9));
    const auto out = RenderAt(device, end + 8);
    EXPECT_GT(out[2 * (end - 2)], 0.0f) << "ended early";
    EXPECT_LT(out[2 * (end - 2)], 0.05f) << "not gliding to silence";
    EXPECT_EQ(out[2 * (end + 1)], 0.0f) << "ended late";
    std::uint32_t status = 0;
    v->GetStatus(&status);
    EXPECT_NE(status & ds::kStatusPlaying, 0u);
  }
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

// A buffer of `format` holding `bytes` (plus the byte past the data).
std::unique_ptr<SoundBuffer> Filled(MixerDevice& device, const WaveFormat& format, const std::vector<std::uint8_t>& bytes) {
  BufferDesc desc;
  desc.format = &format;
  desc.bufferBytes = static_cast<std::uint32_t>(bytes.size() + 1);
  std::unique_ptr<SoundBuffer> b;
  EXPECT_EQ(device.CreateSoundBuffer(desc, &b), ds::kOk);
  if (!b) return b;
  void* mem = nullptr;
  std::uint32_t size = 0;
  EXPECT_EQ(b->Lock(&mem, &size), ds::kOk);
  std::memcpy(mem, bytes.data(), bytes.size());
  EXPECT_EQ(b->Unlock(mem, size), ds::kOk);
  return b;
}

// Plays one voice of `sample` through changes of rate, volume and pan, a
// stop and a restart, and returns the whole mix.
std::vector<float> Perform(MixerDevice& device, SoundBuffer& sample, std::uint32_t frameBytes, std::uint32_t rate,
                           bool loop) {
  std::unique_ptr<SoundBuffer> v;
  EXPECT_EQ(device.DuplicateSoundBuffer(sample, &v), ds::kOk);
  v->SetFrequency(rate);
  v->SetVolume(-300);
  v->SetPan(-1500);
  v->SetCurrentPosition(10 * frameBytes);
  v->Play(loop ? ds::kPlayLooping : 0);
  std::vector<float> all;
  for (int block = 0; block < 24; ++block) {
    if (block == 5) v->SetVolume(-2500);
    if (block == 9) v->SetPan(4000);
    if (block == 12) v->Stop();
    if (block == 14) v->Play(loop ? ds::kPlayLooping : 0);
    if (block == 17) v->SetFrequency(std::min(rate * 2, ds::kMaxFrequency));
    std::vector<float> out(2 * 333);
    device.Render(out.data(), 333);
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

// 8- and 16-bit samples are kept as 16-bit values and widened as they are
// mixed: the mix must be bit for bit that of the same values kept as floats,
// at every step size (widened in batches below 1.5 frames per output frame,
// read in place above), looping across the seam or not, ramping or steady.
TEST(SampleStorage, SixteenBitStorageMixesExactlyAsFloats) {
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const std::uint16_t bits : {8, 16}) {
    for (const std::uint16_t channels : {1, 2}) {
      const int frames = 3001;
      std::vector<std::uint8_t> pcm(static_cast<std::size_t>(frames) * channels * bits / 8);
      for (auto& b : pcm) b = static_cast<std::uint8_t>(next() >> 16);
      std::vector<std::uint8_t> floats;
      for (std::size_t i = 0; i < pcm.size(); i += bits / 8) {
        const float v = bits == 8 ? (pcm[i] - 128) / 128.0f
                                  : static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8) / 32768.0f;
        std::uint8_t raw[4];
        std::memcpy(raw, &v, 4);
        floats.insert(floats.end(), raw, raw + 4);
      }
      // The byte past 8-bit mono data is a frame of its own, silent.
      if (bits == 8 && channels == 1) floats.insert(floats.end(), 4, std::uint8_t{0});
      for (const std::uint32_t rate : {100u, 22050u, 44100u, 47999u, 72000u, 100000u}) {
        for (const bool loop : {false, true}) {
          SCOPED_TRACE(testing::Message() << bits << "-bit, " << channels << " channels, " << rate << " Hz"
                                          << (loop ? ", looping" : ""));
          MixerDevice a(kRate), b(kRate);
          auto packed = Filled(a, Format(kWaveFormatPcm, channels, bits, 44100), pcm);
          auto wide = Filled(b, Format(kWaveFormatIeeeFloat, channels, 32, 44100), floats);
          ASSERT_TRUE(packed && wide);
          const auto got = Perform(a, *packed, channels * bits / 8, rate, loop);
          const auto want = Perform(b, *wide, channels * 4, rate, loop);
          ASSERT_EQ(got.size(), want.size());
          EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
          EXPECT_GT(*std::max_element(got.begin(), got.end()), 0.01f);  // it sounded
        }
      }
    }
  }
}

// One copy of the data: 8- and 16-bit frames cost two bytes a value, wider
// ones four, each with a few frames of padding; the charge goes with the
// buffer, not with its voices.
TEST(SampleStorage, MemoryIsOneCopyOfTheDataAndLeavesWithTheBuffer) {
  struct Case {
    std::uint16_t tag, channels, bits;
    std::uint64_t bytesPerValue;
  };
  const Case cases[] = {{kWaveFormatPcm, 1, 8, 2},  {kWaveFormatPcm, 2, 16, 2},        {kWaveFormatPcm, 2, 24, 4},
                        {kWaveFormatPcm, 1, 32, 4}, {kWaveFormatIeeeFloat, 2, 32, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit, " << c.channels << " channels");
    MixerDevice device(kRate);
    const std::uint64_t frames = 10000;
    std::vector<std::uint8_t> bytes(frames * c.channels * c.bits / 8, 0x11);
    auto b = Filled(device, Format(c.tag, c.channels, c.bits), bytes);
    // The byte past the data makes a frame of 8-bit mono.
    const std::uint64_t stored = (bytes.size() + 1) / (c.channels * c.bits / 8);
    const std::uint64_t expected = (stored + 2 * SampleData::kPadFrames) * c.channels * c.bytesPerValue;
    EXPECT_EQ(device.SampleMemory(), expected);
    std::unique_ptr<SoundBuffer> v;
    ASSERT_EQ(device.DuplicateSoundBuffer(*b, &v), ds::kOk);
    EXPECT_EQ(device.SampleMemory(), expected);
    b.reset();
    v.reset();
    EXPECT_EQ(device.SampleMemory(), 0u);
  }
}

TEST(SampleStorage, BuffersPastTheCeilingAreRefusedAsOutOfMemory) {
  MixerDevice device(kRate);
  const WaveFormat f = Format(kWaveFormatPcm, 1, 16);
  const std::vector<std::uint8_t> bytes(2000, 0);  // 1000 frames: 2016 bytes stored
  device.SetSampleMemoryLimit(2 * 2016);
  auto first = Filled(device, f, bytes);
  auto second = Filled(device, f, bytes);
  ASSERT_TRUE(first && second);
  BufferDesc desc;
  desc.format = &f;
  desc.bufferBytes = 2001;
  std::unique_ptr<SoundBuffer> third;
  EXPECT_EQ(device.CreateSoundBuffer(desc, &third), ds::kErrOutOfMemory);
  EXPECT_EQ(third, nullptr);
  desc.bufferBytes = 1;  // even an empty one takes its padding
  EXPECT_EQ(device.CreateSoundBuffer(desc, &third), ds::kErrOutOfMemory);
  first.reset();
  EXPECT_EQ(device.CreateSoundBuffer(desc, &third), ds::kOk);
}

// The byte past the data of 8-bit mono is a whole frame: it must be the
// format's silence, not full scale.
TEST(SampleStorage, ByteOfPaddingPlaysAsSilence) {
  MixerDevice device(kRate);
  auto b = Filled(device, Format(kWaveFormatPcm, 1, 8, kRate), std::vector<std::uint8_t>(16, 0x80 + 64));
  std::unique_ptr<SoundBuffer> v;
  ASSERT_EQ(device.DuplicateSoundBuffer(*b, &v), ds::kOk);
  v->Play(0);
  std::vector<float> out(2 * 40);
  device.Render(out.data(), 40);
  EXPECT_NEAR(out[2 * 8], 0.5f, 1e-6);
  EXPECT_NEAR(out[2 * 16], 0.0f, 1e-6);  // the padding frame
  for (std::size_t i = 2 * 18; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << i;
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

// One stored frame format, with the value the source holds at each sample.
struct SourceFormat {
  const char* name;
  WaveFormat format;
  std::uint32_t width;  // bytes per value
};

float SourceValue(const SourceFormat& f, const std::uint8_t* p) {
  const std::uint16_t tag = f.format.formatTag == kWaveFormatExtensible ? f.format.extra[6] : f.format.formatTag;
  if (tag == kWaveFormatIeeeFloat) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
  }
  switch (f.width) {
    case 1:
      return static_cast<float>(p[0] - 128) / 128.0f;
    case 2:
      return static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    case 3: {
      const auto v =
          static_cast<std::int32_t>(std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 24);
      return static_cast<float>(v >> 8) / 8388608.0f;
    }
    default: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return static_cast<float>(v / 2147483648.0);
    }
  }
}

// Bytes of `frames` frames of noise over the whole range, floats in -1..1.
std::vector<std::uint8_t> Noise(const SourceFormat& f, int frames) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * f.format.blockAlign);
  std::uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 11);
  }
  if (f.format.formatTag == kWaveFormatIeeeFloat ||
      (f.format.formatTag == kWaveFormatExtensible && f.format.extra[6] == 3)) {
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      std::uint32_t bits;
      std::memcpy(&bits, &bytes[i], 4);
      const float v = static_cast<float>(static_cast<std::int32_t>(bits)) / 2147483648.0f;
      std::memcpy(&bytes[i], &v, 4);
    }
  }
  return bytes;
}

class InnerLoopChoice {
 public:
  explicit InnerLoopChoice(mixer::InnerLoop loop) : before(mixer::SelectedInnerLoop()) {
    chosen = mixer::SelectInnerLoop(loop);
  }
  ~InnerLoopChoice() { mixer::SelectInnerLoop(before); }
  bool chosen = false;

 private:
  mixer::InnerLoop before;
};

// Played at its own rate at full volume and centre pan, a sample must come
// out as it went in, frame for frame, in every format, mono or stereo, in
// either inner loop, also after a ramp of the level has run (whose steps
// must not linger in the steady gain). Faster, every frame must be the
// plain 4-point cubic of the source: at twice the rate (16-bit data read in
// place) and at steps with a fraction.
TEST(SampleStorage, EveryFormatPlaysExactlyAtItsOwnRateAndAsTheCubicFaster) {
  constexpr std::uint32_t kOut = 44100;
  std::vector<SourceFormat> formats;
  for (const std::uint16_t channels : {1, 2}) {
    const bool stereo = channels == 2;
    formats.push_back({stereo ? "stereo 8-bit" : "mono 8-bit", Format(kWaveFormatPcm, channels, 8, kOut), 1});
    formats.push_back({stereo ? "stereo 16-bit" : "mono 16-bit", Format(kWaveFormatPcm, channels, 16, kOut), 2});
    formats.push_back({stereo ? "stereo 24-bit" : "mono 24-bit", Format(kWaveFormatPcm, channels, 24, kOut), 3});
    formats.push_back({stereo ? "stereo 32-bit" : "mono 32-bit", Format(kWaveFormatPcm, channels, 32, kOut), 4});
    formats.push_back({stereo ? "stereo float" : "mono float", Format(kWaveFormatIeeeFloat, channels, 32, kOut), 4});
    WaveFormat ext = Extensible(kWaveFormatPcm, channels, 24);
    ext.samplesPerSec = kOut;
    formats.push_back({stereo ? "stereo extensible 24-bit" : "mono extensible 24-bit", ext, 3});
    WaveFormat extFloat = Extensible(kWaveFormatIeeeFloat, channels, 32);
    extFloat.samplesPerSec = kOut;
    formats.push_back({stereo ? "stereo extensible float" : "mono extensible float", extFloat, 4});
  }
  struct Speed {
    std::uint32_t frequency;
    bool exact;  // frame for frame the source
  };
  const Speed speeds[] = {{kOut, true}, {2 * kOut, false}, {74970, false}, {27783, false}};
  const int frames = 6000;
  for (const mixer::InnerLoop loop : {mixer::InnerLoop::kBaseline, mixer::InnerLoop::kAvx2}) {
    InnerLoopChoice choice(loop);
    if (!choice.chosen) {
      std::printf("[ SKIPPED  ] this processor has no AVX2 loop to check\n");
      continue;
    }
    for (const SourceFormat& f : formats) {
      const auto bytes = Noise(f, frames);
      const std::uint32_t channels = f.format.channels;
      auto source = [&](long long frame, std::uint32_t c) -> double {
        if (frame < 0 || frame >= frames) return 0.0;
        return SourceValue(f, bytes.data() + (static_cast<std::size_t>(frame) * channels + c) * f.width);
      };
      for (const Speed& s : speeds) {
        SCOPED_TRACE(testing::Message() << (loop == mixer::InnerLoop::kAvx2 ? "AVX2" : "baseline") << ", " << f.name
                                        << ", " << s.frequency << " Hz");
        MixerDevice device(kOut);
        auto sample = Filled(device, f.format, bytes);
        ASSERT_TRUE(sample);
        std::unique_ptr<SoundBuffer> v;
        ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &v), ds::kOk);
        ASSERT_EQ(v->SetFrequency(s.frequency), ds::kOk);
        // As the engine starts a key: silent, then its level in steps.
        ASSERT_EQ(v->SetVolume(ds::kVolumeMin), ds::kOk);
        ASSERT_EQ(v->Play(0), ds::kOk);
        std::vector<float> out;
        const std::uint32_t settled = 500;  // past both ramps
        for (std::uint32_t done = 0; done < 2200;) {
          if (done == 44) {
            ASSERT_EQ(v->SetVolume(-1500), ds::kOk);
          }
          if (done == 220) {
            ASSERT_EQ(v->SetVolume(0), ds::kOk);
          }
          // Blocks of 44 and 45 frames, as 44.1 kHz renders a millisecond,
          // and a few odd ones, so both the four-frame steps and the
          // frames after them are checked.
          const std::uint32_t n = done < settled ? 44 : 41 + done % 7;
          std::vector<float> block(2 * n);
          device.Render(block.data(), n);
          out.insert(out.end(), block.begin(), block.end());
          done += n;
        }
        const double inc = std::round(static_cast<double>(s.frequency) / kOut * 4294967296.0) / 4294967296.0;
        float loudest = 0;
        // The first wrong frame of each case, then the next case.
        [&] {
          for (std::uint32_t k = settled; k < out.size() / 2; ++k) {
            const double pos = k * inc;
            const long long idx = static_cast<long long>(pos);
            const double t = pos - static_cast<double>(idx);
            for (std::uint32_t ch = 0; ch < 2; ++ch) {
              const std::uint32_t c = channels == 2 ? ch : 0;
              const float got = out[2 * k + ch];
              loudest = std::max(loudest, std::abs(got));
              if (s.exact) {
                ASSERT_EQ(got, static_cast<float>(source(k, c))) << "frame " << k << ", channel " << ch;
                continue;
              }
              const double xm1 = source(idx - 1, c), x0 = source(idx, c), x1 = source(idx + 1, c),
                           x2 = source(idx + 2, c);
              const double want =
                  x0 + 0.5 * t * (x1 - xm1 + t * (2 * xm1 - 5 * x0 + 4 * x1 - x2 + t * (3 * (x0 - x1) + x2 - xm1)));
              ASSERT_NEAR(got, std::clamp(want, -1.0, 1.0), 1e-5) << "frame " << k << ", channel " << ch;
            }
          }
        }();
        EXPECT_GT(loudest, 0.5f);  // it sounded
      }
    }
  }
}

}  // namespace
}  // namespace tessarine
