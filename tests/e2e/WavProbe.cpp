// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a 16-bit PCM WAV written by the program and prints where it sounds.
//
//   tess_wav_probe FILE.wav [WINDOW_MS] [THRESHOLD]
//
// The header must describe the file exactly (the output finishes its header
// when the program ends), otherwise the probe fails. Then the file is cut
// into windows of WINDOW_MS (default 50) and every run of windows whose RMS
// (over both channels, full scale 32768) reaches THRESHOLD (default 0.002,
// about -54 dBFS) is one segment. Each segment prints as
//   segment START_MS END_MS PEAK_RMS ONSETS
// where ONSETS counts the windows inside it whose level jumps to at least
// four times the lower of the two windows before, after the first 250 ms (a new attack that
// did not wait for the previous sound to die away). A last line gives "frames N rate R".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

int Fail(const std::string& why) {
  std::fprintf(stderr, "tess_wav_probe: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: tess_wav_probe FILE.wav [WINDOW_MS] [THRESHOLD]");
  const double windowMs = argc > 2 ? std::atof(argv[2]) : 50.0;
  const double threshold = argc > 3 ? std::atof(argv[3]) : 0.002;
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) return Fail(std::string("cannot open ") + argv[1]);
  std::vector<unsigned char> bytes;
  unsigned char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);

  // The program writes the canonical 44-byte header and nothing after the data.
  if (bytes.size() < 44) return Fail("shorter than a WAV header");
  const unsigned char* h = bytes.data();
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || std::memcmp(h + 36, "data", 4) != 0)
    return Fail("not a canonical RIFF/WAVE file");
  const std::uint32_t riffSize = Le32(h + 4);
  const std::uint32_t dataSize = Le32(h + 40);
  if (riffSize != bytes.size() - 8 || dataSize != bytes.size() - 44)
    return Fail("header not finished: RIFF size " + std::to_string(riffSize) + ", data size " +
                std::to_string(dataSize) + ", file size " + std::to_string(bytes.size()));
  const unsigned channels = Le16(h + 22);
  const std::uint32_t rate = Le32(h + 24);
  const unsigned bits = Le16(h + 34);
  if (Le16(h + 20) != 1 || bits != 16 || channels < 1 || rate == 0) return Fail("not 16-bit PCM");
  if (dataSize % (2 * channels) != 0) return Fail("data ends inside a frame");

  const std::size_t frames = dataSize / (2 * channels);
  const std::size_t window = std::max<std::size_t>(1, static_cast<std::size_t>(rate * windowMs / 1000.0));
  std::vector<double> levels;
  for (std::size_t start = 0; start + window <= frames; start += window) {
    double sum = 0;
    for (std::size_t i = start * channels; i < (start + window) * channels; ++i) {
      const double s = static_cast<std::int16_t>(Le16(h + 44 + 2 * i)) / 32768.0;
      sum += s * s;
    }
    levels.push_back(std::sqrt(sum / (window * channels)));
  }

  const std::size_t kAttackWindows = std::max<std::size_t>(1, static_cast<std::size_t>(250 / windowMs));
  for (std::size_t i = 0; i < levels.size();) {
    if (levels[i] < threshold) {
      ++i;
      continue;
    }
    const std::size_t first = i;
    double peak = 0;
    int onsets = 1;
    std::size_t lastAttack = first;
    for (; i < levels.size() && levels[i] >= threshold; ++i) {
      peak = std::max(peak, levels[i]);
      // A fade-in rises steeply over its first windows: that is the same
      // attack. An attack rarely starts on a window's edge, so it is measured
      // from the lower of the two windows before, and counted once.
      if (i >= first + kAttackWindows && i > lastAttack + 1 && levels[i] > levels[i - 1] &&
          levels[i] >= 4 * std::min(levels[i - 1], levels[i - 2])) {
        ++onsets;
        lastAttack = i;
      }
    }
    std::printf("segment %.0f %.0f %.4f %d\n", first * windowMs, i * windowMs, peak, onsets);
  }
  std::printf("frames %zu rate %u\n", frames, rate);
  return 0;
}
