// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "fakes/EngineRig.h"
#include "cli/RenderCommand.h"
#include "cli/StreamNotes.h"
#include "fakes/SpecialFiles.h"
#include "recorder/Performance.h"
#include "setup/SetupFile.h"

namespace tessarine::test {
namespace {

using namespace fakes;

constexpr int kKey = 26;
constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 16000;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Channel c of the 16-bit stereo data after a 44-byte header.
std::vector<double> Channel(const std::vector<std::uint8_t>& wav, int c) {
  std::vector<double> out;
  for (std::size_t i = 44 + 2 * static_cast<std::size_t>(c); i + 1 < wav.size(); i += 4)
    out.push_back(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8));
  return out;
}

double Rms(const std::vector<double>& s, double fromMs, double toMs) {
  const auto a = static_cast<std::size_t>(fromMs * 44.1), b = static_cast<std::size_t>(toMs * 44.1);
  double sum = 0;
  for (std::size_t i = a; i < b; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

double Gain(int hundredthsDb) { return std::pow(10.0, hundredthsDb / 2000.0); }

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    // 100 whole cycles of 1000 Hz, so the loop is seamless.
    std::vector<std::int16_t> sine(4410);
    for (std::size_t i = 0; i < sine.size(); ++i)
      sine[i] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(2 * kPi * 1000.0 * i / 44100.0)));
    std::filesystem::create_directory(dir.path / "Sine");
    WriteFile(dir.path / "Sine" / "sine.wav", WavBytes(sine));

    tessarine::Setup setup;
    for (KeySlot& k : setup.keys) k.sampleIndex = 0;
    KeySlot& key = setup.keys[kKey];
    key.note = 72;  // an octave up: 2000 Hz
    key.playMode = play_mode::kGate;
    key.volume = 100;
    key.pan = 150;
    setup.masterVolume = 100;
    setup.soundFolder = (dir.path / "Sine").string();
    Performance performance;
    performance.count = 3;
    performance.events[0] = {0, 0, event_type::kMasterVolume, 100};
    performance.events[1] = {0, kKey, event_type::kKeyDown, 0};
    performance.events[2] = {30, kKey, event_type::kKeyUp, 0};  // half a second later
    std::ostringstream sink;
    StreamNotes notes(sink);
    ASSERT_TRUE(WriteSetupFile(setupPath().string(), setup, performance, notes)) << sink.str();
  }
  std::filesystem::path setupPath() const { return dir.path / "song.tsn"; }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"tessarine", "--render"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return RunRender(static_cast<int>(argv.size()), argv.data());
  }
  TempFolder dir;
};

TEST_F(Render, PitchLevelsAndFadesFollowTheEngine) {
  const auto out = dir.path / "out.wav";
  ASSERT_EQ(Run({setupPath().string(), out.string()}), 0);
  const auto wav = ReadAll(out);
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin() + 22, wav.begin() + 24), std::string("\x02\x00", 2));  // stereo
  const auto left = Channel(wav, 0), right = Channel(wav, 1);
  // Key down at 2 ms, released at 500 ms; the fifth fade-out step (549 ms) stops it and ends the render.
  EXPECT_EQ(right.size(), 549u * 44100 / 1000);

  // Pitch: zero crossings over the steady part.
  int crossings = 0;
  for (std::size_t i = 100 * 44; i < 450 * 44; ++i) crossings += (right[i] < 0) != (right[i + 1] < 0);
  EXPECT_NEAR(crossings / 2.0 / ((450 * 44 - 100 * 44) / 44100.0), 2000, 20);

  // Level per channel: pan 150 leaves the right at full level and takes 29.28 dB off the left.
  const double steady = kAmplitude / std::sqrt(2.0);
  EXPECT_NEAR(Rms(right, 100, 450), steady, steady * 0.03);
  EXPECT_NEAR(Rms(left, 100, 450) / Rms(right, 100, 450), Gain(-2928), Gain(-2928) * 0.05);

  // Fade-in: silent until the step of tick 10, then levels 20, 40, 60, 80 and full, one step every
  // 11 ticks. Tick n is followed by the frames up to n ms, so its step is heard from n - 1 ms on.
  EXPECT_LT(Rms(right, 0, 9), 1.0);
  const int fadeIn[] = {-3312, -2047, -1198, -543};
  for (int s = 0; s < 4; ++s) {
    const double from = 10 + 11 * s + 2, to = 10 + 11 * (s + 1) - 1;
    EXPECT_NEAR(Rms(right, from, to) / steady, Gain(fadeIn[s]), Gain(fadeIn[s]) * 0.05) << s;
  }
  // Fade-out from the step at 505 ms: 80, 60, 40, 20, then stopped.
  for (int s = 0; s < 4; ++s) {
    const double from = 505 + 11 * s + 2, to = 505 + 11 * (s + 1) - 1;
    EXPECT_NEAR(Rms(right, from, to) / steady, Gain(fadeIn[3 - s]), Gain(fadeIn[3 - s]) * 0.05) << s;
  }
}

