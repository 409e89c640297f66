// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/WavReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "audio/wav/WavFixture.h"
#include "fakes/SpecialFiles.h"

namespace tessarine {
namespace {

using test::FmtBody;
using test::RiffBuilder;
using test::TempFile;

// Checks the WAV reader against files made byte by byte, both well formed and broken. Open puts
// the bytes in a temporary file and lets OpenWave fill an Opened; FindData then locates the data
// chunk from the RIFF chunk, and ReadData copies from it while counting its size down. The tests
// share no state. Each one declares the TempFile pointer before the Opened, so the wave is closed
// before its file is removed.
struct Opened {
  std::uint32_t result = 0;
  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff;
  // Runs also when a test leaves early through an ASSERT, and after an explicit CloseWave, when
  // both pointers are already null.
  ~Opened() { CloseWave(&file, &format); }
};

// The temporary file is handed to the caller through keep, because it has to stay on disk while
// the test goes on reading from it.
void Open(const std::vector<std::uint8_t>& bytes, Opened* out, std::unique_ptr<TempFile>* keep) {
  *keep = std::make_unique<TempFile>(bytes);
  out->result = OpenWave((*keep)->path, &out->file, &out->format, &out->riff);
}

std::vector<std::uint8_t> Seq(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // Steps of 7 give 1, 8, 15 and so on. As 7 is odd, no value repeats within 256 bytes, so a
  // shifted or skipped byte shows up in a comparison.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return v;
}

TEST(WavReader, MissingFileCannotBeOpened) {
  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
  ChunkInfo riff;
  EXPECT_EQ(OpenWave("/nonexistent/dir/x.wav", &file, &format, &riff), wav::kCannotOpen);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(format, nullptr);
  // Closing after a failed open, with both pointers null, has to succeed as well.
  EXPECT_EQ(CloseWave(&file, &format), 0u);
}

// Files that OpenWave refuses, with the code it must give.
// A sound swapped for a FIFO (or a link to one) after the folder was listed
// is a file that cannot be opened, told at once rather than waited on.
TEST(WavReader, AFifoCannotBeOpenedAndIsNotWaitedOn) {
  char folder[] = "/tmp/tess-wav-fifo-XXXXXX";
  // mkdtemp replaces the X's in folder itself, so the paths below can be made only after it.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/kick.wav";
  const std::string link = std::string(folder) + "/link.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  for (const std::string& path : {fifo, link}) {
    SCOPED_TRACE(path);
    Opened o;
    // The helper gets the FIFO's own path in both rounds, since the link leads to that same pipe.
    EXPECT_TRUE(fakes::ReturnsWithoutAWriter(fifo, [&] { o.result = OpenWave(path, &o.file, &o.format, &o.riff); }));
    EXPECT_EQ(o.result, wav::kCannotOpen);
    EXPECT_EQ(o.file, nullptr);
    EXPECT_EQ(o.format, nullptr);
  }
  // rmdir removes only an empty folder, so both entries go first.
  unlink(link.c_str());
  unlink(fifo.c_str());
  rmdir(folder);
}

TEST(WavReader, OpenRefusesBrokenFilesWithTheirCode) {
  const auto fmt16 = FmtBody(1, 2, 44100, 16);
  // Fourteen bytes leave out just the last field, the bits per sample. The cases below use them
  // once with a true size of 14 and once with a claimed size of 16.
  std::vector<std::uint8_t> shortFmt(fmt16.begin(), fmt16.begin() + 14);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t expected;
  };
  std::vector<Case> cases;
  cases.push_back({"other form type", RiffBuilder().Chunk("fmt ", fmt16).Form("AVI "), wav::kNotWave});
  // Built without Form, which would put the right "RIFF" in front.
  cases.push_back({"not RIFF", RiffBuilder().Raw("RIFX").U32(40).Raw("WAVE").bytes, wav::kNotWave});
  cases.push_back({"empty file", {}, wav::kNotWave});
  cases.push_back({"no fmt chunk", RiffBuilder().Chunk("data", Seq(8)).Form(), wav::kNotWave});
  cases.push_back({"fmt under 16 bytes", RiffBuilder().Chunk("fmt ", shortFmt).Form(), wav::kNotWave});
  {
    // The file ends inside the 16 format bytes.
    auto b = RiffBuilder().Raw("fmt ").U32(16).Bytes(shortFmt).Form();
    // The chunk claims 16 bytes here, so its size passes and the read fails. With the true size of
    // 14, as in the case before, the code is kNotWave instead.
    cases.push_back({"ends inside format", b, wav::kBadFormat});
  }
  {
    // Non-PCM with a declared 18-byte chunk whose extra-size field is cut off.
    auto b = RiffBuilder().Raw("fmt ").U32(18).Bytes(FmtBody(3, 1, 8000, 32)).Form();
    cases.push_back({"extra size cut off", b, wav::kBadFormat});
  }
  {
    // Extra bytes claimed beyond the chunk.
    auto body = FmtBody(2, 1, 8000, 4);
    RiffBuilder extra;
    // The chunk has 16 + 2 + 2 = 20 bytes: the extra size says 32, but two bytes follow it.
    extra.Bytes(body).U16(32).U16(1);
    cases.push_back({"extra bytes short", RiffBuilder().Chunk("fmt ", extra.bytes).Form(), wav::kNotWave});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TempFile> keep;
    Opened o;
    Open(c.bytes, &o, &keep);
    EXPECT_EQ(o.result, c.expected);
    // A refused file must leave nothing for the caller to close.
    EXPECT_EQ(o.file, nullptr);
    EXPECT_EQ(o.format, nullptr);
  }
}

