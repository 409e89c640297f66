// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace tessarine::demo {

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Signal = std::vector<double>;

// The length is cut to whole samples: 0.5 s gives 22050.
Signal Silence(double seconds) { return Signal(static_cast<size_t>(seconds * kRate), 0.0); }

// Equal temperament around note 69 at 440 Hz. Twelve steps halve or double it, so 57 gives 220 Hz,
// and 60 gives about 261.63 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Short linear ramps at both ends so no sample starts or stops on a step.
void Declick(Signal& s, double fadeInMs = 1.0, double fadeOutMs = 5.0) {
  // At 44100 Hz the defaults give 44 samples in and 220 out. The min keeps both ramps inside a
  // short signal, and an empty one skips both loops, so nothing divides by zero.
  const size_t in = std::min(s.size(), static_cast<size_t>(fadeInMs * kRate / 1000));
  const size_t out = std::min(s.size(), static_cast<size_t>(fadeOutMs * kRate / 1000));
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<double>(i) / in;
  // Counts back from the end, so the very last sample is multiplied by 0.
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / out;
}

std::vector<std::int16_t> ToPcm(Signal s, double peak = 0.8) {
  // The tiny floor keeps an all-zero signal from dividing by zero; it simply stays silent.
  double max = 1e-9;
  for (double v : s) max = std::max(max, std::abs(v));
  std::vector<std::int16_t> pcm(s.size());
  // Scales the loudest sample to peak, so 0.8 gives 26214 and the generators need not care about
  // their overall level. A peak above 1 would not fit 16 bits.
  for (size_t i = 0; i < s.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(s[i] / max * peak * 32767));
  return pcm;
}

Signal Kick() {
  Signal s = Silence(0.45);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 45 + 120 * std::exp(-t * 30);
    // The phase is summed step by step because the pitch slides from 165 Hz towards 45 Hz;
    // multiplying a changing frequency by t would bend the pitch wrongly.
    phase += kTwoPi * f / kRate;
    // The second term is a click at three times the pitch that fades within a few milliseconds.
    s[i] = std::sin(phase) * std::exp(-t * 7) + 0.3 * std::exp(-t * 400) * std::sin(phase * 3);
  }
  return s;
}

Signal Noise(double seconds, double decay, unsigned seed, double highPass) {
  // A fixed seed repeats the same noise on every run, and different seeds keep the sounds from
  // sharing one noise pattern.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  Signal s = Silence(seconds);
  double prev = 0, hp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = u(gen);
    // Needs the previous input, so prev is updated afterwards. A highPass nearer 1 lets more low
    // end through: 0.95 cuts below roughly 370 Hz, 0.7 below roughly 3 kHz. It must stay under 1
    // for the filter to settle.
    hp = highPass * (hp + x - prev);  // one-pole high-pass
    prev = x;
    s[i] = hp * std::exp(-t * decay);
  }
  return s;
}

Signal Snare() {
  Signal s = Noise(0.3, 14, 7, 0.7);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Adds a 185 Hz body that dies away faster than the noise, 25 against 14 in the exponent.
    s[i] = 0.8 * s[i] + 0.6 * std::sin(kTwoPi * 185 * t) * std::exp(-t * 25);
  }
  return s;
}

Signal Clap() {
  Signal s = Noise(0.35, 10, 11, 0.8);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // three quick bursts before the tail
    const double burst = (t < 0.03) ? (std::fmod(t, 0.01) < 0.004 ? 1.0 : 0.2) : 1.0;
    // For example, t = 0.012 is 2 ms into its 10 ms slot and stays at full level, while t = 0.017
    // is 7 ms in and drops to 0.2.
    s[i] *= burst;
  }
  return s;
}

Signal Tom(double startHz) {
  Signal s = Silence(0.5);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch falls towards 0.7 of its start, so 220 Hz sinks to about 154 Hz.
    phase += kTwoPi * (startHz * (0.7 + 0.3 * std::exp(-t * 12))) / kRate;
    s[i] = std::sin(phase) * std::exp(-t * 8);
  }
  return s;
}

Signal Cowbell() {
  Signal s = Silence(0.4);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Two square waves at unrelated pitches, so the sum takes the values -2, 0 and 2.
    const double sq = (std::sin(kTwoPi * 545 * t) > 0 ? 1 : -1) + (std::sin(kTwoPi * 815 * t) > 0 ? 1 : -1);
    s[i] = 0.4 * sq * std::exp(-t * 12);
  }
  return s;
}

// Plucked string (Karplus-Strong), a warm tone that decays by itself.
Signal Pluck(int midi, double seconds, unsigned seed) {
  // The ring holds one period in whole samples, so the pitch is approximate: note 60 needs 168.56
  // and gets 169.
  const int period = static_cast<int>(std::lround(kRate / NoteHz(midi)));
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  Signal ring(period);
  for (double& v : ring) v = u(gen);
  Signal s = Silence(seconds);
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t a = i % period, b = (i + 1) % period;
    s[i] = ring[a];
    // Averaging neighbours dulls the tone a little on each lap, and the two weights add up to
    // 0.997, so the ring also loses level. The sample is output before it is overwritten.
    ring[a] = 0.4985 * (ring[a] + ring[b]);
  }
  return s;
}