// At note 60 a 44.1 kHz sample plays at its own rate: once the fade-in has
// reached full level (VOL 100, MASTER 100, centre), every frame rendered at
// 44.1 kHz is the sample's frame within the rounding to 16 bits, stereo as
// well as mono, each channel its own.
TEST_F(Render, SampleAtItsOwnRatePlaysFrameForFrame) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels == 2 ? "stereo" : "mono");
    const std::size_t frames = 4410;  // loops: 100 ms
    std::vector<std::int16_t> noise(frames * static_cast<std::size_t>(channels));
    std::uint32_t x = 88172645u;
    for (auto& v : noise) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      v = static_cast<std::int16_t>(x >> 16);
    }
    const auto folder = dir.path / ("Noise" + std::to_string(channels));
    std::filesystem::create_directory(folder);
    WriteFile(folder / "noise.wav", WavBytes(noise, channels));
    tessarine::Setup setup;
    for (KeySlot& k : setup.keys) k.sampleIndex = 0;
    KeySlot& key = setup.keys[kKey];
    key.note = 60;
    key.playMode = play_mode::kGate;
    key.volume = 100;
    key.pan = 100;
    setup.masterVolume = 100;
    setup.soundFolder = folder.string();
    Performance performance;
    performance.count = 3;
    performance.events[0] = {0, 0, event_type::kMasterVolume, 100};
    performance.events[1] = {0, kKey, event_type::kKeyDown, 0};  // replayed on the tick at 2 ms
    performance.events[2] = {30, kKey, event_type::kKeyUp, 0};
    std::ostringstream sink;
    StreamNotes notes(sink);
    const auto song = dir.path / "noise.tsn", out = dir.path / "noise.wav";
    ASSERT_TRUE(WriteSetupFile(song.string(), setup, performance, notes)) << sink.str();
    ASSERT_EQ(Run({song.string(), out.string(), "--rate", "44100"}), 0);
    const auto wav = ReadAll(out);
    const std::vector<double> played[2] = {Channel(wav, 0), Channel(wav, 1)};
    // The voice starts with the frames after the tick at 2 ms; full level
    // from the fifth fade step (54 ms) to the release (500 ms).
    const std::size_t start = 1 * 44100 / 1000;
    double worst = 0;
    for (std::size_t i = 60 * 44; i < 490 * 44; ++i) {
      for (int c = 0; c < 2; ++c) {
        const std::size_t frame = (i - start) % frames;
        const double want = noise[frame * static_cast<std::size_t>(channels) + (channels == 2 ? c : 0)];
        worst = std::max(worst, std::abs(played[c][i] - want));
      }
    }
    EXPECT_LE(worst, 1.0);
  }
}