TEST(WavReader, ChunksInAnyOrderWithPadding) {
  // An odd-sized LIST chunk (padded) before "fmt ", and "data" before "fmt ".
  const auto data = Seq(10);
  auto bytes = RiffBuilder()
                   .Chunk("LIST", Seq(5))
                   .Chunk("data", data)
                   .Chunk("junk", Seq(3))
                   .Chunk("fmt ", FmtBody(1, 1, 22050, 16))
                   .Form();
  std::unique_ptr<TempFile> keep;
  Opened o;
  Open(bytes, &o, &keep);
  ASSERT_EQ(o.result, wav::kOk);
  // The RIFF size leaves out its own eight bytes of id and size.
  EXPECT_EQ(o.riff.size, bytes.size() - 8);
  EXPECT_EQ(o.format->formatTag, 1);
  EXPECT_EQ(o.format->channels, 1);
  EXPECT_EQ(o.format->samplesPerSec, 22050u);
  EXPECT_EQ(o.format->blockAlign, 2);
  EXPECT_EQ(o.format->bitsPerSample, 16);

  ChunkInfo chunk;
  // The data chunk comes before "fmt ", so the search has to begin at the start of the RIFF chunk
  // and not where reading the format ended.
  ASSERT_EQ(FindData(*o.file, &chunk, o.riff), wav::kOk);
  EXPECT_EQ(chunk.size, 10u);
  // 12 bytes of RIFF header, 8 of LIST header, 5 + 1 of padded LIST data and 8 of data header make
  // 34. Forgetting the pad byte would give 33.
  EXPECT_EQ(chunk.dataOffset, 12u + 8u + 6u + 8u);
  // The eleventh byte is a guard: it must still be 0xAA after a read that asks for 11 bytes of a
  // 10-byte chunk.
  std::vector<std::uint8_t> got(11, 0xAA);
  std::uint32_t read = 0;
  // Asking for more than the chunk holds copies only the chunk.
  ASSERT_EQ(ReadData(*o.file, 11, got.data(), &chunk, &read), wav::kOk);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(chunk.size, 0u);
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 10), data);
  EXPECT_EQ(got[10], 0xAA);
}

TEST(WavReader, PcmTagIgnoresTrailingFormatBytesAndNonPcmKeepsExtra) {
  {
    auto body = FmtBody(1, 2, 44100, 16);
    // Read as an extra size, these two bytes would mean 0x1234 = 4660 bytes, far more than the
    // chunk has. With tag 1 they must be skipped, and the data chunk after them must still be
    // found.
    body.push_back(0x34);
    body.push_back(0x12);
    std::unique_ptr<TempFile> keep;
    Opened o;
    Open(RiffBuilder().Chunk("fmt ", body).Chunk("data", Seq(4)).Form(), &o, &keep);
    ASSERT_EQ(o.result, wav::kOk);
    EXPECT_EQ(o.format->extraSize, 0);
    EXPECT_TRUE(o.format->extra.empty());
    ChunkInfo chunk;
    EXPECT_EQ(FindData(*o.file, &chunk, o.riff), wav::kOk);
    EXPECT_EQ(chunk.size, 4u);
  }
  {
    RiffBuilder ext;
    // The format chunk is 16 + 2 + 22 = 40 bytes, and its extra size matches what follows.
    ext.Bytes(FmtBody(0xFFFE, 2, 48000, 24)).U16(22).Bytes(Seq(22));
    std::unique_ptr<TempFile> keep;
    Opened o;
    Open(RiffBuilder().Chunk("fmt ", ext.bytes).Chunk("data", Seq(6)).Form(), &o, &keep);
    ASSERT_EQ(o.result, wav::kOk);
    EXPECT_EQ(o.format->formatTag, 0xFFFE);
    EXPECT_EQ(o.format->extraSize, 22);
    EXPECT_EQ(o.format->extra, Seq(22));
  }
  {
    // A float file whose format chunk has no extra-size field at all.
    std::unique_ptr<TempFile> keep;
    Opened o;
    // A declared size of 16 means that no extra size is expected, so it counts as 0. The refused
    // case above declares 18 and then lacks the two bytes.
    Open(RiffBuilder().Chunk("fmt ", FmtBody(3, 1, 8000, 32)).Chunk("data", Seq(8)).Form(), &o, &keep);
    ASSERT_EQ(o.result, wav::kOk);
    EXPECT_EQ(o.format->formatTag, 3);
    EXPECT_EQ(o.format->extraSize, 0);
    ChunkInfo chunk;
    EXPECT_EQ(FindData(*o.file, &chunk, o.riff), wav::kOk);
    EXPECT_EQ(chunk.size, 8u);
  }
}

