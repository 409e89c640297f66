// SPDX-License-Identifier: GPL-3.0-or-later
// Real microphone to virtual microphone: records two Pulse sources at once
// (the microphone passed through, and the virtual microphone) and times each
// burst's onset in both, on CLOCK_MONOTONIC less each stream's own latency.
//
//   tess_passthrough_probe SOURCE VIRTUAL SECONDS
//
// Prints one line per burst and
//   result bursts=N median_ms=M p95_ms=P min_ms=A max_ms=B
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kThreshold = 0.02f;
constexpr std::int64_t kQuietNs = 100'000'000;

std::int64_t MonoNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Records `source` until `stop`, noting every onset after a quiet spell.
void Record(const char* source, std::atomic<bool>* stop, std::vector<std::int64_t>* onsets) {
  pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
  pa_buffer_attr attr{static_cast<std::uint32_t>(-1), 0, 0, 0, 480 * 4};
  int error = 0;
  pa_simple* s = pa_simple_new(nullptr, "tess-passthrough-probe", PA_STREAM_RECORD, source, "probe", &spec, nullptr,
                               &attr, &error);
  if (s == nullptr) {
    std::fprintf(stderr, "%s: %s\n", source, pa_strerror(error));
    return;
  }
  std::vector<float> block(480);
  std::int64_t lastLoud = 0;
  while (!stop->load()) {
    if (pa_simple_read(s, block.data(), block.size() * sizeof(float), &error) < 0) break;
    const std::int64_t now = MonoNs();
    const pa_usec_t latency = pa_simple_get_latency(s, &error);
    // The block's first frame was captured this long ago.
    const std::int64_t first = now - static_cast<std::int64_t>(latency) * 1000 - 10'000'000;
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (std::fabs(block[i]) < kThreshold) continue;
      const std::int64_t at = first + static_cast<std::int64_t>(i) * 1'000'000'000 / 48000;
      if (lastLoud == 0 || at - lastLoud > kQuietNs) onsets->push_back(at);
      lastLoud = at;
    }
  }
  pa_simple_free(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE VIRTUAL SECONDS\n", argv[0]);
    return 2;
  }
  std::atomic<bool> stop{false};
  std::vector<std::int64_t> real, virt;
  std::thread a(Record, argv[1], &stop, &real);
  std::thread b(Record, argv[2], &stop, &virt);
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[3])));
  stop = true;
  a.join();
  b.join();
  std::vector<double> delays;
  for (const std::int64_t r : real) {
    // The virtual microphone's onset that follows this one within 200 ms.
    auto v = std::lower_bound(virt.begin(), virt.end(), r - 50'000'000);
    if (v == virt.end() || *v - r > 200'000'000) continue;
    delays.push_back((*v - r) / 1e6);
    std::printf("burst %.2f ms\n", delays.back());
  }
  if (delays.empty()) {
    std::printf("no bursts matched (%zu real, %zu virtual)\n", real.size(), virt.size());
    return 1;
  }
  std::sort(delays.begin(), delays.end());
  std::printf("result bursts=%zu median_ms=%.2f p95_ms=%.2f min_ms=%.2f max_ms=%.2f\n", delays.size(),
              delays[delays.size() / 2], delays[std::min(delays.size() - 1, delays.size() * 95 / 100)], delays.front(),
              delays.back());
  return 0;
}
