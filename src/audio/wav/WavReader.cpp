// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/WavReader.h"

#include <climits>
#include <cstdio>
#include <new>

#include <unistd.h>

#include "platform/RegularFile.h"

namespace tessarine {

namespace {

// Reads a RIFF/WAVE file in steps: OpenWave checks the header and loads the format, FindData
// locates the samples, ReadData hands them out in pieces, and CloseWave releases the objects.
// FindData needs the RIFF descriptor that OpenWave filled in, and ReadData needs the data
// descriptor from FindData, whose size it counts down. The steps share one WaveFile, whose
// position decides where the next read starts.
constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

// The first character lands in the low byte, so this is 0x46464952 and compares directly with Le32
// of the file's first four bytes.
constexpr std::uint32_t kRiff = FourCc('R', 'I', 'F', 'F');
constexpr std::uint32_t kWave = FourCc('W', 'A', 'V', 'E');
constexpr std::uint32_t kFmt = FourCc('f', 'm', 't', ' ');
constexpr std::uint32_t kData = FourCc('d', 'a', 't', 'a');
constexpr std::uint32_t kFormatBytes = 16;
constexpr std::uint32_t kChunkHeaderBytes = 8;
// Large enough that a whole sample is read in a handful of system calls.
constexpr std::size_t kReadBufferBytes = 64 * 1024;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would not
  // fit when shifted by 24.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// Takes ownership of the stream. setvbuf has to come before any other operation on it, and
// fileSize stays 0 if the end cannot be found.
WaveFile::WaveFile(std::FILE* f) : file(f) {
  std::setvbuf(file, nullptr, _IOFBF, kReadBufferBytes);
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end > 0) fileSize = static_cast<std::uint64_t>(end);
  }
  std::rewind(file);
}

WaveFile::~WaveFile() { std::fclose(file); }

std::size_t WaveFile::Read(void* to, std::size_t bytes) {
  const std::size_t got = std::fread(to, 1, bytes, file);
  // Counts what actually arrived, so position stays right after a short read.
  position += got;
  return got;
}

bool WaveFile::Seek(std::uint64_t offset) {
  // fseek takes a long, which may be narrower than the 64-bit offset.
  if (offset > static_cast<std::uint64_t>(LONG_MAX)) return false;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  position = offset;
  return true;
}

bool WaveFile::Descend(std::uint32_t id, std::uint64_t end, ChunkInfo* chunk) {
  while (position + kChunkHeaderBytes <= end) {
    std::uint8_t header[kChunkHeaderBytes];
    if (Read(header, sizeof header) != sizeof header) return false;
    const std::uint32_t chunkId = Le32(header);
    const std::uint32_t size = Le32(header + 4);
    if (chunkId == id) {
      chunk->id = chunkId;
      chunk->size = size;
      chunk->formType = 0;
      chunk->dataOffset = static_cast<std::uint32_t>(position);
      return true;
    }
    // Chunks are padded to an even length: a size of 5 moves 6 bytes on. The 64-bit sum keeps a
    // size near 4 GiB from wrapping round to an earlier offset.
    const std::uint64_t next = position + size + (size & 1u);
    if (next > end || !Seek(next)) return false;
  }
  return false;
}

namespace {

// Offset just past the chunk and its pad byte; a RIFF chunk with data at 8 and size 36 ends at 44.
std::uint64_t ChunkEnd(const ChunkInfo& chunk) {
  return static_cast<std::uint64_t>(chunk.dataOffset) + chunk.size + (chunk.size & 1u);
}

// Expects the file just after the form type. Sets *format only on success, and leaves the file at
// the chunk after the format.
std::uint32_t ReadFormat(WaveFile& file, const ChunkInfo& riff, std::unique_ptr<WaveFormat>* format) {
  ChunkInfo fmt;
  if (!file.Descend(kFmt, ChunkEnd(riff), &fmt) || fmt.size < kFormatBytes) return wav::kNotWave;
  std::uint8_t bytes[kFormatBytes];
  if (file.Read(bytes, sizeof bytes) != sizeof bytes) return wav::kBadFormat;
  std::uint16_t extraSize = 0;
  const std::uint16_t tag = Le16(bytes);
  // A non-PCM format chunk of exactly 16 bytes has no extra-size field; reading
  // one would take two bytes of the next chunk.
  if (tag != kWaveFormatPcm && fmt.size >= kFormatBytes + 2) {
    std::uint8_t sizeField[2];
    if (file.Read(sizeField, 2) != 2) return wav::kBadFormat;
    extraSize = Le16(sizeField);
  }
  auto made = std::unique_ptr<WaveFormat>(new (std::nothrow) WaveFormat);
  if (!made) return wav::kNoMemory;
  made->formatTag = tag;
  made->channels = Le16(bytes + 2);
  made->samplesPerSec = Le32(bytes + 4);
  made->avgBytesPerSec = Le32(bytes + 8);
  made->blockAlign = Le16(bytes + 12);
  made->bitsPerSample = Le16(bytes + 14);
  made->extraSize = extraSize;
  // With 32 extra bytes the chunk must hold at least 16 + 2 + 32 = 50.
  if (extraSize != 0) {
    // The extra bytes must lie inside the format chunk.
    if (static_cast<std::uint32_t>(kFormatBytes + 2 + extraSize) > fmt.size) return wav::kNotWave;
    made->extra.resize(extraSize);
    if (file.Read(made->extra.data(), extraSize) != extraSize) return wav::kNotWave;
  }
  // Skips whatever was not read, such as the tail of a PCM format chunk longer than 16 bytes.
  if (!file.Seek(ChunkEnd(fmt))) return wav::kNotWave;
  *format = std::move(made);
  return wav::kOk;
}

}  // namespace

