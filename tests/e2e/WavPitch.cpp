// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a 16-bit PCM WAV and prints how often its first channel crosses
// zero between two times: a measure of pitch for a steady tone.
//
//   tess_wav_pitch FILE.wav START_MS END_MS
//
// Prints "crossings_per_s R". Crossings within a small band around zero are
// not counted, so that the noise floor of a silent stretch reads 0.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tess_wav_pitch FILE.wav START_MS END_MS\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) return 1;
  std::vector<unsigned char> bytes;
  unsigned char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return 1;
  const unsigned char* h = bytes.data();
  const unsigned channels = h[22] | (h[23] << 8);
  const std::uint32_t rate = h[24] | (h[25] << 8) | (h[26] << 16) | (static_cast<std::uint32_t>(h[27]) << 24);
  if (channels == 0 || rate == 0 || (h[34] | (h[35] << 8)) != 16) return 1;
  const std::size_t frames = (bytes.size() - 44) / (2 * channels);
  const auto at = [&](std::size_t frame) {
    return static_cast<std::int16_t>(h[44 + 2 * frame * channels] | (h[45 + 2 * frame * channels] << 8));
  };
  const double startMs = std::atof(argv[2]);
  const double endMs = std::atof(argv[3]);
  const std::size_t first = static_cast<std::size_t>(std::max(0.0, startMs) * rate / 1000.0);
  const std::size_t last = std::min(frames, static_cast<std::size_t>(endMs * rate / 1000.0));
  if (last <= first) return 1;
  constexpr int kBand = 64;  // about -54 dBFS
  int side = 0;
  long crossings = 0;
  for (std::size_t i = first; i < last; ++i) {
    const int s = at(i);
    const int now = s > kBand ? 1 : s < -kBand ? -1 : 0;
    if (now != 0) {
      if (side != 0 && now != side) ++crossings;
      side = now;
    }
  }
  std::printf("crossings_per_s %.1f\n", crossings * 1000.0 / (endMs - startMs));
  return 0;
}
