// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests against real sound servers share: starting and ending the
// servers' programs (a JACK server among them), reading back and measuring
// what was recorded, and playing through a server that is killed and
// started again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/wav/WavReader.h"

extern char** environ;

namespace tessarine::test {

// Starts a program with the child's output and errors appended to `log`; -1
// when it cannot be started.
inline pid_t SpawnLogged(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Asks a child to end, kills it when it has not after two seconds, and reaps it.
inline void Finish(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A 16-bit stereo WAV file's samples, interleaved; empty when it cannot be
// read as one.
inline std::vector<std::int16_t> ReadStereoWav(const std::string& path) {
  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff, data;
  std::vector<std::int16_t> samples;
  if (OpenWave(path, &file, &format, &riff) != wav::kOk) return samples;
  if (FindData(*file, &data, riff) == wav::kOk && format->bitsPerSample == 16 && format->channels == 2) {
    samples.resize(data.size / 2);
    std::uint32_t read = 0;
    if (ReadData(*file, data.size, reinterpret_cast<std::uint8_t*>(samples.data()), &data, &read) != wav::kOk)
      samples.clear();
    samples.resize(read / 2);
  }
  CloseWave(&file, &format);
  return samples;
}

inline pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

inline bool OnPath(const std::string& program) { return Shell("command -v " + program + " >/dev/null 2>&1"); }

// What a file holds; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
    std::fclose(f);
  }
  return text;
}

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, got);
    pclose(pipe);
  }
  return out;
}

// Sets an environment variable for the life of the object, then puts back
// what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* n, const std::string& value) : name(n) {
    if (const char* old = std::getenv(n)) previous = old;
    hadPrevious = std::getenv(n) != nullptr;
    setenv(n, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadPrevious)
      setenv(name, previous.c_str(), 1);
    else
      unsetenv(name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name;
  std::string previous;
  bool hadPrevious = false;
};

// A JACK server of the test's own with the dummy driver (at 48 kHz unless
// launched at another rate), under a private name that the program's clients
// find through the environment.
class JackServer {
 public:
  explicit JackServer(bool launch = true, unsigned framesPerPeriod = 256) : period(framesPerPeriod) {
    name = "tess-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (launch) ready = Launch();
  }
  ~JackServer() {
    if (pid > 0) kill(pid, SIGCONT);
    Finish(pid);
  }
  // Starts the server (again) under the same name; true once it answers.
  bool Launch(unsigned rate = 48000) {
    pid = Spawn({"jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", std::to_string(rate), "-p",
                 std::to_string(period)});
    for (int i = 0; i < 100 && pid > 0; ++i) {
      if (Shell("jack_lsp >/dev/null 2>&1")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Kill() {
    Finish(pid);
    pid = -1;
  }
  std::string name;
  unsigned period;
  pid_t pid = -1;
  bool ready = false;
};

struct ToneCount {
  int windows = 0;
  int toneWindows = 0;
};

// Counts the 10 ms windows of the left channel (recorded at `rate`) that
// hold a 1 kHz tone at about half scale and little else.
inline ToneCount CountToneWindows(const std::vector<std::int16_t>& stereo, double rate = 48000) {
  const std::size_t window = static_cast<std::size_t>(rate / 100);
  const std::size_t n = stereo.size() / 2;
  ToneCount count;
  for (std::size_t start = 0; start + window <= n; start += window) {
    double re = 0, im = 0, energy = 0;
    for (std::size_t i = 0; i < window; ++i) {
      const double x = stereo[2 * (start + i)] / 32768.0;
      re += x * std::cos(2 * M_PI * 1000 * i / rate);
      im += x * std::sin(2 * M_PI * 1000 * i / rate);
      energy += x * x;
    }
    const double toneAmplitude = 2 * std::sqrt(re * re + im * im) / window;
    ++count.windows;
    if (std::abs(toneAmplitude - 0.5) < 0.1 && 2 * (re * re + im * im) / window > 0.9 * energy) ++count.toneWindows;
  }
  return count;
}

// A recording of ToneVoice is over half a second long and holds the tone. A
// loaded machine may drop a block now and then (an xrun shifts the phase), so
// the tone is measured in 10 ms windows and most of them, not all, must hold
// it. `log` follows a too short recording's failure, `after` the count's.
inline void ExpectMostlyTone(const std::vector<std::int16_t>& rec, const std::string& log = "", const char* after = "",
                             double rate = 48000) {
  ASSERT_GT(rec.size(), static_cast<std::size_t>(rate)) << log;
  const ToneCount count = CountToneWindows(rec, rate);
  EXPECT_GE(count.toneWindows, count.windows * 8 / 10)
      << count.toneWindows << " of " << count.windows << " windows hold the tone" << after;
}

// A looping-ready voice of a 1 kHz tone at half scale, 48 periods at 48 kHz.
inline std::unique_ptr<SoundBuffer> ToneVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample) {
  return MakeMonoVoice(device, sample, 48000, 48000 / 1000 * 48, [](int i) {
    return static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * 1000 * i / 48000.0));
  }, 1);
}

// What the sound system told its listener, in order.
class HeardEvents {
 public:
  void Add(bool lost, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    events.emplace_back(lost, text);
  }
  std::vector<std::pair<bool, std::string>> All() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

 private:
  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> events;
};

inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename Condition>
bool WaitUpTo(std::chrono::milliseconds limit, Condition done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// WaitUpTo with the limit most waits for a server take.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  return WaitUpTo(limit, done);
}