// --start-at-once: the key sounds at its level in the very millisecond of
// its press, and a tap whose release is replayed one tick after the press is
// heard; without it the tap ends before the fade-in's first step, silent.
TEST_F(Render, StartAtOnceSoundsAtThePressAndKeepsATapAudible) {
  tessarine::Setup setup;
  Performance performance;
  std::ostringstream sink;
  StreamNotes notes(sink);
  ASSERT_TRUE(ReadSetupFile(setupPath().string(), setup, performance, notes));
  setup.keys[kKey].note = 60;
  setup.keys[kKey].pan = 100;
  const auto held = dir.path / "held.tsn";
  ASSERT_TRUE(WriteSetupFile(held.string(), setup, performance, notes));
  performance.events[2] = {0, kKey, event_type::kKeyUp, 0};  // on the tick after the press
  const auto tap = dir.path / "tap.tsn";
  ASSERT_TRUE(WriteSetupFile(tap.string(), setup, performance, notes));

  const double steady = kAmplitude / std::sqrt(2.0);
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "fading in");
    std::vector<std::string> option;
    if (atOnce) option.push_back(std::string(kStartAtOnceOption));
    auto render = [&](const std::filesystem::path& song) {
      const auto out = dir.path / "out.wav";
      std::vector<std::string> args = {song.string(), out.string()};
      args.insert(args.end(), option.begin(), option.end());
      EXPECT_EQ(Run(args), 0);
      return Channel(ReadAll(out), 1);
    };
    // Pressed on the tick at 2 ms: its sound starts with the frames after 1 ms.
    const auto right = render(held);
    if (atOnce) {
      EXPECT_NEAR(Rms(right, 1.5, 9), steady, steady * 0.03);
      EXPECT_NEAR(Rms(right, 100, 450), steady, steady * 0.03);
    } else {
      EXPECT_LT(Rms(right, 0, 9), 1.0);
    }
    const auto tapped = render(tap);
    if (atOnce) {
      // Full for the rest of the fade clock's period, then fading out over five steps.
      EXPECT_NEAR(Rms(tapped, 1.5, 9), steady, steady * 0.03);
      EXPECT_GT(Rms(tapped, 10, 60), steady * 0.1);
    } else {
      EXPECT_LT(Rms(tapped, 0, static_cast<double>(tapped.size()) / 44.1), 1.0);
    }
  }
}

TEST_F(Render, SameInputGivesTheSameBytesAndTheRateIsHonoured) {
  const auto a = dir.path / "a.wav", b = dir.path / "b.wav", c = dir.path / "c.wav";
  ASSERT_EQ(Run({setupPath().string(), a.string()}), 0);
  ASSERT_EQ(Run({setupPath().string(), b.string()}), 0);
  EXPECT_EQ(ReadAll(a), ReadAll(b));
  ASSERT_EQ(Run({setupPath().string(), c.string(), "--rate", "48000", "--tail-ms", "100"}), 0);
  const auto wav = ReadAll(c);
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 48000);
  EXPECT_EQ((wav.size() - 44) / 4, 549u * 48000 / 1000);
}

TEST_F(Render, TailLimitsAVoiceThatNeverStops) {
  // A latched toggle key keeps sounding after playback: the tail ends the render.
  std::filesystem::path out = dir.path / "t.wav";
  tessarine::Setup setup;
  Performance performance;
  std::ostringstream sink;
  StreamNotes notes(sink);
  ASSERT_TRUE(ReadSetupFile(setupPath().string(), setup, performance, notes));
  setup.keys[kKey].playMode = play_mode::kToggle;
  ASSERT_TRUE(WriteSetupFile(setupPath().string(), setup, performance, notes));
  ASSERT_EQ(Run({setupPath().string(), out.string(), "--tail-ms", "200"}), 0);
  // Playback ends at 501 ms (the tick after the last event), the tail 200 ms later.
  EXPECT_EQ((ReadAll(out).size() - 44) / 4, 701u * 44100 / 1000);
}

// A toggle key latched by the second event sounds for ever, so the render
// runs to the end of the tail; the other events are level changes at the
// given performance times.
void WritePerformance(const std::filesystem::path& path, const std::vector<std::int32_t>& times) {
  tessarine::Setup setup;
  Performance performance;
  std::ostringstream sink;
  StreamNotes notes(sink);
  ASSERT_TRUE(ReadSetupFile(path.string(), setup, performance, notes));
  setup.keys[kKey].playMode = play_mode::kToggle;
  performance.Grow(static_cast<double>(times.size() + 50));
  performance.count = static_cast<std::int16_t>(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    const std::uint8_t type = i == 0 ? event_type::kMasterVolume : i == 1 ? event_type::kKeyDown : event_type::kLevel;
    performance.events[i] = {times[i], static_cast<std::int16_t>(i == 0 ? 0 : kKey), type, i == 0 ? 100 : 90};
  }
  ASSERT_TRUE(WriteSetupFile(path.string(), setup, performance, notes));
}

