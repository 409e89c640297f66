#include "audio/output/WavFileOutput.h"

#include <cstring>

namespace tessarine {

namespace {
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

WavFileOutput::WavFileOutput(std::uint32_t rate, std::uint32_t blockFrames) : ClockedOutput(rate, blockFrames) {}

WavFileOutput::~WavFileOutput() {
  Stop();
  if (file != nullptr) {
    WriteHeader();
    std::fclose(file);
  }
}

bool WavFileOutput::Open(const std::string& path) {
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  WriteHeader();
  return std::ferror(file) == 0;
}

void WavFileOutput::WriteHeader() {
  std::uint8_t h[44];
  const std::uint32_t data = static_cast<std::uint32_t>(dataBytes);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, 2);
  Put32(h + 24, SampleRate());
  Put32(h + 28, SampleRate() * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  const long end = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file);
  if (end > static_cast<long>(sizeof h)) std::fseek(file, end, SEEK_SET);
  std::fflush(file);
}

void WavFileOutput::Consume(const std::int16_t* stereo, std::uint32_t frames) {
  if (file == nullptr || dataBytes + frames * 4ull > kMaxDataBytes) return;
  std::uint8_t bytes[4 * 1024];
  std::uint32_t done = 0;
  while (done < frames) {
    const std::uint32_t n = std::min<std::uint32_t>(frames - done, sizeof bytes / 4);
    for (std::uint32_t i = 0; i < 2 * n; ++i) Put16(bytes + 2 * i, static_cast<std::uint16_t>(stereo[2 * done + i]));
    std::fwrite(bytes, 4, n, file);
    done += n;
  }
  dataBytes += frames * 4ull;
  framesSinceHeader += frames;
  if (framesSinceHeader >= SampleRate()) {
    framesSinceHeader = 0;
    WriteHeader();
  }
}

}  // namespace tessarine
