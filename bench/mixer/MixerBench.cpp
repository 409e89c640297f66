// SPDX-License-Identifier: GPL-3.0-or-later
// Mixing cost, a libsamplerate reference on the same voice streams, resampling
// quality, and WAV loading against a plain read.
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/mixer/Interpolators.h"
#include "audio/mixer/MixerDevice.h"
#include "audio/wav/WavReader.h"

using namespace tessarine;

namespace {

// Builds interleaved 16-bit stereo noise or a sine in memory, wraps it in a device buffer through
// Sample, and times device Render calls on duplicates of that buffer. Setup stays outside the
// timed loops, so only rendering, converting or file reading is counted. The mixing and
// libsamplerate runs start from the same Noise data and pass through Report, which makes their
// counters comparable. The two SNR runs compute a quality figure, for which their time is
// irrelevant. The two file runs share one set of temporary WAV files, created on first use and
// deleted at exit.
constexpr std::uint32_t kOutRate = 48000;
constexpr std::uint32_t kBlock = 256;
constexpr int kSourceFrames = 96000;

// The seed is fixed, so repeated calls return the same data and runs can be compared. Values lie
// from -10000 to 9999, two per frame.
std::vector<std::int16_t> Noise(int frames) {
  std::mt19937 rng(7);
  std::vector<std::int16_t> v(2 * frames);
  for (auto& s : v) s = static_cast<std::int16_t>(static_cast<int>(rng() % 20000) - 10000);
  return v;
}

std::unique_ptr<SoundBuffer> Sample(MixerDevice& device, const std::vector<std::int16_t>& stereo) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = 2;
  f.samplesPerSec = 44100;
  f.bitsPerSample = 16;
  f.blockAlign = 4;
  BufferDesc desc;
  desc.format = &f;
  // One byte more than the PCM data, the same margin BM_WavLoad reads with. The copy below fills
  // all but that last byte, while EndFill is given the full size.
  desc.bufferBytes = static_cast<std::uint32_t>(stereo.size() * 2 + 1);
  std::unique_ptr<SoundBuffer> b;
  device.CreateSoundBuffer(desc, &b);
  void* mem;
  std::uint32_t bytes;
  b->BeginFill(&mem, &bytes);
  std::memcpy(mem, stereo.data(), stereo.size() * 2);
  b->EndFill(mem, bytes);
  return b;
}

