// SPDX-License-Identifier: GPL-3.0-or-later
// The one mix and its second destination: the ring between two beats, the
// feed's gains, and the mixer's tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/mixer/MixerDevice.h"
#include "audio/mixer/TestVoice.h"
#include "audio/output/MicrophoneFeed.h"
#include "audio/output/StereoRing.h"

namespace tessarine {
namespace {

// Frames numbered by the writer: frame k carries k in both channels, so a
// reader sees exactly which frames it got.
struct Numbered {
  std::uint64_t next = 1;  // 0 stands for silence
  void Write(StereoRing& ring, std::uint32_t frames) {
    std::vector<float> block(2 * frames);
    for (std::uint32_t i = 0; i < frames; ++i) block[2 * i] = block[2 * i + 1] = static_cast<float>(next++);
    ring.Write(block.data(), frames);
  }
};

// What a reader got, block by block.
struct Reader {
  std::vector<float> frames;  // left channel of every frame handed out
  std::vector<float> Read(StereoRing& ring, std::uint32_t n) {
    std::vector<float> block(2 * n);
    ring.Read(block.data(), n);
    std::vector<float> left(n);
    for (std::uint32_t i = 0; i < n; ++i) left[i] = block[2 * i];
    frames.insert(frames.end(), left.begin(), left.end());
    return left;
  }
};

TEST(StereoRing, OnOneClockNothingIsDroppedOrHeldAndTheDelayIsAtMostOneBlock) {
  struct Case {
    const char* name;
    bool writerFirst;
    std::uint32_t block;
    std::uint64_t delayBlocks;  // how far behind the reader settles
  };
  for (const Case c : {Case{"speakers first, 256", true, 256, 0}, Case{"microphone first, 256", false, 256, 1},
                       Case{"speakers first, 64", true, 64, 0}, Case{"microphone first, 1024", false, 1024, 1}}) {
    SCOPED_TRACE(c.name);
    StereoRing ring(16384);
    Numbered writer;
    Reader reader;
    std::vector<float> last;
    for (int cycle = 0; cycle < 200; ++cycle) {
      if (c.writerFirst) writer.Write(ring, c.block);
      last = reader.Read(ring, c.block);
      if (!c.writerFirst) writer.Write(ring, c.block);
    }
    EXPECT_EQ(ring.Dropped(), 0u);
    EXPECT_EQ(ring.HeldBack(), 0u);
    // Every frame from the first one read on came once, in order.
    auto first = std::find_if(reader.frames.begin(), reader.frames.end(), [](float x) { return x != 0.0f; });
    ASSERT_NE(first, reader.frames.end());
    for (auto it = first; it + 1 != reader.frames.end(); ++it) ASSERT_EQ(*(it + 1), *it + 1);
    // Behind the block the speakers make in the same cycle by the delay.
    EXPECT_EQ(static_cast<std::uint64_t>(200 * c.block - last.back()), c.delayBlocks * c.block);
  }
}

TEST(StereoRing, TwoClocksDriftingApartSlipByWholeBlocksAndTheDelayStaysBounded) {
  struct Case {
    const char* name;
    std::uint32_t writeBlock;
    std::uint32_t readBlock;
    int writesPerHundredReads;  // the writer's clock against the reader's
  };
  for (const Case c : {Case{"speakers faster", 256, 256, 101}, Case{"microphone faster", 256, 256, 99},
                       Case{"other blocks, speakers faster", 128, 1024, 808},
                       Case{"other blocks, microphone faster", 1024, 128, 12}}) {
    SCOPED_TRACE(c.name);
    StereoRing ring(16384);
    Numbered writer;
    Reader reader;
    // Each clock ticks when its share of a common time base comes round.
    int written = 0;
    std::uint64_t maxDelay = 0;
    for (int read = 1; read <= 4000; ++read) {
      while (written * 100 < read * c.writesPerHundredReads) {
        writer.Write(ring, c.writeBlock);
        ++written;
      }
      const std::vector<float> got = reader.Read(ring, c.readBlock);
      if (got.back() != 0.0f) maxDelay = std::max<std::uint64_t>(maxDelay, writer.next - 1 - got.back());
      // Within a block the frames run on: a slip is never in the middle.
      if (got[0] != 0.0f) {
        for (std::size_t i = 1; i < got.size(); ++i) ASSERT_EQ(got[i], got[i - 1] + 1) << "read " << read;
      }
    }
    EXPECT_GT(ring.Dropped() + ring.HeldBack(), 0u) << "the clocks did drift";
    EXPECT_LE(maxDelay, 3u * (c.writeBlock + c.readBlock));
  }
}

TEST(StereoRing, ARestartForgetsWhatIsOlderAndAnOverlongWriteKeepsTheNewest) {
  StereoRing ring(1024);
  Numbered writer;
  writer.Write(ring, 300);
  ring.Restart();
  writer.Write(ring, 100);  // frames 301..400
  Reader reader;
  std::vector<float> got = reader.Read(ring, 100);
  EXPECT_EQ(got.front(), 301.0f) << "the restart begins at the writer's newest block";
  writer.Write(ring, 100);  // 401..500
  got = reader.Read(ring, 100);
  EXPECT_EQ(got.front(), 401.0f);

  writer.Write(ring, 5000);  // 501..5500: more than the ring holds
  got = reader.Read(ring, 100);
  EXPECT_GT(got.front(), 5500.0f - 1024);
  EXPECT_EQ(got.back(), got.front() + 99);
}

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kRampFrames = 96;  // 2 ms

std::vector<float> Constant(std::uint32_t frames, float value) { return std::vector<float>(2 * frames, value); }

TEST(MicrophoneFeed, TheMicrophoneGetsTheMixAtItsGainAndThePassThroughAtItsOwn) {
  MicrophoneFeed feed(kRate);
  feed.SetListening(true);
  feed.SetSoundsGain(0.5f);
  feed.SetPassThroughGain(0.25f);
  std::vector<float> out(2 * 256);
  for (int cycle = 0; cycle < 10; ++cycle) {
    std::vector<float> speakers = Constant(256, 0.8f);
    feed.Take(speakers.data(), 256);
    EXPECT_FLOAT_EQ(speakers[0], 0.8f) << "the speakers' block is left as it was";
    std::vector<float> capture = Constant(256, 0.4f);
    feed.Capture(capture.data(), 256);
    feed.Pull(out.data(), 256);
  }
  EXPECT_NEAR(out[0], 0.8f * 0.5f + 0.4f * 0.25f, 1e-6);
  EXPECT_NEAR(out.back(), 0.8f * 0.5f + 0.4f * 0.25f, 1e-6);

  // Loud enough together to clip: the microphone never goes past full scale.
  feed.SetSoundsGain(1.0f);
  feed.SetPassThroughGain(1.0f);
  for (int cycle = 0; cycle < 3; ++cycle) {
    std::vector<float> speakers = Constant(256, 0.9f);
    feed.Take(speakers.data(), 256);
    std::vector<float> capture = Constant(256, 0.9f);
    feed.Capture(capture.data(), 256);
    feed.Pull(out.data(), 256);
  }
  EXPECT_FLOAT_EQ(out.back(), 1.0f);
}

TEST(MicrophoneFeed, NotListeningTheMixIsNotKeptAndTheMicrophoneIsSilent) {
  MicrophoneFeed feed(kRate);
  feed.SetSoundsGain(1.0f);
  std::vector<float> speakers = Constant(256, 0.5f);
  feed.Take(speakers.data(), 256);
  feed.SetListening(true);  // starts afresh: what came before is not heard
  std::vector<float> out(2 * 256, 1.0f);
  feed.Pull(out.data(), 256);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));