TEST(WavReader, MissingDataChunkIsReported) {
  std::unique_ptr<TempFile> keep;
  Opened o;
  Open(RiffBuilder().Chunk("fmt ", FmtBody(1, 1, 8000, 8)).Chunk("LIST", Seq(4)).Form(), &o, &keep);
  // Opening needs only the format; the lack of data comes out in FindData.
  ASSERT_EQ(o.result, wav::kOk);
  ChunkInfo chunk;
  EXPECT_EQ(FindData(*o.file, &chunk, o.riff), wav::kChunkNotFound);
}

TEST(WavReader, DataClaimingMoreThanTheFileIsCutToTheFileAndReportsTruncation) {
  // Only the data chunk's size is false. Form still writes the true RIFF size, 4 + 24 + 8 + 100 =
  // 136.
  auto bytes = RiffBuilder().Chunk("fmt ", FmtBody(1, 1, 8000, 8)).Raw("data").U32(0xFFFFFF00u).Bytes(Seq(100)).Form();
  std::unique_ptr<TempFile> keep;
  Opened o;
  Open(bytes, &o, &keep);
  ASSERT_EQ(o.result, wav::kOk);
  ChunkInfo chunk;
  ASSERT_EQ(FindData(*o.file, &chunk, o.riff), wav::kOk);
  // The caller sizes its buffer from this: never more than the file holds.
  EXPECT_EQ(chunk.size, 100u);
  std::vector<std::uint8_t> got(chunk.size + 1, 0);
  // Starts at 99 so that the zero below proves ReadData set it.
  std::uint32_t read = 99;
  // Asking for 101 of 100 bytes fails here because the chunk claimed more than the file had. The
  // same overshoot on a chunk with a true size, as in ChunksInAnyOrderWithPadding, gives kOk.
  EXPECT_EQ(ReadData(*o.file, chunk.size + 1, got.data(), &chunk, &read), wav::kTruncated);
  EXPECT_EQ(read, 0u);
  // The bytes that were there stay in the buffer.
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 100), Seq(100));
}

TEST(WavReader, RepeatedReadsContinue) {
  auto data = Seq(9);
  std::unique_ptr<TempFile> keep;
  Opened o;
  Open(RiffBuilder().Chunk("fmt ", FmtBody(1, 1, 8000, 8)).Chunk("data", data).Form(), &o, &keep);
  ASSERT_EQ(o.result, wav::kOk);
  ChunkInfo chunk;
  ASSERT_EQ(FindData(*o.file, &chunk, o.riff), wav::kOk);
  std::vector<std::uint8_t> got(9);
  std::uint32_t read = 0;
  // ReadData takes what it copied off chunk.size, 9 to 5 here, so the next call must be given the
  // same ChunkInfo to go on from there.
  ASSERT_EQ(ReadData(*o.file, 4, got.data(), &chunk, &read), wav::kOk);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(chunk.size, 5u);
  ASSERT_EQ(ReadData(*o.file, 5, got.data() + 4, &chunk, &read), wav::kOk);
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(got, data);
  // Closing resets both pointers, which lets the destructor of Opened close again without harm.
  EXPECT_EQ(CloseWave(&o.file, &o.format), 0u);
  EXPECT_EQ(o.file, nullptr);
  EXPECT_EQ(o.format, nullptr);
}

}  // namespace
}  // namespace tessarine
