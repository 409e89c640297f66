// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/mixer/MixerVoice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/mixer/Config.h"
#include "audio/mixer/Interpolators.h"
#include "audio/mixer/SoundDevice.h"

namespace tessarine {

namespace {

constexpr std::uint64_t kOne = std::uint64_t{1} << mixer::kFractionBits;
constexpr float kFractionScale = 1.0f / static_cast<float>(kOne);

std::uint32_t FramesOf(double seconds, std::uint32_t rate) noexcept {
  return static_cast<std::uint32_t>(seconds * rate);
}

float Attenuation(std::int32_t hundredthsDb) noexcept {
  if (hundredthsDb <= ds::kVolumeMin) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The frame `i` (any integer) of channel `c` of a looping pass: the data wraps.
inline float Wrapped(const SampleData& d, std::int64_t i, std::uint32_t c) noexcept {
  const std::int64_t n = d.frames;
  i %= n;
  if (i < 0) i += n;
  return d.At(static_cast<std::uint32_t>(i), c);
}

inline float Fraction(std::uint64_t pos) noexcept {
  // Through 32 bits: a 64-bit unsigned conversion would cost a branch.
  return static_cast<float>(static_cast<std::uint32_t>(pos & (kOne - 1))) * kFractionScale;
}

// Frames whose interpolation weights are worked out together, in a loop the
// compiler vectorises (the fraction needs only the low 32 bits of the position).
constexpr std::uint32_t kWeightBatch = 64;

// Frames of 16-bit data widened to floats at a time: a batch's positions
// and the neighbours they read.
constexpr std::uint32_t kWidenedFrames = 2 * kWeightBatch + 8;
// From this step on (1.5 frames per output frame, in fixed point) 16-bit data
// is read where it lies: widening would convert more frames than are read.
constexpr std::uint64_t kDirectStep = std::uint64_t{3} << (mixer::kFractionBits - 1);
// Widened or read in place, 16-bit values stand 65536 times too high; the
// gains take the factor back.
constexpr float kWideScale = SampleData::kInt16Scale / 65536.0f;

// 16-bit values to floats 65536 times their value (exact: 16 significant
// bits). A plain loop: the compiler vectorises it for the instruction set of
// the caller it is inlined into.
[[gnu::always_inline]] inline void Widen(const std::int16_t* __restrict from, float* __restrict to,
                                         std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<float>(from[i]) * 65536.0f;
}

template <typename S>
inline float Value(const S* f, int k) noexcept {
  if constexpr (std::is_same_v<S, std::int16_t>)
    return static_cast<float>(f[k]) * 65536.0f;
  else
    return f[k];
}

// One batch of `count` (at most kWeightBatch) frames from x, floats or
// 16-bit values read in place, at gains already scaled for them.
template <typename S, int Channels, bool Ramping>
[[gnu::always_inline]] inline void MixBatch(const S* __restrict x, std::uint64_t& pos, std::uint64_t inc, float& gl, float& gr, float dl,
                     float dr, float* __restrict o, std::uint32_t count) noexcept {
  alignas(16) float wm1[kWeightBatch], w0[kWeightBatch], w1[kWeightBatch], w2[kWeightBatch];
  std::uint64_t p = pos;
  float l = gl, r = gr;
  const std::uint32_t incLow = static_cast<std::uint32_t>(inc);
  const std::uint32_t low = static_cast<std::uint32_t>(p);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(static_cast<std::int32_t>((low + i * incLow) >> 8)) * (1.0f / 16777216.0f);
    const mixer::CubicWeights w(t);
    wm1[i] = w.wm1;
    w0[i] = w.w0;
    w1[i] = w.w1;
    w2[i] = w.w2;
  }
  std::uint32_t i = 0;
#if defined(__SSE2__)
  if constexpr (Channels == 2) {
    // Stereo frames lie side by side, so the four frames around a position
    // are [L-1 R-1 L0 R0] and [L1 R1 L2 R2]: two 4-float loads, or one load
    // of eight 16-bit values.
    // Steady, the deltas are whatever the last ramp left behind: they must
    // not touch the second frame's gain.
    __m128 g = Ramping ? _mm_setr_ps(l, r, l + dl, r + dr) : _mm_setr_ps(l, r, l, r);
    const __m128 gStep = _mm_setr_ps(2 * dl, 2 * dr, 2 * dl, 2 * dr);
    // Frame k's weights as [wm1 wm1 w0 w0] and [w1 w1 w2 w2].
    auto frame = [&](__m128 wa, __m128 wb) {
      const S* f = x + static_cast<std::size_t>(p >> mixer::kFractionBits) * 2;
      p += inc;
      __m128 a, b;
      if constexpr (std::is_same_v<S, std::int16_t>) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f - 2));
        a = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_setzero_si128(), v));
        b = _mm_cvtepi32_ps(_mm_unpackhi_epi16(_mm_setzero_si128(), v));
      } else {
        a = _mm_loadu_ps(f - 2);
        b = _mm_loadu_ps(f + 2);
      }
      const __m128 sum = _mm_add_ps(_mm_mul_ps(a, wa), _mm_mul_ps(b, wb));
      return _mm_add_ps(sum, _mm_movehl_ps(sum, sum));  // [L R . .]
    };
    auto put = [&](std::uint32_t at, __m128 first, __m128 second) {
      const __m128 both = _mm_movelh_ps(first, second);
      _mm_storeu_ps(o + 2 * at, _mm_add_ps(_mm_loadu_ps(o + 2 * at), _mm_mul_ps(both, g)));
      if constexpr (Ramping) g = _mm_add_ps(g, gStep);
    };
    for (; i + 4 <= count; i += 4) {
      const __m128 a = _mm_load_ps(wm1 + i), b = _mm_load_ps(w0 + i);
      const __m128 c = _mm_load_ps(w1 + i), d = _mm_load_ps(w2 + i);
      const __m128 abLo = _mm_unpacklo_ps(a, b), abHi = _mm_unpackhi_ps(a, b);
      const __m128 cdLo = _mm_unpacklo_ps(c, d), cdHi = _mm_unpackhi_ps(c, d);
      const __m128 s0 = frame(_mm_shuffle_ps(abLo, abLo, _MM_SHUFFLE(1, 1, 0, 0)),
                              _mm_shuffle_ps(cdLo, cdLo, _MM_SHUFFLE(1, 1, 0, 0)));
      const __m128 s1 = frame(_mm_shuffle_ps(abLo, abLo, _MM_SHUFFLE(3, 3, 2, 2)),
                              _mm_shuffle_ps(cdLo, cdLo, _MM_SHUFFLE(3, 3, 2, 2)));
      put(i, s0, s1);
      const __m128 s2 = frame(_mm_shuffle_ps(abHi, abHi, _MM_SHUFFLE(1, 1, 0, 0)),
                              _mm_shuffle_ps(cdHi, cdHi, _MM_SHUFFLE(1, 1, 0, 0)));
      const __m128 s3 = frame(_mm_shuffle_ps(abHi, abHi, _MM_SHUFFLE(3, 3, 2, 2)),
                              _mm_shuffle_ps(cdHi, cdHi, _MM_SHUFFLE(3, 3, 2, 2)));
      put(i + 2, s2, s3);
    }
    if constexpr (Ramping) {
      alignas(16) float lanes[4];
      _mm_store_ps(lanes, g);
      l = lanes[0];
      r = lanes[1];
    }
  }
