// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Interpolation of a sample stream at a fractional position.
//
// Precondition for every function here: the four frames x[-1], x[0], x[1],
// x[2] around the position are readable, and t is in [0, 1). The caller
// guarantees it without a branch per frame: decoded sample data carries
// SampleData::kPadFrames frames of silence before its first frame and after
// its last, so a non-looping pass may read around any frame it plays; a
// looping pass takes the frames next to its seam through the slow path that
// wraps (MixerVoice.cpp).

namespace tessarine::mixer {

// The 4-point, 3rd-order Hermite (Catmull-Rom) weights for x[-1], x[0],
// x[1], x[2]. Exact at t = 0, continuous slope. On a half-scale 1 kHz tone
// played a fifth up into 48 kHz (a step of 1.38) it keeps 87.6 dB SNR where
// linear keeps 54.6 dB (BM_SnrCubic and BM_SnrLinearReference in
// bench/mixer). Computed once per frame and shared by both channels.
struct CubicWeights {
  float wm1, w0, w1, w2;
  explicit CubicWeights(float t) noexcept {
    const float t2 = t * t;
    const float t3 = t2 * t;
    wm1 = 0.5f * (-t3 + 2.0f * t2 - t);
    w0 = 0.5f * (3.0f * t3 - 5.0f * t2) + 1.0f;
    w1 = 0.5f * (-3.0f * t3 + 4.0f * t2 + t);
    w2 = 0.5f * (t3 - t2);
  }
  float Apply(float xm1, float x0, float x1, float x2) const noexcept {
    return (wm1 * xm1 + w0 * x0) + (w1 * x1 + w2 * x2);
  }
};

inline float InterpolateLinear(float x0, float x1, float t) noexcept { return x0 + (x1 - x0) * t; }

}  // namespace tessarine::mixer
