// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/mixer/MixTap.h"
#include "audio/output/StereoRing.h"

namespace tessarine {

namespace microphone_feed {
// What the rings can hold: enough for two clocks' largest blocks.
inline constexpr std::uint32_t kRingFrames = 16384;
// The largest block a microphone is handed at once; longer calls are cut.
inline constexpr std::uint32_t kMaxBlockFrames = 8192;
// Gain changes glide over this long, so nothing clicks.
inline constexpr double kRampSeconds = 0.002;
}  // namespace microphone_feed

// A gain that glides to its target over a few milliseconds. Owned by the
// thread that applies it.
class GainRamp {
 public:
  GainRamp(std::uint32_t frames, float start) : rampFrames(frames == 0 ? 1 : frames), now(start), aim(start) {}
  // Multiplies `frames` stereo frames in place; AddTo adds the result to `into` instead.
  void Apply(float* stereo, std::uint32_t frames, float target) noexcept;
  void AddTo(float* into, const float* stereo, std::uint32_t frames, float target) noexcept;
  float Now() const { return now; }

 private:
  float Step(float target) noexcept;
  std::uint32_t rampFrames;
  float now;
  float step = 0.0f;
  float aim;
};

// The virtual microphone's side of the one mix. The speakers' output hands
// every block of the mix through Take (it is the mixer's tap): the block
// goes on to the speakers at the speakers' gain, and, while a microphone
// listens, into a ring. The microphone's own thread pulls its blocks from
// there at the microphone's gain, with the passed-through capture (handed
// in by the capture's thread) at its gain. The voices are mixed once, on
// the speakers' beat; where the microphone runs on another clock the ring
// absorbs the difference (StereoRing: it drops or holds back a block).
class MicrophoneFeed final : public MixTap {
 public:
  explicit MicrophoneFeed(std::uint32_t rate);
  MicrophoneFeed(const MicrophoneFeed&) = delete;
  MicrophoneFeed& operator=(const MicrophoneFeed&) = delete;

  // The mix's rate, which a microphone made from now on takes.  // any thread
  std::uint32_t Rate() const { return rate.load(std::memory_order_acquire); }
  // The mix follows another output's rate: so does a microphone made after.  // GUI thread or the output watch
  void FollowRate(std::uint32_t sampleRate) { rate.store(sampleRate, std::memory_order_release); }

  // The three gains, as amplitude factors (1: as mixed). They glide.  // any thread
  void SetSoundsGain(float gain) { soundsGain.store(gain, std::memory_order_relaxed); }
  void SetPassThroughGain(float gain) { passGain.store(gain, std::memory_order_relaxed); }
  void SetSpeakersGain(float gain) { speakersGain.store(gain, std::memory_order_relaxed); }
  // A microphone listens from now on (the rings start afresh) or no more.  // GUI thread
  void SetListening(bool on);
  bool Listening() const { return listening.load(std::memory_order_acquire); }
  // The passed-through capture starts afresh (a new source).  // any thread
  void RestartCapture() { capture.Restart(); }

  // The speakers' block of the mix.  // the speakers' audio thread
  void Take(float* stereo, std::uint32_t frames) noexcept override;
  // A block of the passed-through capture.  // the capture's audio thread
  void Capture(const float* stereo, std::uint32_t frames) noexcept;
  // The microphone's next block, clipped to -1..1.  // the microphone's audio thread
  void Pull(float* stereo, std::uint32_t frames) noexcept;

  // Blocks pulled so far (a microphone being recorded is pulled).  // any thread
  std::uint64_t Pulls() const { return pulls.load(std::memory_order_relaxed); }
  // Slips of the mix between the speakers' and the microphone's beats.
  std::uint64_t Dropped() const { return mix.Dropped(); }
  std::uint64_t HeldBack() const { return mix.HeldBack(); }
  // Frames of the mix kept for the microphone so far.
  std::uint64_t MixFrames() const { return mix.Written(); }

 private:
  std::atomic<std::uint32_t> rate;
  StereoRing mix;
  StereoRing capture;
  std::atomic<bool> listening{false};
  std::atomic<float> soundsGain{1.0f};
  std::atomic<float> passGain{0.0f};
  std::atomic<float> speakersGain{1.0f};
  GainRamp speakersRamp;       // the speakers' thread
  GainRamp soundsRamp;         // the microphone's thread
  GainRamp passRamp;           // the microphone's thread
  std::vector<float> scratch;  // the microphone's thread
  std::atomic<std::uint64_t> pulls{0};
};

}  // namespace tessarine