#endif
  for (; i < count; ++i) {
    const S* f = x + static_cast<std::size_t>(p >> mixer::kFractionBits) * Channels;
    const float sl = (wm1[i] * Value(f, -Channels) + w0[i] * Value(f, 0)) +
                     (w1[i] * Value(f, Channels) + w2[i] * Value(f, 2 * Channels));
    const float sr = Channels == 2 ? (wm1[i] * Value(f, 1 - Channels) + w0[i] * Value(f, 1)) +
                                         (w1[i] * Value(f, 1 + Channels) + w2[i] * Value(f, 1 + 2 * Channels))
                                   : sl;
    o[2 * i] += sl * l;
    o[2 * i + 1] += sr * r;
    if constexpr (Ramping) {
      l += dl;
      r += dr;
    }
    p += inc;
  }
  pos = p;
  gl = l;
  gr = r;
}

// The inner loop: `n` frames straight from the padded data, no edge checks.
// Precondition: the frame of every position rendered lies in 0..frames-1, so
// its neighbours are at worst in the silent padding; or, for a looping pass,
// in 1..frames-3, so they are all real frames.
//
// 16-bit data is widened to floats a batch at a time, or at large steps read
// in place, and its scale is taken into the gains. Scaling by a power of two
// is exact in floating point, so the mix is bit for bit what the same data
// kept as floats gives.
template <typename T, int Channels, bool Ramping>
[[gnu::always_inline]] inline void RenderRunBody(const T* __restrict x, std::uint64_t& pos, std::uint64_t inc, float& gl, float& gr,
                      float dl, float dr, float* __restrict out, std::uint32_t n) noexcept {
  if constexpr (std::is_same_v<T, float>) {
    for (std::uint32_t start = 0; start < n; start += kWeightBatch)
      MixBatch<float, Channels, Ramping>(x, pos, inc, gl, gr, dl, dr, out + 2 * start,
                                         std::min(kWeightBatch, n - start));
  } else {
    float l = gl * kWideScale, r = gr * kWideScale;
    dl *= kWideScale;
    dr *= kWideScale;
    if (inc >= kDirectStep) {
      for (std::uint32_t start = 0; start < n; start += kWeightBatch)
        MixBatch<std::int16_t, Channels, Ramping>(x, pos, inc, l, r, dl, dr, out + 2 * start,
                                                  std::min(kWeightBatch, n - start));
    } else {
      alignas(16) float widened[kWidenedFrames * Channels];
      std::uint32_t count = 0;
      for (std::uint32_t start = 0; start < n; start += count) {
        count = std::min(kWeightBatch, n - start);
        // Positions pos .. pos + (count - 1) * inc read frames first - 1 .. last + 2.
        const std::uint64_t first = pos >> mixer::kFractionBits;
        const std::uint64_t last = (pos + (count - 1) * inc) >> mixer::kFractionBits;
        Widen(x + (static_cast<std::ptrdiff_t>(first) - 1) * Channels, widened,
              static_cast<std::size_t>(last - first + 4) * Channels);
        const std::uint64_t base = first << mixer::kFractionBits;
        std::uint64_t p = pos - base;
        MixBatch<float, Channels, Ramping>(widened + Channels, p, inc, l, r, dl, dr, out + 2 * start, count);
        pos = p + base;
      }
    }
    gl = l / kWideScale;
    gr = r / kWideScale;
  }
}