std::uint32_t Le32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST_F(Render, StreamedLengthIsTheLongestRenderTheBoundPredicts) {
  struct Case {
    std::vector<std::int32_t> times;
    std::int64_t playbackEndMs;  // worked out by hand
  };
  const Case cases[] = {
      {{0, 0}, 3},                 // one event per tick
      {{0, 0, 30}, 501},           // 30/60 s is first shown at 500 ms
      {{0, 0, 60, 10}, 1002},      // a late event holds back an earlier-timed one
      {std::vector<std::int32_t>(40, 0), 41},
  };
  constexpr std::int64_t kTail = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.times.size() << " events, ends at " << c.playbackEndMs);
    WritePerformance(setupPath(), c.times);
    tessarine::Setup setup;
    Performance performance;
    std::ostringstream sink;
    StreamNotes notes(sink);
    ASSERT_TRUE(ReadSetupFile(setupPath().string(), setup, performance, notes));
    EXPECT_EQ(PlaybackEndMs(performance), c.playbackEndMs);
    const std::uint64_t frames = LongestRenderFrames(performance, 44100, kTail);
    EXPECT_EQ(frames, static_cast<std::uint64_t>(c.playbackEndMs + kTail) * 44100 / 1000);

    const auto out = dir.path / "long.wav";
    ASSERT_EQ(Run({setupPath().string(), out.string(), "--tail-ms", std::to_string(kTail)}), 0);
    const auto wav = ReadAll(out);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ((wav.size() - 44) / 4, frames);
    // The header written last matches what was streamed.
    EXPECT_EQ(Le32At(wav, 4), wav.size() - 8);
    EXPECT_EQ(Le32At(wav, 40), wav.size() - 44);
    EXPECT_GT(Rms(Channel(wav, 1), 12, static_cast<double>(c.playbackEndMs + kTail - 1)), 100);  // it sounds
  }
}