Signal Bass(int midi, double seconds) {
  Signal s = Silence(seconds);
  const double f = NoteHz(midi);
  double lp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double saw = 2 * std::fmod(f * t, 1.0) - 1;
    const double cutoff = 0.02 + 0.25 * std::exp(-t * 9);
    // A one-pole low-pass whose coefficient shrinks from 0.27 towards 0.02, so the saw starts
    // bright and darkens. The sine added below keeps the fundamental present.
    lp += cutoff * (saw - lp);
    s[i] = (lp + 0.5 * std::sin(kTwoPi * f * t)) * std::exp(-t * 2.2);
  }
  return s;
}

// A pad whose length is a whole number of periods of every voice, so that it
// loops without a seam.
Signal Pad(const std::vector<int>& midis, double seconds) {
  Signal s = Silence(seconds);
  for (int m : midis) {
    const double f = NoteHz(m);
    // Rounding to whole cycles makes the end meet the start. Note 60 over 2 s has 523.25 cycles,
    // becomes 523 and plays at 261.5 Hz. The overtones are whole multiples, so they close as well.
    const double cycles = std::round(f * seconds);
    const double fLoop = cycles / seconds;
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      s[i] += std::sin(kTwoPi * fLoop * t) + 0.3 * std::sin(kTwoPi * 2 * fLoop * t) +
              0.12 * std::sin(kTwoPi * 3 * fLoop * t);
    }
  }
  return s;
}

Signal Bell(int midi) {
  Signal s = Silence(1.2);
  const double f = NoteHz(midi);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Phase modulation at 3.5 times the note gives overtones that are not whole multiples, as in
    // metal. Its depth fades, so the bell grows purer as it rings.
    const double mod = 2.0 * std::exp(-t * 3) * std::sin(kTwoPi * f * 3.5 * t);
    s[i] = std::sin(kTwoPi * f * t + mod) * std::exp(-t * 3);
  }
  return s;
}

Signal Zap() {
  Signal s = Silence(0.3);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Sweeps from 1880 Hz down towards 80 Hz; the sign of the sine then makes a square wave.
    phase += kTwoPi * (1800 * std::exp(-t * 18) + 80) / kRate;
    s[i] = (std::sin(phase) > 0 ? 0.6 : -0.6) * std::exp(-t * 6);
  }
  return s;
}

DemoSound Make(const std::string& name, Signal s, bool loops = false, double peak = 0.8) {
  // Loops skip the fades, which would cut a dip into every pass. Fading comes before ToPcm so that
  // the peak is measured on the faded signal.
  if (!loops) Declick(s);
  return DemoSound{name, ToPcm(std::move(s), peak), loops};
}

}  // namespace

// The demo's key plan looks sounds up by these exact file names, so a rename here must be made
// there too.
std::vector<DemoSound> MakeDemoKit() {
  std::vector<DemoSound> kit;
  kit.push_back(Make("kick.wav", Kick(), false, 0.9));
  kit.push_back(Make("snare.wav", Snare()));
  kit.push_back(Make("hat closed.wav", Noise(0.09, 45, 3, 0.95), false, 0.5));
  kit.push_back(Make("hat open.wav", Noise(0.45, 7, 5, 0.95), false, 0.45));
  kit.push_back(Make("clap.wav", Clap(), false, 0.7));
  kit.push_back(Make("tom high.wav", Tom(220)));
  kit.push_back(Make("tom low.wav", Tom(130)));
  kit.push_back(Make("cowbell.wav", Cowbell(), false, 0.5));
  kit.push_back(Make("zap.wav", Zap(), false, 0.5));
  // C major scale for plucks, named so they sort in pitch order
  const char* pluckNames[] = {"pluck 1 c.wav", "pluck 2 d.wav", "pluck 3 e.wav", "pluck 4 f.wav",
                              "pluck 5 g.wav", "pluck 6 a.wav", "pluck 7 b.wav", "pluck 8 c.wav"};
  const int pluckNotes[] = {60, 62, 64, 65, 67, 69, 71, 72};
  // Each pluck gets its own seed, 20 to 27, and so its own burst of noise.
  for (int i = 0; i < 8; ++i) kit.push_back(Make(pluckNames[i], Pluck(pluckNotes[i], 1.0, 20 + i), false, 0.7));
  const char* bassNames[] = {"bass 1 c.wav", "bass 2 e.wav", "bass 3 f.wav", "bass 4 g.wav", "bass 5 a.wav"};
  const int bassNotes[] = {36, 40, 41, 43, 45};
  for (int i = 0; i < 5; ++i) kit.push_back(Make(bassNames[i], Bass(bassNotes[i], 0.8), false, 0.8));
  kit.push_back(Make("pad c major.wav", Pad({48, 55, 60, 64}, 2.0), true, 0.6));
  kit.push_back(Make("pad a minor.wav", Pad({45, 52, 57, 60}, 2.0), true, 0.6));
  kit.push_back(Make("drone.wav", Pad({36, 43}, 2.0), true, 0.6));
  kit.push_back(Make("bell.wav", Bell(76), false, 0.6));
  return kit;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& pcm, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Shifting the bytes out writes little-endian order whatever the machine's own order is.
  auto u32 = [&](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The size counts everything after this field: 4 + 24 + 8 = 36 header bytes plus the data. 22050
  // samples give 44100 data bytes and 44136 here.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second: one channel of two bytes, so the header fits mono data only.
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  // The cast keeps the bit pattern of negative samples: -1 is written as FF FF.
  for (std::int16_t v : pcm) u16(static_cast<std::uint16_t>(v));
  return std::fclose(f) == 0;
}

}  // namespace tessarine::demo