// The same loop built for the baseline instruction set and, where the
// processor has it, for AVX2: wider weight batches and widening, the same
// operations in the same order (no fused multiply-add), so the same bits.
template <typename T, int Channels, bool Ramping>
void RenderRunBase(const T* x, std::uint64_t& pos, std::uint64_t inc, float& gl, float& gr, float dl, float dr,
                   float* out, std::uint32_t n) noexcept {
  RenderRunBody<T, Channels, Ramping>(x, pos, inc, gl, gr, dl, dr, out, n);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <typename T, int Channels, bool Ramping>
[[gnu::target("avx2")]] void RenderRunAvx2(const T* x, std::uint64_t& pos, std::uint64_t inc, float& gl, float& gr,
                                           float dl, float dr, float* out, std::uint32_t n) noexcept {
  RenderRunBody<T, Channels, Ramping>(x, pos, inc, gl, gr, dl, dr, out, n);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
std::atomic<bool> useAvx2{kHasAvx2};
#endif

template <typename T, int Channels, bool Ramping>
inline void RenderRun(const T* x, std::uint64_t& pos, std::uint64_t inc, float& gl, float& gr, float dl, float dr,
                      float* out, std::uint32_t n) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (useAvx2.load(std::memory_order_relaxed))
    return RenderRunAvx2<T, Channels, Ramping>(x, pos, inc, gl, gr, dl, dr, out, n);
#endif
  RenderRunBase<T, Channels, Ramping>(x, pos, inc, gl, gr, dl, dr, out, n);
}

// One frame next to a looping pass's seam, where the neighbours wrap.
template <int Channels>
inline void RenderSeamFrame(const SampleData& d, std::uint64_t pos, float gl, float gr, float* out) noexcept {
  const std::int64_t idx = static_cast<std::int64_t>(pos >> mixer::kFractionBits);
  const mixer::CubicWeights w(Fraction(pos));
  float v[2];
  for (int c = 0; c < Channels; ++c)
    v[c] = w.Apply(Wrapped(d, idx - 1, c), Wrapped(d, idx, c), Wrapped(d, idx + 1, c), Wrapped(d, idx + 2, c));
  out[0] += v[0] * gl;
  out[1] += v[Channels - 1] * gr;
}

// Up to `frames` frames of one pass at a fixed gain step, split into runs the
// inner loop can take whole. False when a non-looping pass runs off its end
// (the frames after it are left alone).
template <typename T, int Channels, bool Ramping>
bool RenderPass(const SampleData& d, bool loop, std::uint64_t& pos, std::uint64_t inc, float& gl, float& gr, float dl,
                float dr, float* out, std::uint32_t frames) noexcept {
  const std::uint64_t end = static_cast<std::uint64_t>(d.frames) << mixer::kFractionBits;
  const T* x = d.First<T>();
  std::uint32_t done = 0;
  while (done < frames) {
    if (pos >= end) {
      if (!loop) return false;
      pos %= end;
    }
    std::uint64_t limit = end;
    if (loop) {
      const std::uint64_t idx = pos >> mixer::kFractionBits;
      if (idx == 0 || idx + 2 >= d.frames) {
        RenderSeamFrame<Channels>(d, pos, gl, gr, out + 2 * done);
        if constexpr (Ramping) {
          gl += dl;
          gr += dr;
        }
        pos += inc;
        ++done;
        continue;
      }
      limit = static_cast<std::uint64_t>(d.frames - 2) << mixer::kFractionBits;
    }
    const std::uint64_t left = (limit - pos + inc - 1) / inc;  // pos < limit here
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, frames - done));
    RenderRun<T, Channels, Ramping>(x, pos, inc, gl, gr, dl, dr, out + 2 * done, n);
    done += n;
  }
  return true;
}

