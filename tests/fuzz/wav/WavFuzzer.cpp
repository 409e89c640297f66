// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a WAV file: read it as the engine does, make a buffer of it and
// mix a little.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/mixer/MixerDevice.h"
#include "audio/wav/WavReader.h"

using namespace tessarine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // The process id keeps fuzzers running side by side from overwriting each other's file. Being
  // static, the name is built once, and each input replaces the file's previous content.
  static const std::string path = "/tmp/tess-wav-fuzz-" + std::to_string(getpid()) + ".wav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(bytes, 1, size, f);
  std::fclose(f);

  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff, data;
  // The order matters: FindData needs the file and the riff chunk that OpenWave fills in.
  if (OpenWave(path, &file, &format, &riff) == wav::kOk && FindData(*file, &data, riff) == wav::kOk) {
    // Declared before the buffers, so it is destroyed after them.
    MixerDevice device(48000);
    BufferDesc desc;
    desc.format = format.get();
    desc.bufferBytes = data.size + 1;
    std::unique_ptr<SoundBuffer> buffer, voice;
    if (device.CreateSoundBuffer(desc, &buffer) == mixer::kOk) {
      void* mem = nullptr;
      std::uint32_t room = 0;
      buffer->BeginFill(&mem, &room);
      std::uint32_t read = 0;
      // The read is bounded by the room BeginFill reported, not by the size the file claims.
      ReadData(*file, room, static_cast<std::uint8_t*>(mem), &data, &read);
      buffer->EndFill(mem, room);
      device.DuplicateSoundBuffer(*buffer, &voice);
      voice->SetFrequency(100000);
      voice->Play(mixer::kPlayLooping);
      std::vector<float> out(2 * 256);
      device.Render(out.data(), 256);
      // The duplicate is still looping when the original goes away; the second Render checks that
      // it can play on without it.
      buffer.reset();
      device.Render(out.data(), 256);
    }
  }
  // Reached whether or not the file could be opened as a WAV.
  CloseWave(&file, &format);
  return 0;
}