// Clears both outputs first, and sets *handle only when everything succeeded; on an earlier return
// the local WaveFile closes the stream.
std::uint32_t OpenWave(const std::string& path, std::unique_ptr<WaveFile>* handle,
                       std::unique_ptr<WaveFormat>* format, ChunkInfo* riffChunk) {
  format->reset();
  handle->reset();
  // A FIFO or device swapped in for a sound is refused, never waited on.
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return wav::kCannotOpen;
  std::FILE* f = ::fdopen(fd, "rb");
  // Until fdopen succeeds the descriptor has no owner, so it is closed by hand here; afterwards
  // fclose closes it.
  if (f == nullptr) {
    ::close(fd);
    return wav::kCannotOpen;
  }
  auto file = std::make_unique<WaveFile>(f);

  std::uint8_t header[12];
  if (file->Read(header, sizeof header) != sizeof header || Le32(header) != kRiff ||
      Le32(header + 8) != kWave)
    return wav::kNotWave;
  riffChunk->id = kRiff;
  riffChunk->size = Le32(header + 4);
  riffChunk->formType = kWave;
  riffChunk->dataOffset = kChunkHeaderBytes;
  // The RIFF size includes the four bytes of the form type.
  if (riffChunk->size < 4) return wav::kNotWave;

  const std::uint32_t result = ReadFormat(*file, *riffChunk, format);
  if (result != wav::kOk) {
    format->reset();
    return result;
  }
  *handle = std::move(file);
  return wav::kOk;
}

std::uint32_t FindData(WaveFile& handle, ChunkInfo* dataChunk, const ChunkInfo& riffChunk) {
  // Starts again at the first sub-chunk (8 + 4 = 12), so the search does not depend on where
  // earlier reads left the file.
  if (!handle.Seek(static_cast<std::uint64_t>(riffChunk.dataOffset) + 4)) return wav::kChunkNotFound;
  if (!handle.Descend(kData, ChunkEnd(riffChunk), dataChunk)) return wav::kChunkNotFound;
  // Never hand out more than the file holds: a hostile size would otherwise
  // make the caller allocate gigabytes for a small file.
  const std::uint64_t remaining = handle.Size() > handle.Position() ? handle.Size() - handle.Position() : 0;
  // If the chunk claims 1000 bytes and 600 remain, size becomes 600 and missingDataBytes 400. The
  // casts lose nothing, since remaining is below a 32-bit size here.
  if (dataChunk->size > remaining) {
    handle.missingDataBytes = dataChunk->size - static_cast<std::uint32_t>(remaining);
    dataChunk->size = static_cast<std::uint32_t>(remaining);
  } else {
    handle.missingDataBytes = 0;
  }
  return wav::kOk;
}

// Reads on from the current position, so other reads or seeks must not come between calls. At the
// end of a complete chunk it returns kOk with *bytesRead 0; on kTruncated *bytesRead is 0 even if
// bytes were copied.
std::uint32_t ReadData(WaveFile& handle, std::uint32_t byteCount, std::uint8_t* destination,
                       ChunkInfo* dataChunk, std::uint32_t* bytesRead) {
  *bytesRead = 0;
  const std::uint32_t count = byteCount < dataChunk->size ? byteCount : dataChunk->size;
  // size now means bytes still to be read, and it drops even if the read then fails.
  dataChunk->size -= count;
  if (count != 0 && handle.Read(destination, count) != count) return wav::kTruncated;
  // The caller asked for bytes the chunk claims but the file does not hold.
  if (byteCount > count && handle.missingDataBytes != 0) return wav::kTruncated;
  *bytesRead = count;
  return wav::kOk;
}

// Either pointer may be null, and repeating the call is harmless because reset on an empty pointer
// does nothing.
std::uint32_t CloseWave(std::unique_ptr<WaveFile>* handle, std::unique_ptr<WaveFormat>* format) {
  if (format != nullptr) format->reset();
  if (handle != nullptr) handle->reset();
  return wav::kOk;
}

}  // namespace tessarine