template <int Channels>
bool RenderSpan(bool ramping, const SampleData& d, bool loop, std::uint64_t& pos, std::uint64_t inc, float& gl,
                float& gr, float dl, float dr, float* out, std::uint32_t frames) noexcept {
  if (d.IsInt16())
    return ramping ? RenderPass<std::int16_t, Channels, true>(d, loop, pos, inc, gl, gr, dl, dr, out, frames)
                   : RenderPass<std::int16_t, Channels, false>(d, loop, pos, inc, gl, gr, dl, dr, out, frames);
  return ramping ? RenderPass<float, Channels, true>(d, loop, pos, inc, gl, gr, dl, dr, out, frames)
                 : RenderPass<float, Channels, false>(d, loop, pos, inc, gl, gr, dl, dr, out, frames);
}

}  // namespace

namespace mixer {

bool InnerLoopAvailable(InnerLoop loop) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (loop == InnerLoop::kAvx2) return kHasAvx2;
#endif
  return loop == InnerLoop::kBaseline;
}

bool SelectInnerLoop(InnerLoop loop) noexcept {
  if (!InnerLoopAvailable(loop)) return false;
#if defined(__x86_64__) && defined(__GNUC__)
  useAvx2.store(loop == InnerLoop::kAvx2, std::memory_order_relaxed);
#endif
  return true;
}

InnerLoop SelectedInnerLoop() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (useAvx2.load(std::memory_order_relaxed)) return InnerLoop::kAvx2;
#endif
  return InnerLoop::kBaseline;
}

}  // namespace mixer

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
      rampFrames(FramesOf(mixer::kRampSeconds, rate)),
      startRampFrames(FramesOf(mixer::kStartRampSeconds, rate)),
      fadeFrames(FramesOf(mixer::kStopFadeSeconds, rate)) {
  appliedVolume = vol;
  appliedPan = p;
  ChannelGains(vol, p, &head.gainL, &head.gainR);
}

void MixerVoice::Retime(std::uint32_t rate) noexcept {
  const std::uint32_t old = outputRate;
  outputRate = rate;
  rampFrames = FramesOf(mixer::kRampSeconds, rate);
  startRampFrames = FramesOf(mixer::kStartRampSeconds, rate);
  fadeFrames = FramesOf(mixer::kStopFadeSeconds, rate);
  // The head's step is worked out from its frequency at every block; the
  // tail keeps the step of the pass it fades out, scaled here.
  tail.inc = static_cast<std::uint64_t>(static_cast<double>(tail.inc) * old / rate + 0.5);
  // A ramp under way keeps its length in time and ends where it would have.
  for (Head* h : {&head, &tail}) {
    if (h->rampLeft == 0) continue;
    const std::uint64_t scaled = (static_cast<std::uint64_t>(h->rampLeft) * rate + old - 1) / old;
    const auto left = static_cast<std::uint32_t>(std::max<std::uint64_t>(scaled, 1));
    const float shrink = static_cast<float>(h->rampLeft) / static_cast<float>(left);
    h->deltaL *= shrink;
    h->deltaR *= shrink;
    h->rampLeft = left;
  }
}

void MixerVoice::TargetGains(float* l, float* r) const noexcept { ChannelGains(appliedVolume, appliedPan, l, r); }

