// SPDX-License-Identifier: GPL-3.0-or-later
// What the sample bank and the renderer cost in memory, each measured in a
// child process of its own so that one figure does not inherit the other's.
//
//   memory_cost bank [--files N] [--mb M]    N WAV files of M MB (200 x 5 MB):
//                                            plain read of them (the floor), then the
//                                            sound folder loaded into the bank: time and
//                                            resident memory against 1.2 x data + 60 MB
//   memory_cost render [--minutes T]         a T-minute performance (30) rendered
//                                            with --render: its peak resident memory
//
// Files go to a fresh folder under $TMPDIR (or /tmp) and are removed after.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SoundEngine.h"
#include "engine/SoundList.h"
#include "audio/mixer/MixerDevice.h"
#include "cli/RenderCommand.h"
#include "cli/StreamNotes.h"
#include "platform/StderrNotes.h"
#include "recorder/Performance.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"
#include "document/OfflinePlay.h"

using namespace tessarine;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Resident kilobytes of this process now (VmRSS) and at its peak (VmHWM).
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

// Runs f in a child; returns the child's peak resident kilobytes, or -1.
long InChild(const std::function<int()>& f) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int code = f();
    std::fflush(stdout);
    _exit(code);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "memory_cost: the measured child failed\n");
    return -1;
  }
  return usage.ru_maxrss;
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16-bit stereo 44.1 kHz WAV of `dataBytes` bytes of noise.
void WriteWav(const std::filesystem::path& path, std::uint32_t dataBytes, std::uint32_t seed) {
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);
  PutLe(out, 44100, 4);
  PutLe(out, 44100 * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  std::mt19937 rng(seed);
  out.reserve(out.size() + dataBytes);
  for (std::uint32_t i = 0; i < dataBytes; i += 2) PutLe(out, static_cast<std::uint16_t>(rng() % 16000 - 8000), 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tess-memory-XXXXXX";
    path = mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// The engine as the window wires it, without a window: what a bank costs.
struct Bank {
  explicit Bank(const std::string& folder) : loaded(play.LoadSoundFolder(folder)) {}
  MixerDevice device{44100};
  StderrNotes notes;
  OfflinePlay play{&device, nullptr, notes};
  bool loaded = false;
};

int MeasureBank(int files, int megabytes) {
  Scratch scratch;
  const std::uint32_t bytes = static_cast<std::uint32_t>(megabytes) << 20;
  for (int i = 0; i < files; ++i) WriteWav(scratch.path / ("s" + std::to_string(1000 + i) + ".wav"), bytes, i);
  const double dataMb = static_cast<double>(files) * megabytes;
  std::printf("bank: %d files of %d MB (%.0f MB of data), in the page cache\n", files, megabytes, dataMb);

  // The floor: reading every file once, as plain bytes (also fills the page cache).
  double readSeconds = 0;
  for (int round = 0; round < 2; ++round) {
    const auto t0 = Clock::now();
    std::vector<char> buffer(bytes + 64);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) {
      std::ifstream in(entry.path(), std::ios::binary);
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }
    readSeconds = Seconds(t0);
  }
  std::printf("  plain read of the files (floor)      %8.3f s\n", readSeconds);

  const long peak = InChild([&] {
    const long before = StatusKb("VmRSS:");
    const auto t0 = Clock::now();
    Bank bank(scratch.path.string());
    const double seconds = Seconds(t0);
    const long after = StatusKb("VmRSS:");
    std::printf("  sound folder loaded into the bank    %8.3f s   (goal <= 1 s per GB: %s)\n", seconds,
                seconds <= dataMb / 1024.0 ? "met" : "missed");
    std::printf("  resident after loading               %8.1f MB  (%.1f MB of it the bank; %d of %d loaded)\n",
                after / 1024.0, (after - before) / 1024.0, bank.play.engine.SampleCount(), files);
    const double goal = 1.2 * dataMb + 60;
    std::printf("  goal 1.2 x data + 60 MB              %8.1f MB  (%s)\n", goal, after / 1024.0 <= goal ? "met" : "missed");
    return bank.loaded ? 0 : 1;
  });
  if (peak < 0) return 1;
  std::printf("  peak resident while loading          %8.1f MB\n", peak / 1024.0);
  return 0;
}

int MeasureRender(int minutes) {
  Scratch scratch;
  const auto sounds = scratch.path / "Sounds";
  std::filesystem::create_directory(sounds);
  // Eight one-second sounds, one key each, hit in turn once a second.
  for (int i = 0; i < 8; ++i) WriteWav(sounds / ("k" + std::to_string(i) + ".wav"), 44100 * 4, 100 + i);
  Setup setup;
  setup.soundFolder = sounds.string();
  setup.masterVolume = 80;
  for (int k = 0; k < kKeyCount; ++k) {
    setup.keys[k].sampleIndex = static_cast<std::int16_t>(k % 8);
    setup.keys[k].playMode = play_mode::kGate;
    setup.keys[k].volume = 90;
  }
  Performance performance;
  const int seconds = minutes * 60;
  performance.Grow(2.0 * seconds + 60);
  performance.count = 0;
  performance.events[static_cast<std::size_t>(performance.count++)] = {0, 0, event_type::kMasterVolume, 80};
  for (int s = 0; s < seconds && performance.count + 2 < kMaxPerformanceEvents; ++s) {
    const std::int16_t key = static_cast<std::int16_t>(s % 8);
    performance.events[static_cast<std::size_t>(performance.count++)] = {s * 60, key, event_type::kKeyDown, 0};
    performance.events[static_cast<std::size_t>(performance.count++)] = {s * 60 + 50, key, event_type::kKeyUp, 0};
  }
  const auto setupPath = scratch.path / "long.tsn";
  std::ostringstream sink;
  StreamNotes notes(sink);
  if (!WriteSetupFile(setupPath.string(), setup, performance, notes)) {
    std::fprintf(stderr, "memory_cost: could not write the setup: %s\n", sink.str().c_str());
    return 1;
  }
  const auto out = scratch.path / "long.wav";
  std::printf("render: a %d-minute performance, %d events, 8 sounds of 1 s\n", minutes, performance.count);
  const auto t0 = Clock::now();
  const long peak = InChild([&] {
    std::string a0 = "tessarine", a1 = "--render", a2 = setupPath.string(), a3 = out.string();
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    return RunRender(4, argv);
  });
  if (peak < 0) return 1;
  std::printf("  rendered in                          %8.2f s  (%.1f MB of WAV)\n", Seconds(t0),
              static_cast<double>(std::filesystem::file_size(out)) / (1 << 20));
  std::printf("  peak resident of the render          %8.1f MB  (goal <= 100 MB: %s)\n", peak / 1024.0,
              peak / 1024.0 <= 100 ? "met" : "missed");
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: memory_cost bank [--files N] [--mb M] | memory_cost render [--minutes T]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  int files = 200, mb = 5, minutes = 30;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (value <= 0) return Usage();
    if (option == "--files") files = value;
    else if (option == "--mb") mb = value;
    else if (option == "--minutes") minutes = value;
    else return Usage();
  }
  if (mode == "bank") return MeasureBank(files, mb);
  if (mode == "render") return MeasureRender(minutes);
  return Usage();
}