  // Nor, listening again later, the last block of the time before.
  speakers = Constant(256, 0.5f);
  feed.Take(speakers.data(), 256);
  feed.SetListening(false);
  speakers = Constant(256, 0.5f);
  feed.Take(speakers.data(), 256);
  feed.SetListening(true);
  feed.Pull(out.data(), 256);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
}

// The largest step between neighbouring frames of the left channel.
float LargestStep(const std::vector<float>& stereo) {
  float step = 0.0f;
  for (std::size_t i = 2; i < stereo.size(); i += 2) step = std::max(step, std::fabs(stereo[i] - stereo[i - 2]));
  return step;
}

TEST(MicrophoneFeed, SpeakersTurnedOffAndOnGlideWhileTheMicrophoneCarriesOn) {
  MicrophoneFeed feed(kRate);
  feed.SetListening(true);
  feed.SetSoundsGain(1.0f);
  std::vector<float> speakersHeard, microphoneHeard;
  std::vector<float> out(2 * 128);
  for (int cycle = 0; cycle < 12; ++cycle) {
    if (cycle == 3) feed.SetSpeakersGain(0.0f);
    if (cycle == 8) feed.SetSpeakersGain(1.0f);
    std::vector<float> block = Constant(128, 0.5f);
    feed.Take(block.data(), 128);
    feed.Pull(out.data(), 128);
    speakersHeard.insert(speakersHeard.end(), block.begin(), block.end());
    if (cycle >= 2) microphoneHeard.insert(microphoneHeard.end(), out.begin(), out.end());
  }
  // Off for the blocks after the glide, back on at the end.
  EXPECT_EQ(speakersHeard[2 * (5 * 128)], 0.0f);
  EXPECT_EQ(speakersHeard[2 * (7 * 128 + 127)], 0.0f);
  EXPECT_EQ(speakersHeard.back(), 0.5f);
  // Each way over a ramp, not in one step.
  EXPECT_LE(LargestStep(speakersHeard), 0.5f / kRampFrames * 1.01f);
  // The microphone heard the mix all along.
  EXPECT_TRUE(std::all_of(microphoneHeard.begin(), microphoneHeard.end(), [](float x) { return x == 0.5f; }));
}

