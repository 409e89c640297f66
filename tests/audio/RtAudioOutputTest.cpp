// Plays a tone through a real JACK server (dummy driver, started here) and
// records it back with jack_rec.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/WavReader.h"
#include "audio/output/rtaudio/RtAudioOutput.h"
#include "audio/TestVoice.h"

// Runs the sound output end to end against a jackd child process. JackServer starts the daemon and
// waits until it answers; the tests then open a sound system, play a buffer and judge the result
// from a recording, the voice status or stderr. Environment variables tie the parts together: the
// daemon, the JACK command line tools and the client inside this process read them, so they must
// be set before anything is spawned or opened.
extern char** environ;

namespace tessarine {
namespace {

// Returns -1 when the program cannot be started. The argv pointers borrow from args, which
// outlives the call, and the list must end in a null pointer.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Ends and reaps the child: SIGTERM, up to 100 polls of 20 ms (about 2 s), then SIGKILL and a
// blocking wait. A pid of 0 or -1 must not reach kill, which would signal a whole group of
// processes.
void Finish(pid_t pid) {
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

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

class JackServer {
 public:
  JackServer() {
    // The process id in the name keeps test runs side by side from meeting on one server.
    name = "tess-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    pid = Spawn({"jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"});
    // Polls for about 5 s until a client can connect. A failed spawn skips the loop and leaves
    // ready false.
    for (int i = 0; i < 100 && pid > 0; ++i) {
      if (Shell("jack_lsp >/dev/null 2>&1")) {
        ready = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~JackServer() { Finish(pid); }
  std::string name;
  pid_t pid = -1;
  bool ready = false;
};

TEST(RtAudioOutput, PlaysAToneThroughJack) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  AudioOptions options;
  options.api = "jack";
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  EXPECT_EQ(system->Device().OutputRate(), 48000u);

  // A looping 1 kHz tone at half scale, 48 periods.
  const int frames = 48000 / 1000 * 48;
  std::unique_ptr<SoundBuffer> sample;
  auto voice = test::MakeMonoVoice(system->Device(), &sample, 48000, frames, [](int i) {
    return static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * 1000 * i / 48000.0));
  }, 1);
  ASSERT_NE(voice, nullptr);
  voice->Play(ds::kPlayLooping);

  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  ASSERT_TRUE(Shell("jack_rec -f " + path + " -d 1 -b 16 'Tessarine:outport 0' 'Tessarine:outport 1' >/dev/null 2>&1"));
  system.reset();

  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff, data;
  ASSERT_EQ(OpenWave(path, &file, &format, &riff), wav::kOk);
  ASSERT_EQ(FindData(*file, &data, riff), wav::kOk);
  ASSERT_EQ(format->bitsPerSample, 16);
  ASSERT_EQ(format->channels, 2);
  std::vector<std::int16_t> rec(data.size / 2);
  std::uint32_t read = 0;
  ASSERT_EQ(ReadData(*file, data.size, reinterpret_cast<std::uint8_t*>(rec.data()), &data, &read), wav::kOk);
  CloseWave(&file, &format);
  std::remove(path.c_str());

  // The recording holds the tone: strong at 1 kHz, at about half scale. A
  // loaded machine may drop a block now and then (an xrun shifts the phase),
  // so the tone is measured in 10 ms windows and most of them must hold it.
  ASSERT_GT(rec.size(), 2u * 24000);
  // 480 frames are 10 ms and exactly 10 periods of the tone, so the sums below do not depend on
  // where in a period a window starts.
  const std::size_t window = 480;
  const std::size_t n = rec.size() / 2;
  int windows = 0, toneWindows = 0;
  for (std::size_t start = 0; start + window <= n; start += window) {
    double re = 0, im = 0, energy = 0;
    for (std::size_t i = 0; i < window; ++i) {
      // The samples are interleaved stereo; only the first channel is measured.
      const double x = rec[2 * (start + i)] / 32768.0;
      re += x * std::cos(2 * M_PI * 1000 * i / 48000.0);
      im += x * std::sin(2 * M_PI * 1000 * i / 48000.0);
      energy += x * x;
    }
    // For a clean tone of amplitude 0.5, re and im combine to 0.5 * 480 / 2 = 120, and 2 * 120 /
    // 480 gives 0.5 back at any phase.
    const double toneAmplitude = 2 * std::sqrt(re * re + im * im) / window;
    ++windows;
    // The second test wants over 90% of the energy at 1 kHz: a clean window has 2 * 120 * 120 /
    // 480 = 60 against an energy of 480 * 0.125 = 60.
    if (std::abs(toneAmplitude - 0.5) < 0.1 && 2 * (re * re + im * im) / window > 0.9 * energy) ++toneWindows;
  }
  EXPECT_GE(toneWindows, windows * 8 / 10) << toneWindows << " of " << windows << " windows hold the tone";
}

TEST(RtAudioOutput, ServerThatStopsLeavesTheProgramPlayingOnSilent) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  AudioOptions options;
  options.api = "jack";
  std::string error;
  // Capturing starts before the system opens and ends after it closes, so the count of messages
  // below covers its whole life.
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  std::unique_ptr<SoundBuffer> sample;
  auto voice = test::MakeMonoVoice(system->Device(), &sample, 48000, 4800, [](int) -> std::int16_t { return 0; });  // 100 ms
  ASSERT_NE(voice, nullptr);
  voice->Play(ds::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Finish(server.pid);
  // The child is already reaped; -1 keeps the destructor from signalling a pid that may belong to
  // another process by now.
  server.pid = -1;
  // A pass started after the server went still ends and reports so.
  voice->Play(0);
  std::uint32_t status = ds::kStatusPlaying;
  for (int i = 0; i < 200 && (status & ds::kStatusPlaying) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    voice->GetStatus(&status);
  }
  EXPECT_EQ(status & ds::kStatusPlaying, 0u);
  EXPECT_TRUE(system->FailedOver());
  system.reset();  // closing after the server died must not hang
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string message = output_watch::kFailedMessage;
  ASSERT_NE(err.find(message), std::string::npos) << err;
  // Searching again from one past the first hit must find nothing: the failure is told exactly
  // once.
  EXPECT_EQ(err.find(message, err.find(message) + 1), std::string::npos) << err;
}

TEST(RtAudioOutput, NoServerReportsFailure) {
  // This stays set for the rest of the process, but JackServer overwrites it with its own name, so
  // the order of the tests does not matter.
  setenv("JACK_DEFAULT_SERVER", "tess-no-such-server", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  AudioOptions options;
  options.api = "jack";
  std::string error;
  EXPECT_EQ(OpenSoundSystem(options, &error), nullptr);
  EXPECT_FALSE(error.empty());
  // An unknown name is refused as well, with no fallback to another output.
  options.api = "no-such-api";
  EXPECT_EQ(OpenSoundSystem(options, &error), nullptr);
}

}  // namespace
}  // namespace tessarine
