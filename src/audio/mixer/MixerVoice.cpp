#include "audio/mixer/MixerVoice.h"

#include <cmath>

#include "audio/mixer/Config.h"
#include "audio/mixer/Interpolators.h"
#include "audio/mixer/SoundDevice.h"

namespace tessarine {

namespace {

constexpr std::uint64_t kOne = std::uint64_t{1} << mixer::kFractionBits;
constexpr float kFractionScale = 1.0f / static_cast<float>(kOne);

float Attenuation(std::int32_t hundredthsDb) noexcept {
  if (hundredthsDb <= ds::kVolumeMin) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The frame `i` of channel `c`, outside the data: wrapped when looping, else silence.
inline float EdgeSample(const SampleData& d, std::int64_t i, std::uint32_t c, bool loop) noexcept {
  const std::int64_t n = d.frames;
  if (loop) {
    i %= n;
    if (i < 0) i += n;
  } else if (i < 0 || i >= n) {
    return 0.0f;
  }
  return d.samples[static_cast<std::size_t>(i) * d.channels + c];
}

template <int Channels>
bool RenderFrames(const SampleData& d, std::uint64_t& pos, std::uint64_t inc, bool loop, float& gl, float& gr,
                  float dl, float dr, float* out, std::uint32_t frames) noexcept {
  const std::uint64_t end = static_cast<std::uint64_t>(d.frames) << mixer::kFractionBits;
  const float* s = d.samples.data();
  const std::int64_t last = static_cast<std::int64_t>(d.frames) - 2;
  for (std::uint32_t i = 0; i < frames; ++i) {
    if (pos >= end) {
      if (!loop) return false;
      pos %= end;
    }
    const std::int64_t idx = static_cast<std::int64_t>(pos >> mixer::kFractionBits);
    const float t = static_cast<float>(pos & (kOne - 1)) * kFractionScale;
    float l, r;
    if (idx >= 1 && idx < last) {
      const float* p = s + (idx - 1) * Channels;
      l = mixer::InterpolateCubic(p[0], p[Channels], p[2 * Channels], p[3 * Channels], t);
      r = Channels == 2 ? mixer::InterpolateCubic(p[1], p[1 + Channels], p[1 + 2 * Channels], p[1 + 3 * Channels], t)
                        : l;
    } else {
      l = mixer::InterpolateCubic(EdgeSample(d, idx - 1, 0, loop), EdgeSample(d, idx, 0, loop),
                                  EdgeSample(d, idx + 1, 0, loop), EdgeSample(d, idx + 2, 0, loop), t);
      r = Channels == 2 ? mixer::InterpolateCubic(EdgeSample(d, idx - 1, 1, loop), EdgeSample(d, idx, 1, loop),
                                                  EdgeSample(d, idx + 1, 1, loop), EdgeSample(d, idx + 2, 1, loop), t)
                        : l;
    }
    out[2 * i] += l * gl;
    out[2 * i + 1] += r * gr;
    gl += dl;
    gr += dr;
    pos += inc;
  }
  return true;
}

}  // namespace

void ChannelGains(std::int32_t volume, std::int32_t pan, float* left, float* right) noexcept {
  const float a = Attenuation(volume);
  *left = a * (pan > 0 ? Attenuation(-pan) : 1.0f);
  *right = a * (pan < 0 ? Attenuation(pan) : 1.0f);
}

MixerVoice::MixerVoice(std::uint32_t rate, std::uint32_t freq, std::int32_t vol, std::int32_t p)
    : frequency(freq),
      volume(vol),
      pan(p),
      outputRate(rate),
      rampFrames(static_cast<std::uint32_t>(mixer::kRampSeconds * rate)),
      fadeFrames(static_cast<std::uint32_t>(mixer::kStopFadeSeconds * rate)) {
  appliedVolume = vol;
  appliedPan = p;
  ChannelGains(vol, p, &head.gainL, &head.gainR);
}

void MixerVoice::TargetGains(float* l, float* r) const noexcept { ChannelGains(appliedVolume, appliedPan, l, r); }

void MixerVoice::StartTail() noexcept {
  if (!head.active || fadeFrames == 0) return;
  tail = head;
  tail.rampLeft = fadeFrames;
  tail.deltaL = -tail.gainL / static_cast<float>(fadeFrames);
  tail.deltaR = -tail.gainR / static_cast<float>(fadeFrames);
  tailLooping = looping;
}

void MixerVoice::Update(const SampleData* d) noexcept {
  const std::uint64_t t = transport.load(std::memory_order_acquire);
  const std::uint64_t s = seek.load(std::memory_order_acquire);
  const std::uint32_t tSerial = static_cast<std::uint32_t>(t >> 32);
  const bool wantPlay = (t & kPlaying) != 0;
  const bool seekNew = static_cast<std::uint32_t>(s >> 32) != seekSerial;
  const std::uint64_t seekPos = (s & 0xFFFFFFFFu) << mixer::kFractionBits;
  seekSerial = static_cast<std::uint32_t>(s >> 32);

  const std::int32_t v = volume.load(std::memory_order_relaxed);
  const std::int32_t p = pan.load(std::memory_order_relaxed);
  const bool levelChanged = v != appliedVolume || p != appliedPan;
  appliedVolume = v;
  appliedPan = p;
  increment = static_cast<std::uint64_t>(
      static_cast<double>(frequency.load(std::memory_order_relaxed)) / outputRate * static_cast<double>(kOne) + 0.5);

  if (wantPlay && tSerial != serial) {
    // A new start: what still sounds fades out, the new pass begins at full level.
    serial = tSerial;
    StartTail();
    if (seekNew) head.pos = seekPos;
    head.active = d != nullptr && d->frames != 0;
    TargetGains(&head.gainL, &head.gainR);
    head.rampLeft = 0;
    if (!head.active) endedSerial.store(serial, std::memory_order_release);
  } else if (!wantPlay && head.active) {
    StartTail();
    head.active = false;
    if (seekNew) head.pos = seekPos;
  } else if (seekNew) {
    if (head.active) {
      StartTail();
      TargetGains(&head.gainL, &head.gainR);
      head.rampLeft = 0;
    }
    head.pos = seekPos;
  }
  looping = (t & kLooping) != 0;

  if (levelChanged && head.active) {
    float l, r;
    TargetGains(&l, &r);
    head.rampLeft = rampFrames;
    if (rampFrames == 0) {
      head.gainL = l;
      head.gainR = r;
    } else {
      head.deltaL = (l - head.gainL) / static_cast<float>(rampFrames);
      head.deltaR = (r - head.gainR) / static_cast<float>(rampFrames);
    }
  } else if (levelChanged) {
    TargetGains(&head.gainL, &head.gainR);
  }
}

bool MixerVoice::RenderHead(Head& h, const SampleData& d, bool loop, float* out, std::uint32_t frames) noexcept {
  std::uint32_t done = 0;
  while (done < frames) {
    const bool ramping = h.rampLeft != 0;
    const std::uint32_t n = ramping && h.rampLeft < frames - done ? h.rampLeft : frames - done;
    const float dl = ramping ? h.deltaL : 0.0f;
    const float dr = ramping ? h.deltaR : 0.0f;
    const bool more = d.channels == 2
                          ? RenderFrames<2>(d, h.pos, increment, loop, h.gainL, h.gainR, dl, dr, out + 2 * done, n)
                          : RenderFrames<1>(d, h.pos, increment, loop, h.gainL, h.gainR, dl, dr, out + 2 * done, n);
    if (!more) return false;
    if (ramping) {
      h.rampLeft -= n;
      if (h.rampLeft == 0) {
        // Land exactly on the target, whatever the float steps added up to.
        if (&h == &head) {
          TargetGains(&h.gainL, &h.gainR);
        } else {
          h.gainL = h.gainR = 0.0f;
          return false;
        }
      }
    }
    done += n;
  }
  return true;
}

void MixerVoice::Mix(float* out, std::uint32_t frames) noexcept {
  const SampleData* d = data.load(std::memory_order_acquire);
  Update(d);
  if (d == nullptr || d->frames == 0) {
    head.active = tail.active = false;
    return;
  }
  if (tail.active && !RenderHead(tail, *d, tailLooping, out, frames)) tail.active = false;
  if (head.active && !RenderHead(head, *d, looping, out, frames)) {
    // The pass ended by itself: report it for this start only, and rewind.
    head.active = false;
    head.pos = 0;
    endedSerial.store(serial, std::memory_order_release);
  }
  positionFrame.store(static_cast<std::uint32_t>(head.pos >> mixer::kFractionBits), std::memory_order_relaxed);
}

}  // namespace tessarine