TEST(MicrophoneFeed, AMicrophoneGainChangeGlides) {
  MicrophoneFeed feed(kRate);
  feed.SetListening(true);
  feed.SetSoundsGain(1.0f);
  std::vector<float> heard;
  std::vector<float> out(2 * 64);
  for (int cycle = 0; cycle < 20; ++cycle) {
    if (cycle == 10) feed.SetSoundsGain(0.1f);
    std::vector<float> block = Constant(64, 0.5f);
    feed.Take(block.data(), 64);
    feed.Pull(out.data(), 64);
    heard.insert(heard.end(), out.begin(), out.end());
  }
  EXPECT_FLOAT_EQ(heard[2 * (9 * 64)], 0.5f);
  EXPECT_NEAR(heard.back(), 0.05f, 1e-6);
  // From silence at the start, and from 0.5 to 0.05: never a click.
  EXPECT_LE(LargestStep(heard), 0.5f / kRampFrames * 1.01f);
}

TEST(MicrophoneFeed, TheMixersTapHearsEachBlockOnceBeforeItIsClippedSoTheVoicesAdvanceOnce) {
  MixerDevice device(kRate);
  MicrophoneFeed feed(kRate);
  feed.SetListening(true);
  feed.SetSoundsGain(0.5f);
  device.SetMixTap(&feed);
  std::unique_ptr<SoundBuffer> sample;
  // A half-scale DC voice, twice over: the mix (1.0 a side at full volume
  // and centre pan... or above) is clipped for the speakers, not for the tap.
  auto a = test::MakeMonoVoice(device, &sample, kRate, 48000, test::HalfScaleDc);
  std::unique_ptr<SoundBuffer> b;
  ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &b), mixer::kOk);
  std::unique_ptr<SoundBuffer> c;
  ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &c), mixer::kOk);
  a->Play(0);
  b->Play(0);
  c->Play(0);
  std::vector<float> speakers(2 * 256), microphone(2 * 256);
  for (int cycle = 0; cycle < 10; ++cycle) {
    device.Render(speakers.data(), 256);
    feed.Pull(microphone.data(), 256);
  }
  EXPECT_EQ(MixerDevice::PlayFrame(*a), 10u * 256) << "the microphone's pulls do not move the voices";
  EXPECT_FLOAT_EQ(speakers[0], 1.0f);
  // The three voices' sum is above full scale; halved, the microphone has
  // it whole.
  EXPECT_GT(microphone[0], 0.5f);
  EXPECT_LT(microphone[0], 1.0f);
  device.SetMixTap(nullptr);
  device.Render(speakers.data(), 256);
  EXPECT_EQ(MixerDevice::PlayFrame(*a), 11u * 256);
}

TEST(MicrophoneFeed, ASilentDeviceStillHandsTheTapItsBlocks) {
  MixerDevice device(kRate);
  MicrophoneFeed feed(kRate);
  feed.SetListening(true);
  device.SetMixTap(&feed);
  std::vector<float> speakers(2 * 256);
  std::vector<std::int16_t> speakers16(2 * 256);
  for (int cycle = 0; cycle < 4; ++cycle) {
    device.Render(speakers.data(), 256);
    device.RenderInt16(speakers16.data(), 256);
  }
  EXPECT_TRUE(device.Idle());
  EXPECT_EQ(feed.MixFrames(), 8u * 256) << "the microphone keeps time with the silence too";
  device.SetMixTap(nullptr);
}

}  // namespace
}  // namespace tessarine