// Plays a tone through `api`, kills the server, and starts it again: while
// it is away no thread spins, the window is told, and the tone comes back by
// itself. `record` gets about a second of what the server plays.
template <typename Server, typename Record>
void KillAndRestartWhilePlaying(Server& server, const char* api, Record record) {
  AudioOptions options;
  options.api = api;
  std::string error;
  HeardEvents heard;  // before the system, which may tell it to the end
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  system->SetListener([&heard](bool lost, const std::string& text) { heard.Add(lost, text); });
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  // Long enough for the output to settle, so a gap in its calls counts.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  EXPECT_FALSE(system->FailedOver());

  server.Kill();
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUpTo(std::chrono::milliseconds(5000), [&] { return system->FailedOver(); }));
  const auto noticed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  std::printf("%s: the lost server was noticed after %lld ms\n", api, static_cast<long long>(noticed.count()));
  std::fflush(stdout);
  ASSERT_FALSE(heard.All().empty());
  EXPECT_TRUE(heard.All().front().first) << "the first word is of the loss";
  EXPECT_FALSE(system->Status().playing);

  // While the server is away the silent clock plays and the retries come
  // every second or two: a small fraction of one core, where a thread
  // spinning in failing writes would take all of it.
  const double cpuBefore = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  std::printf("%s: %.3f s of CPU in 2 s without the server\n", api, cpu);
  EXPECT_LT(cpu, 0.5) << "a thread spins while the server is away";

  ASSERT_TRUE(server.Launch()) << "the server did not start again";
  const bool back =
      WaitUpTo(std::chrono::milliseconds(20000), [&] { return !system->FailedOver() && heard.All().size() >= 2; });
  if (!back) {
    system.reset();
    FAIL() << "the sound did not come back:\n" << testing::internal::GetCapturedStderr();
  }
  const auto events = heard.All();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[1].first);
  EXPECT_NE(events[1].second.find("back"), std::string::npos) << events[1].second;
  EXPECT_TRUE(system->Status().playing);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::vector<std::int16_t> rec = record();
  system.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(output_watch::kFailedMessage), std::string::npos) << err;
  EXPECT_NE(err.find(output_watch::kBackMessage), std::string::npos) << err;
  ExpectMostlyTone(rec, "", " after the restart");
}

// The amplitude of a `hz` tone in the left channel (48 kHz), the median of
// its 50 ms windows: a dropped block moves one window, not the answer.
inline double ToneAmplitude(const std::vector<std::int16_t>& stereo, double hz) {
  const std::size_t window = 2400;
  const std::size_t n = stereo.size() / 2;
  std::vector<double> amplitudes;
  for (std::size_t start = 0; start + window <= n; start += window) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < window; ++i) {
      const double x = stereo[2 * (start + i)] / 32768.0;
      re += x * std::cos(2 * M_PI * hz * i / 48000.0);
      im += x * std::sin(2 * M_PI * hz * i / 48000.0);
    }
    amplitudes.push_back(2 * std::sqrt(re * re + im * im) / window);
  }
  if (amplitudes.empty()) return -1;
  std::nth_element(amplitudes.begin(), amplitudes.begin() + amplitudes.size() / 2, amplitudes.end());
  return amplitudes[amplitudes.size() / 2];
}

// A voice of a sine at `hz` (a whole number) and `amplitude` of full scale,
// one second at 48 kHz, so it loops without a seam.
inline std::unique_ptr<SoundBuffer> SineVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample, int hz,
                                              double amplitude) {
  return MakeMonoVoice(device, sample, 48000, 48000, [=](int i) {
    return static_cast<std::int16_t>(32767 * amplitude * std::sin(2 * M_PI * hz * i / 48000.0));
  });
}

// Writes `seconds` of a stereo sine at `hz` and `amplitude` as a 16-bit WAV file.
inline bool WriteSineWav(const std::string& path, int hz, double amplitude, int seconds) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const std::uint32_t frames = 48000u * static_cast<std::uint32_t>(seconds);
  const std::uint32_t bytes = frames * 4;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(48000);
  u32(192000);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(32767 * amplitude * std::sin(2 * M_PI * hz * i / 48000.0));
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v));
  }
  return std::fclose(f) == 0;
}

// Records `ms` of a Pulse source (through whichever server PULSE_SERVER
// names) into `path` as 16-bit stereo at 48 kHz and reads it back.
inline std::vector<std::int16_t> RecordPulseSource(const std::string& source, const std::string& path, int ms,
                                                   const std::string& log) {
  const pid_t recorder = SpawnLogged({"parecord", "--latency-msec=20", "--device=" + source, "--file-format=wav",
                                      "--format=s16le", "--rate=48000", "--channels=2", path},
                                     log);
  if (recorder <= 0) return {};
  // A server may hold a new stream back for a while (an idle PulseAudio
  // null sink, up to two seconds): the time counts from the first frames.
  for (int i = 0; i < 150; ++i) {
    std::error_code missing;
    const auto bytes = std::filesystem::file_size(path, missing);
    if (!missing && bytes > 44) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  Finish(recorder);
  return ReadStereoWav(path);
}

// The levels of the key's tone and the user's voice in what `ms` of a Pulse
// source gave, recorded into the server's folder as `file`.
struct Levels {
  double keys;
  double voice;
};
template <class Server>
Levels HeardLevels(Server& server, const std::string& source, const char* file, int ms, int keyHz, int voiceHz) {
  const std::vector<std::int16_t> rec = RecordPulseSource(source, server.dir + "/" + file, ms, server.log);
  EXPECT_GT(rec.size(), 2u * 24000) << source << " gave no recording\n" << server.Log();
  return {ToneAmplitude(rec, keyHz), ToneAmplitude(rec, voiceHz)};
}

}  // namespace tessarine::test