void Report(benchmark::State& state, int voices) {
  const double voiceFrames = static_cast<double>(state.iterations()) * kBlock * voices;
  // A rate that is inverted reads as seconds per voice frame, so lower is better. With 47 voices
  // one iteration adds 256 * 47 = 12032 voice frames.
  state.counters["voice_frames"] = benchmark::Counter(voiceFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // CPU seconds per second of output: the share of one core in real time.
  state.counters["core_share"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kOutRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mix(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  MixerDevice device(kOutRate);
  auto sample = Sample(device, Noise(kSourceFrames));
  std::vector<std::unique_ptr<SoundBuffer>> v(voices);
  for (int i = 0; i < voices; ++i) {
    // All voices are duplicates of one sample here, in contrast to BM_MixOwnSamples.
    device.DuplicateSoundBuffer(*sample, &v[i]);
    v[i]->SetFrequency(static_cast<std::uint32_t>(state.range(1)));
    // Pans cycle through seven values from -3000 to 3000; voice 3 gets 0.
    v[i]->SetPan((i % 7) * 1000 - 3000);
    v[i]->SetVolume(-600);
    // The position is in bytes, 4 per stereo frame, so voice 2 starts at frame 1994. The offsets
    // keep neighbouring voices from reading the same frames.
    v[i]->SetCurrentPosition(static_cast<std::uint32_t>(i * 4 * 997));
    // Looping keeps the voices sounding however many iterations the library chooses to run.
    v[i]->Play(mixer::kPlayLooping);
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    device.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, voices);
}

// Each voice on a sample of its own, as when many keys hold different
// sounds: the samples together are far larger than the caches, so the mix
// runs on memory bandwidth. Arguments: voices, rate.
void BM_MixOwnSamples(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  MixerDevice device(kOutRate);
  // The voices are declared after the samples they duplicate, so they are destroyed first.
  std::vector<std::unique_ptr<SoundBuffer>> samples(voices), v(voices);
  auto pcm = Noise(kSourceFrames);
  for (int i = 0; i < voices; ++i) {
    // The change stays in pcm and Sample copies it, so sample i differs from the one before it in
    // element i. At 256 voices the samples come to 256 * 384000 bytes, about 98 MB.
    pcm[static_cast<std::size_t>(i)] ^= 1;  // no two alike
    samples[i] = Sample(device, pcm);
    device.DuplicateSoundBuffer(*samples[i], &v[i]);
    v[i]->SetFrequency(static_cast<std::uint32_t>(state.range(1)));
    v[i]->SetVolume(-600);
    v[i]->SetCurrentPosition(static_cast<std::uint32_t>(i * 4 * 997));
    v[i]->Play(mixer::kPlayLooping);
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    device.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, voices);
}

// A block with every voice stopped, as in the open, idle window: one key's
// worth of voices have played and faded out. Argument: 0 float, 1 16-bit.
void BM_RenderIdle(benchmark::State& state) {
  constexpr int kVoices = 47;
  MixerDevice device(kOutRate);
  auto sample = Sample(device, Noise(kSourceFrames));
  std::vector<std::unique_ptr<SoundBuffer>> v(kVoices);
  std::vector<float> out(2 * kBlock);
  for (int i = 0; i < kVoices; ++i) {
    device.DuplicateSoundBuffer(*sample, &v[i]);
    v[i]->Play(0);
  }
  // One block is rendered between Play and Stop so that the voices have really sounded before they
  // are stopped.
  device.Render(out.data(), kBlock);
  for (auto& voice : v) voice->Stop();
  // Four blocks are 1024 frames, about 21 ms at 48 kHz. They must run before the timed loop, or
  // the fades would count as idle cost.
  for (int i = 0; i < 4; ++i) device.Render(out.data(), kBlock);  // the stop fades end
  std::vector<std::int16_t> pcm(2 * kBlock);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      device.Render(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    } else {
      device.RenderInt16(pcm.data(), kBlock);
      benchmark::DoNotOptimize(pcm.data());
    }
  }
  // An iteration stands for 256 / 48000 s, about 5.33 ms of sound. If it takes 0.0533 ms of CPU
  // time, the share is 0.01.
  state.counters["core_share"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kOutRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Libsamplerate(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  // libsamplerate wants output rate over input rate: 44100 gives about 1.088, and 100000 gives
  // 0.48.
  const double ratio = static_cast<double>(kOutRate) / static_cast<double>(state.range(1));
  const int type = static_cast<int>(state.range(2));
  const auto pcm = Noise(kSourceFrames);
  std::vector<float> source(pcm.size());
  // The count is in single values, not frames, so it covers both channels.
  src_short_to_float_array(pcm.data(), source.data(), static_cast<int>(pcm.size()));
  std::vector<SRC_STATE*> states(voices);
  std::vector<long> positions(voices);
  for (int i = 0; i < voices; ++i) {
    int err = 0;
    // A converter keeps the history of its stream between calls, so each voice needs its own.
    states[i] = src_new(type, 2, &err);
    positions[i] = (i * 997) % kSourceFrames;
  }
  std::vector<float> out(2 * kBlock), mix(2 * kBlock);
  for (auto _ : state) {
    std::fill(mix.begin(), mix.end(), 0.0f);
    for (int i = 0; i < voices; ++i) {
      long produced = 0;
      // One call may yield fewer frames than asked for, above all near the end of the source, so
      // this repeats until the block is full. At rate 100000 a block needs about 533 source
      // frames; with 100 left, a call gives roughly 48 and the next continues from the start.
      while (produced < static_cast<long>(kBlock)) {
        // Zeroing the struct leaves end_of_input at 0, so the converter treats the wrap to frame 0
        // as more of the same stream.
        SRC_DATA d{};
        const long avail = kSourceFrames - positions[i];
        d.data_in = source.data() + 2 * positions[i];
        d.input_frames = std::min<long>(avail, 4096);
        d.data_out = out.data() + 2 * produced;
        d.output_frames = kBlock - produced;
        d.src_ratio = ratio;
        src_process(states[i], &d);
        // Advance by what was consumed, not by what was offered; the rest is offered again next
        // time.
        positions[i] += d.input_frames_used;
        if (positions[i] >= kSourceFrames) positions[i] = 0;
        produced += d.output_frames_gen;
      }
      for (std::uint32_t k = 0; k < 2 * kBlock; ++k) mix[k] += out[k] * 0.5f;
    }
    benchmark::DoNotOptimize(mix.data());
  }
  for (auto* s : states) src_delete(s);
  Report(state, voices);
}

void MixArgs(benchmark::internal::Benchmark* b) {
  for (int voices : {1, 47, 256})
    for (int rate : {22050, 44100, 100000}) b->Args({voices, rate});
}
// Voices and rate come first, as in MixArgs, with the converter type third, where BM_Libsamplerate
// reads it.
void SrcArgs(benchmark::internal::Benchmark* b) {
  for (int type : {SRC_LINEAR, SRC_SINC_FASTEST})
    for (int voices : {1, 47})
      for (int rate : {22050, 44100, 100000}) b->Args({voices, rate, type});
}

// SNR of a half-scale 1 kHz sine at 44100 * 2^(7/12) Hz to 48 kHz, against the exact sine.
double MeasureSnr(bool linear) {
  const double srcRate = 44100.0;
  // Rounded to 66075 because SetFrequency takes a whole number. The step below uses the same
  // rounded value; otherwise the expected positions would drift from the rendered ones.
  const double playRate = std::round(srcRate * std::pow(2.0, 7.0 / 12.0));
  const int frames = 44100 * 2;
  std::vector<std::int16_t> pcm(2 * frames);
  std::vector<float> exactSrc(frames);
  for (int i = 0; i < frames; ++i) {
    const double x = 0.5 * std::sin(2 * M_PI * 1000.0 * i / srcRate);
    pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(std::lrint(x * 32767.0));
    // The linear reference reads the rounded 16-bit values, so it works from the same data as the
    // mixer.
    exactSrc[i] = static_cast<float>(pcm[2 * i] / 32768.0);
  }
  MixerDevice device(kOutRate);
  auto sample = Sample(device, pcm);
  std::unique_ptr<SoundBuffer> v;
  device.DuplicateSoundBuffer(*sample, &v);
  v->SetFrequency(static_cast<std::uint32_t>(playRate));
  // Volume and pan are left alone, since a change of gain would count as noise against the exact
  // sine. One second uses about 66075 of the 88200 source frames, so the sound does not run out.
  v->Play(0);
  const int outFrames = 48000;
  std::vector<float> out(2 * outFrames);
  device.Render(out.data(), outFrames);
  const double step = playRate / kOutRate;
  double signal = 0, noise = 0;
  // The exact value is the sine the 16-bit data samples, so quantisation is not counted.
  for (int i = 100; i < outFrames - 100; ++i) {
    // Output frame 100 falls at source position 100 * 1.3765625 = 137.65625.
    const double pos = i * step;
    const double exact = 0.5 * std::sin(2 * M_PI * 1000.0 * pos / srcRate) * 32767.0 / 32768.0;
    // The left channel is enough, as both carry the same sine.
    double got = out[2 * i];
    if (linear) {
      const int k = static_cast<int>(pos);
      // Replaces the mixer's output with a blend of two neighbouring frames; position 137.65625
      // mixes frames 137 and 138 with fraction 0.65625.
      got = mixer::InterpolateLinear(exactSrc[k], exactSrc[k + 1], static_cast<float>(pos - k));
    }
    signal += exact * exact;
    noise += (got - exact) * (got - exact);
  }
  // A ratio of powers, hence the factor 10: noise at a millionth of the signal gives 60 dB.
  return 10 * std::log10(signal / noise);
}

void BM_SnrCubic(benchmark::State& state) {
  double snr = 0;
  for (auto _ : state) snr = MeasureSnr(false);
  state.counters["snr_db"] = snr;
}
void BM_SnrLinearReference(benchmark::State& state) {
  double snr = 0;
  for (auto _ : state) snr = MeasureSnr(true);
  state.counters["snr_db"] = snr;
}

struct Files {
  Files() {
    const auto pcm = Noise(250000);  // 1 MB of data each
    for (int i = 0; i < 8; ++i) {
      std::string p = "/tmp/tess-bench-" + std::to_string(i) + ".wav";
      std::FILE* f = std::fopen(p.c_str(), "wb");
      const std::uint32_t data = static_cast<std::uint32_t>(pcm.size() * 2);
      const std::uint8_t fmt[] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
      // The RIFF size counts everything after its own 8-byte header: the WAVE tag, the fmt header
      // and body, the data header and the data, here 1000036.
      const std::uint32_t riffSize = 4 + 8 + 16 + 8 + data, sixteen = 16;
      std::fwrite("RIFF", 1, 4, f);
      std::fwrite(&riffSize, 4, 1, f);
      std::fwrite("WAVEfmt ", 1, 8, f);
      std::fwrite(&sixteen, 4, 1, f);
      std::fwrite(fmt, 1, 16, f);
      std::fwrite("data", 1, 4, f);
      std::fwrite(&data, 4, 1, f);
      std::fwrite(pcm.data(), 2, pcm.size(), f);
      std::fclose(f);
      paths.push_back(p);
    }
  }
  ~Files() {
    for (auto& p : paths) std::remove(p.c_str());
  }
  std::vector<std::string> paths;
};
Files& BenchFiles() {
  // Built on the first call, so a run filtered to other benchmarks writes no files. The destructor
  // removes them at normal program exit.
  static Files files;
  return files;
}

void BM_WavLoad(benchmark::State& state) {
  // Fetched before the timed loop so that writing the files is not measured.
  auto& files = BenchFiles();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (auto& p : files.paths) {
      std::unique_ptr<WaveFile> file;
      std::unique_ptr<WaveFormat> format;
      ChunkInfo riff, data;
      OpenWave(p, &file, &format, &riff);
      // The order matters: OpenWave fills riff, FindData uses it to locate the data chunk, and
      // only then is the size for the buffer known.
      FindData(*file, &data, riff);
      std::vector<std::uint8_t> buf(data.size + 1);
      std::uint32_t read = 0;
      ReadData(*file, data.size + 1, buf.data(), &data, &read);
      bytes += read;
      CloseWave(&file, &format);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_PlainRead(benchmark::State& state) {
  auto& files = BenchFiles();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (auto& p : files.paths) {
      std::FILE* f = std::fopen(p.c_str(), "rb");
      std::fseek(f, 0, SEEK_END);
      const long size = std::ftell(f);
      std::rewind(f);
      // Allocating and zeroing the buffer is timed here as in BM_WavLoad, so the difference
      // between the two lies in the reading. This one also counts the header bytes.
      std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
      bytes += std::fread(buf.data(), 1, buf.size(), f);
      std::fclose(f);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_Mix)->Apply(MixArgs);
BENCHMARK(BM_MixOwnSamples)->Args({256, 44100})->Args({256, 100000});
BENCHMARK(BM_RenderIdle)->Arg(0)->Arg(1);
BENCHMARK(BM_Libsamplerate)->Apply(SrcArgs);
// One iteration is enough, because the input is fixed and the result is the counter, not the time.
BENCHMARK(BM_SnrCubic)->Iterations(1);
BENCHMARK(BM_SnrLinearReference)->Iterations(1);
BENCHMARK(BM_WavLoad);
BENCHMARK(BM_PlainRead);
BENCHMARK_MAIN();