void MixerVoice::StartTail() noexcept {
  if (!head.active || fadeFrames == 0) return;
  // A silent head has nothing to fade out; taking its place would cut off a
  // fade still under way (a second hit within the fade of the first).
  if (head.gainL == 0.0f && head.gainR == 0.0f && head.rampLeft == 0) return;
  tail = head;  // keeps its own rate: only the new pass follows a new one
  tail.rampLeft = fadeFrames;
  tail.deltaL = -tail.gainL / static_cast<float>(fadeFrames);
  tail.deltaR = -tail.gainR / static_cast<float>(fadeFrames);
  tailLooping = looping;
}

// Runs at the start of every block. A restart (a new start, or a rewind of a
// sounding voice) takes the volume, pan and rate stored at that moment as the
// new pass's own, with no glide (played with kPlayRampIn, it rises from
// silence to that volume over the start ramp): the engine rewinds, sets rate, pan and a
// silent volume, then plays, all within microseconds, and those calls must act
// as one. Should that burst straddle a block boundary, the calls the block
// missed glide over the usual ramp like any later change.
void MixerVoice::Update(const SampleData* d) noexcept {
  // The restart words first, then the parameters: whatever was stored after
  // the rewind up to this moment is read here and applies to the new pass.
  const std::uint64_t t = transport.load(std::memory_order_acquire);
  const std::uint64_t s = seek.load(std::memory_order_acquire);
  const std::uint32_t tSerial = static_cast<std::uint32_t>(t >> 32);
  const bool wantPlay = (t & kPlaying) != 0;
  const bool seekNew = static_cast<std::uint32_t>(s >> 32) != seekSerial;
  const std::uint64_t seekPos = (s & 0xFFFFFFFFu) << mixer::kFractionBits;
  seekSerial = static_cast<std::uint32_t>(s >> 32);

  const std::int32_t v = volume.load(std::memory_order_acquire);
  const std::int32_t p = pan.load(std::memory_order_acquire);
  const bool levelChanged = v != appliedVolume || p != appliedPan;
  appliedVolume = v;
  appliedPan = p;
  increment = static_cast<std::uint64_t>(
      static_cast<double>(frequency.load(std::memory_order_acquire)) / outputRate * static_cast<double>(kOne) + 0.5);

  bool restarted = false;
  if (wantPlay && tSerial != serial) {
    // A new start: what still sounds fades out, the new pass begins at its level.
    serial = tSerial;
    StartTail();
    if (seekNew) head.pos = seekPos;
    head.active = d != nullptr && d->frames != 0;
    restarted = true;
    if (!head.active) endedSerial.store(serial, std::memory_order_release);
  } else if (!wantPlay && head.active) {
    StartTail();
    head.active = false;
    if (seekNew) head.pos = seekPos;
  } else if (seekNew) {
    if (head.active) {
      StartTail();
      restarted = true;
    }
    head.pos = seekPos;
  }
  looping = (t & kLooping) != 0;
  head.inc = increment;

  if (restarted && (t & kRampIn) != 0 && startRampFrames != 0) {
    float l, r;
    TargetGains(&l, &r);
    head.gainL = head.gainR = 0.0f;
    head.rampLeft = startRampFrames;
    head.deltaL = l / static_cast<float>(startRampFrames);
    head.deltaR = r / static_cast<float>(startRampFrames);
  } else if (restarted || (levelChanged && !head.active)) {
    TargetGains(&head.gainL, &head.gainR);
    head.rampLeft = 0;
  } else if (levelChanged) {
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
  }
}

bool MixerVoice::RenderHead(Head& h, const SampleData& d, bool loop, float* out, std::uint32_t frames) noexcept {
  std::uint32_t done = 0;
  while (done < frames) {
    const bool ramping = h.rampLeft != 0;
    const std::uint32_t n = ramping && h.rampLeft < frames - done ? h.rampLeft : frames - done;
    const bool more =
        d.channels == 2
            ? RenderSpan<2>(ramping, d, loop, h.pos, h.inc, h.gainL, h.gainR, h.deltaL, h.deltaR, out + 2 * done, n)
            : RenderSpan<1>(ramping, d, loop, h.pos, h.inc, h.gainL, h.gainR, h.deltaL, h.deltaR, out + 2 * done, n);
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

void MixerVoice::Mix(float* out, std::uint32_t frames, std::uint32_t rate) noexcept {
  if (rate != outputRate) Retime(rate);
  // seq_cst: pairs with the GUI thread's store and Retire (MixerDevice.cpp).
  const SampleData* d = data.load(std::memory_order_seq_cst);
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
