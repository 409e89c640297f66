// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/MicrophoneFeed.h"

#include <algorithm>
#include <cmath>

namespace tessarine {

// Carries the mix from the speakers' thread to the microphone's, with gains that glide frame by
// frame. Take writes the block to the ring before scaling it, so the microphone still gets the mix
// when the speakers are silenced. Pull reads that ring, applies the sounds' gain, adds the capture
// and clips. A ramp works out its step when the target changes, as the remaining distance over the
// ramp length, so a small change takes as long as a large one.
float GainRamp::Step(float target) noexcept {
  if (target != aim) {
    aim = target;
    step = (aim - now) / static_cast<float>(rampFrames);
  }
  if (now == aim) return now;
  now += step;
  // Rounded steps seldom land exactly on `aim`; snapping to it ends the glide and lets the
  // equality tests here and in the callers hold.
  if ((step > 0 && now >= aim) || (step < 0 && now <= aim)) now = aim;
  return now;
}

void GainRamp::Apply(float* stereo, std::uint32_t frames, float target) noexcept {
  std::uint32_t i = 0;
  // A new target that happens to equal `now` still goes through Step once, so that `aim` follows
  // it.
  for (; i < frames && (now != target || aim != target); ++i) {
    const float g = Step(target);
    stereo[2 * i] *= g;
    stereo[2 * i + 1] *= g;
  }
  // At a settled gain of 1 the samples are already right.
  if (i == frames || now == 1.0f) return;
  for (; i < frames; ++i) {
    stereo[2 * i] *= now;
    stereo[2 * i + 1] *= now;
  }
}

void GainRamp::AddTo(float* into, const float* stereo, std::uint32_t frames, float target) noexcept {
  std::uint32_t i = 0;
  for (; i < frames && (now != target || aim != target); ++i) {
    const float g = Step(target);
    into[2 * i] += stereo[2 * i] * g;
    into[2 * i + 1] += stereo[2 * i + 1] * g;
  }
  if (now == 0.0f) return;
  for (; i < frames; ++i) {
    into[2 * i] += stereo[2 * i] * now;
    into[2 * i + 1] += stereo[2 * i + 1] * now;
  }
}

namespace {
std::uint32_t RampFrames(std::uint32_t rate) {
  // 44100 Hz gives 88.2, rounded to 88 frames; 48000 Hz gives 96.
  return static_cast<std::uint32_t>(std::lround(rate * microphone_feed::kRampSeconds));
}
}  // namespace

MicrophoneFeed::MicrophoneFeed(std::uint32_t sampleRate)
    : rate(sampleRate),
      mix(microphone_feed::kRingFrames),
      capture(microphone_feed::kRingFrames),
      // The speakers play on unchanged when the feed is set up; the
      // microphone fades in.
      speakersRamp(RampFrames(sampleRate), 1.0f),
      soundsRamp(RampFrames(sampleRate), 0.0f),
      passRamp(RampFrames(sampleRate), 0.0f),
      scratch(2 * microphone_feed::kMaxBlockFrames) {}

void MicrophoneFeed::SetListening(bool on) {
  if (on) {
    // The rings restart before the flag is published, so a Take that sees it set writes into rings
    // already restarted.
    mix.Restart();
    capture.Restart();
  }
  listening.store(on, std::memory_order_release);
}

void MicrophoneFeed::Take(float* stereo, std::uint32_t frames) noexcept {
  if (listening.load(std::memory_order_acquire)) mix.Write(stereo, frames);
  speakersRamp.Apply(stereo, frames, speakersGain.load(std::memory_order_relaxed));
}

void MicrophoneFeed::Capture(const float* stereo, std::uint32_t frames) noexcept { capture.Write(stereo, frames); }

void MicrophoneFeed::Pull(float* stereo, std::uint32_t frames) noexcept {
  pulls.fetch_add(1, std::memory_order_relaxed);
  const float pass = passGain.load(std::memory_order_relaxed);
  while (frames > 0) {
    // `scratch` holds one block of 8192 frames, so 20000 frames go as 8192, 8192 and 3616.
    const std::uint32_t n = std::min(frames, microphone_feed::kMaxBlockFrames);
    mix.Read(stereo, n);
    soundsRamp.Apply(stereo, n, soundsGain.load(std::memory_order_relaxed));
    // The capture is read even while muted, so it stays current and comes
    // back at once.
    capture.Read(scratch.data(), n);
    passRamp.AddTo(stereo, scratch.data(), n, pass);
    for (std::uint32_t i = 0; i < 2 * n; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
    stereo += 2 * n;
    frames -= n;
  }
}

}  // namespace tessarine