TEST_F(Render, RenderThatCannotFitAWavFileIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> times;
    std::vector<std::string> options;
  };
  // A WAV file holds 0xFFFFFFDB bytes of data: 6.76 hours of 44100 Hz stereo.
  const Case cases[] = {
      {"an event at the latest time a performance can hold", {0, 0, 0x7fffffff}, {}},
      {"an event past what the file holds", {0, 0, 7 * 3600 * 60}, {}},
      {"the same at the highest rate", {0, 0, 2 * 3600 * 60}, {"--rate", "192000"}},
      {"a short performance with a day of tail", {0, 0, 30}, {"--tail-ms", "86400000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePerformance(setupPath(), c.times);
    const auto out = dir.path / "refused.wav";
    std::vector<std::string> args = {setupPath().string(), out.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const int code = Run(args);
    std::cerr.rdbuf(old);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("longer than a WAV file can hold"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // Just inside the limit at the lowest rate it is accepted (not rendered here: the bound is checked).
  WritePerformance(setupPath(), {0, 0, 7 * 3600 * 60});
  tessarine::Setup setup;
  Performance performance;
  std::ostringstream sink;
  StreamNotes notes(sink);
  ASSERT_TRUE(ReadSetupFile(setupPath().string(), setup, performance, notes));
  EXPECT_LE(LongestRenderFrames(performance, 8000, 5000) * 4, 0xFFFFFFFFull - 36);
  EXPECT_GT(LongestRenderFrames(performance, 44100, 5000) * 4, 0xFFFFFFFFull - 36);
}

TEST_F(Render, FailuresGiveNonZeroExitCodes) {
  EXPECT_NE(Run({(dir.path / "none.tsn").string(), (dir.path / "x.wav").string()}), 0);
  EXPECT_NE(Run({setupPath().string(), (dir.path / "no" / "such" / "x.wav").string()}), 0);
  EXPECT_NE(Run({setupPath().string()}), 0);
  EXPECT_NE(Run({setupPath().string(), "x.wav", "--rate", "fast"}), 0);
}

TEST_F(Render, SoundsOptionAndTheFolderBesideTheSetup) {
  // The stored folder is gone, but a folder of its name holds the setup file.
  tessarine::Setup setup;
  Performance performance;
  std::ostringstream sink;
  StreamNotes notes(sink);
  ASSERT_TRUE(ReadSetupFile(setupPath().string(), setup, performance, notes));
  setup.soundFolder = "/gone/Sine";
  const auto inside = dir.path / "Sine" / "song.tsn";
  ASSERT_TRUE(WriteSetupFile(inside.string(), setup, performance, notes));
  const auto a = dir.path / "a.wav", b = dir.path / "b.wav";
  ASSERT_EQ(Run({inside.string(), a.string()}), 0);
  ASSERT_EQ(Run({inside.string(), b.string(), "--sounds", (dir.path / "Sine").string()}), 0);
  const auto wa = ReadAll(a);
  EXPECT_GT(Rms(Channel(wa, 1), 100, 450), 1000);
  EXPECT_EQ(wa, ReadAll(b));
}

// A setup that keeps its sounds at a path relative to itself renders from
// any working folder; a FIFO given as the setup is refused, not waited on.
TEST_F(Render, RelativeFolderFromTheSetupAndAFifoRefused) {
  tessarine::Setup setup;
  Performance performance;
  std::ostringstream sink;
  StreamNotes notes(sink);
  ASSERT_TRUE(ReadSetupFile(setupPath().string(), setup, performance, notes));
  setup.soundFolder = "../../Sine";
  std::filesystem::create_directories(dir.path / "songs" / "live");
  const auto moved = dir.path / "songs" / "live" / "song.tsn";
  ASSERT_TRUE(WriteSetupFile(moved.string(), setup, performance, notes));
  const auto out = dir.path / "out.wav";
  ASSERT_NE(std::filesystem::current_path(), dir.path / "songs" / "live");
  ASSERT_EQ(Run({moved.string(), out.string()}), 0);
  EXPECT_GT(Rms(Channel(ReadAll(out), 1), 100, 450), 1000);

  const auto fifo = dir.path / "pipe.tsn";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  int code = 0;
  EXPECT_TRUE(fakes::ReturnsWithoutAWriter(fifo.string(), [&] {
    code = Run({fifo.string(), (dir.path / "pipe.wav").string()});
  }));
  EXPECT_NE(code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "pipe.wav"));
}

// An output that is no file to write is refused at once, the message naming
// it and why; a FIFO is not waited on.
TEST_F(Render, OutputThatCannotBeWrittenIsNamedWithTheReason) {
  const auto fifo = dir.path / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  std::filesystem::create_directory(dir.path / "folder.wav");
  struct Case {
    std::filesystem::path out;
    const char* reason;
  };
  const Case cases[] = {
      {fifo, "not a regular file"},
      {dir.path / "folder.wav", "Is a directory"},
      {dir.path / "no" / "such" / "x.wav", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.string());
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    int code = 0;
    const bool returned =
        fakes::ReturnsWithoutAReader(fifo.string(), [&] { code = Run({setupPath().string(), c.out.string()}); });
    std::cerr.rdbuf(old);
    EXPECT_TRUE(returned);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find(c.out.string() + ": " + c.reason), std::string::npos) << err.str();
  }
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

// An output that is the setup itself or one of its sounds, by any name
// (the same path, a symbolic link, a hard link), is refused before anything
// is opened for writing: the file keeps every byte.
TEST_F(Render, AnOutputThatIsAnInputIsRefused) {
  const auto sound = dir.path / "Sine" / "sine.wav";
  std::filesystem::create_symlink(setupPath(), dir.path / "link.wav");
  std::filesystem::create_hard_link(setupPath(), dir.path / "hard.wav");
  std::filesystem::create_symlink(sound, dir.path / "sound-link.wav");
  struct Case {
    std::filesystem::path out;
    std::filesystem::path input;
  };
  const Case cases[] = {
      {setupPath(), setupPath()},
      {dir.path / "link.wav", setupPath()},
      {dir.path / "hard.wav", setupPath()},
      {sound, sound},
      {dir.path / "sound-link.wav", sound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.string());
    const auto before = ReadAll(c.input);
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const int code = Run({setupPath().string(), c.out.string()});
    std::cerr.rdbuf(old);
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.str().find("same file"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.out.string()), std::string::npos) << err.str();
    EXPECT_EQ(ReadAll(c.input), before);
  }
  // Nothing beside them either.
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++names;
  EXPECT_EQ(names, 5u);  // song.tsn, Sine, link.wav, hard.wav, sound-link.wav
}

// A render onto an existing WAV replaces it only when it is complete: one
// stopped by the file size limit (as a full disk would) keeps the old bytes,
// leaves no partial file, says why with the file's name and exits 1.
TEST_F(Render, ARenderThatFailsKeepsTheWavThatWasThere) {
  const auto out = dir.path / "take.wav";
  const std::vector<std::uint8_t> before = WavBytes(std::vector<std::int16_t>(1000, 77));
  WriteFile(out, before);
  int caught[2];
  ASSERT_EQ(pipe(caught), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(caught[0]);
    dup2(caught[1], STDERR_FILENO);
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {20000, 20000};  // the render is 97 kB
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    _exit(Run({setupPath().string(), out.string()}));
  }
  close(caught[1]);
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = read(caught[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  close(caught[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find(out.string() + ": File too large"), std::string::npos) << err;
  EXPECT_EQ(ReadAll(out), before);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Sine", "song.tsn", "take.wav"}));
}

// One that succeeds replaces it whole, with the old file's permissions; a
// symbolic link to it stays a link.
TEST_F(Render, ARenderReplacesTheWavThatWasThere) {
  const auto out = dir.path / "take.wav";
  WriteFile(out, WavBytes(std::vector<std::int16_t>(1000, 77)));
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  std::filesystem::create_symlink(out, dir.path / "latest.wav");
  // What a render killed long ago left beside it goes with this one.
  const auto leftover = dir.path / "take.wav.saving.999999999.Ab3xYz";
  WriteFile(leftover, {1, 2, 3});
  const struct timespec past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), past, 0), 0);
  ASSERT_EQ(Run({setupPath().string(), (dir.path / "latest.wav").string()}), 0);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  const auto wav = ReadAll(out);
  EXPECT_EQ((wav.size() - 44) / 4, 549u * 44100 / 1000);
  EXPECT_EQ(Le32At(wav, 40), wav.size() - 44);
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "latest.wav"));
}

// The sound itself given in place of the setup (its first bytes read as a
// newer version): refused at once as no setup, and no WAV is written.
TEST_F(Render, ASoundGivenAsTheSetupIsRefusedAsNoSetup) {
  const auto sound = dir.path / "Sine" / "sine.wav";
  const auto out = dir.path / "out.wav";
  std::ostringstream err;
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  const int code = Run({sound.string(), out.string()});
  std::cerr.rdbuf(old);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.str(), "tessarine: " + sound.string() + ": not a setup file (a RIFF file, such as a WAV sound)\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The window takes --start-at-once wherever it stands; under --render, the
// mode the first argument left to it names, the render reads it itself.
TEST(StartAtOnceOption, TakenForTheWindowLeftToARender) {
  const struct {
    std::vector<std::string_view> args;  // as the other option parsers leave them
    bool on;
    std::vector<std::string_view> left;
  } cases[] = {
      {{"kit.tsn", "--start-at-once"}, true, {"kit.tsn"}},
      {{"--start-at-once", "kit.tsn"}, true, {"kit.tsn"}},
      {{"--start-at-once", "--start-at-once"}, true, {}},
      {{"kit.tsn"}, false, {"kit.tsn"}},
      {{"--dump", "kit.tsn", "--start-at-once"}, true, {"--dump", "kit.tsn"}},
      {{"--render", "kit.tsn", "out.wav", "--start-at-once"},
       false,
       {"--render", "kit.tsn", "out.wav", "--start-at-once"}},
      {{"--render", "--start-at-once", "kit.tsn", "out.wav"},
       false,
       {"--render", "--start-at-once", "kit.tsn", "out.wav"}},
      {{"--start-at-oncex"}, false, {"--start-at-oncex"}},
  };
  for (const auto& c : cases) {
    StartAtOnceOption option;
    std::vector<std::string_view> left;
    for (std::string_view arg : c.args)
      if (option.Parse(arg) == OptionResult::NotThis) left.push_back(arg);
    EXPECT_EQ(option.On(), c.on) << c.args.front();
    EXPECT_EQ(left, c.left) << c.args.front();
  }
}

}  // namespace
}  // namespace tessarine::test
