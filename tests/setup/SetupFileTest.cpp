// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fakes/PlatformFakes.h"
#include "recorder/Performance.h"
#include "setup/ColorApplier.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"
#include "setup/SetupFileBytes.h"

namespace tessarine {
namespace {

using fixtures::BuildSetupFile;
using fixtures::FileContents;
using fakes::RecordingNotes;
using Bytes = std::vector<std::uint8_t>;

// Exercises the setup file format in both directions. Reads go mostly from bytes built out of a
// FileContents into a Document, after which the fields, the recorded notes, the applied colours
// and the questions asked are compared; a refused read is compared with a second, freshly built
// Document. Writes either encode a Setup into memory, where single byte offsets are checked, or
// save it into a TempDir and read it back. ColorLog stands in for the screen so that a colour
// change shows as an entry in a list. No mutable state is shared between the tests, so they may
// run in any order.
class ColorLog : public ColorApplier {
 public:
  // Appends instead of overwriting, so a test can tell one call from two and can see that a
  // refused read made none.
  void ApplyColors(const std::array<std::uint32_t, 5>& c) override { applied.push_back(c); }
  std::vector<std::array<std::uint32_t, 5>> applied;
};

// A Setup and performance whose every field differs from what any fixture
// file holds, so a field the reader must leave alone shows if it moved.
struct Document {
  Document() {
    setup.modified = true;
    // 0 is the opposite of the 1 a reader puts in when the file has no such field, so the fill-in
    // is visible.
    setup.quickFade = 0;
    setup.selectedKey = 5;
    setup.masterVolume = 33;
    setup.masterPitch = -7;
    setup.highResTimer = false;
    setup.fileTitle = "before";
    setup.filePath = "/before/before.tsn";
    setup.soundFolder = "/before/sounds";
    setup.soundFolderTitle = "sounds";
    setup.version = 1234;
    setup.colors = {1, 2, 3, 4, 5};
    // These values also differ from what the reader fills in for missing blocks: fine tune 99 must
    // become 0, bend shift 19 must become 10, and spare 555 must become 1.
    for (auto& k : setup.keys) {
      k.voiceReady = 1;
      k.heldFrequency = 123;
      k.startFrequency = 456;
      k.fadeOutLevel = 40;
      k.fadeInRemaining = 60;
      k.note = 1;
      k.fineTune = 99;
      k.bendShift = 19;
      k.bendRange = 47;
      k.spare = 555;
      k.muted = 1;
    }
    // One event with time 9 lets a test tell three outcomes apart: performance kept (count 1),
    // read as empty (count 0) and replaced by the file's events.
    performance.count = 1;
    performance.events[0] = PerformanceEvent{9, 9, 9, 9};
  }
  tessarine::Setup setup;
  Performance performance;
};

// Uses EXPECT rather than ASSERT so that one run reports every differing field, with the key index
// in the trace. A field added to KeySlot is compared only once it gets a line here.
void ExpectSameKey(const KeySlot& a, const KeySlot& b, int k) {
  SCOPED_TRACE(k);
  EXPECT_EQ(a.voiceReady, b.voiceReady);
  EXPECT_EQ(a.reserved, b.reserved);
  EXPECT_EQ(a.note, b.note);
  EXPECT_EQ(a.fineTune, b.fineTune);
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_EQ(a.playMode, b.playMode);
  EXPECT_EQ(a.sampleIndex, b.sampleIndex);
  EXPECT_EQ(a.pan, b.pan);
  EXPECT_EQ(a.muted, b.muted);
  EXPECT_EQ(a.bendRange, b.bendRange);
  EXPECT_EQ(a.bendShift, b.bendShift);
  EXPECT_EQ(a.spare, b.spare);
  EXPECT_EQ(a.heldFrequency, b.heldFrequency);
  EXPECT_EQ(a.startFrequency, b.startFrequency);
  EXPECT_EQ(a.fadeOutLevel, b.fadeOutLevel);
  EXPECT_EQ(a.fadeInRemaining, b.fadeInRemaining);
}

// The second argument is simply another Document: the constructor gives the same values each time,
// so it serves as a snapshot taken before the read.
void ExpectUnchanged(const Document& now, const Document& before) {
  for (int k = 0; k < kKeyCount; ++k) ExpectSameKey(now.setup.keys[k], before.setup.keys[k], k);
  EXPECT_EQ(now.setup.modified, before.setup.modified);
  EXPECT_EQ(now.setup.quickFade, before.setup.quickFade);
  EXPECT_EQ(now.setup.masterVolume, before.setup.masterVolume);
  EXPECT_EQ(now.setup.soundFolder, before.setup.soundFolder);
  EXPECT_EQ(now.setup.version, before.setup.version);
  EXPECT_EQ(now.setup.colors, before.setup.colors);
  EXPECT_EQ(now.performance.count, before.performance.count);
  EXPECT_EQ(now.performance.capacity, before.performance.capacity);
  EXPECT_EQ(now.performance.events[0].time, before.performance.events[0].time);
}

// The fields of every block carry values that differ from both the defaults
// and the Document's, with the conversions' edge cases on a few keys.
FileContents RichContents(std::uint16_t version) {
  FileContents c;
  c.version = version;
  for (int k = 0; k < kKeyCount; ++k) {
    auto& key = c.keys[k];
    // Notes run from 30 to 76, inside the 0 to 127 the reader accepts, so none is altered on the
    // way in.
    key.note = static_cast<std::int16_t>(30 + k);
    // Cycles through 991 to 996 so that both modes the reader changes, 993 and 995, occur beside
    // the four it keeps.
    key.playMode = static_cast<std::int16_t>(991 + k % 6);
    key.sampleIndex = static_cast<std::int16_t>(46 - k);
    // Stored on purpose although it must not survive: the reader is expected to put -1 here. The
    // same goes for muted below, which reads as 0.
    key.reserved = 12;
    // Under the old volume scale 50 becomes 35, so converted and unconverted reads cannot be
    // confused.
    key.volume = 50;
    key.pan = static_cast<std::int16_t>(10 + k);
    key.fineTune = -50;
    key.muted = 1;
    key.bendShift = 12;
    key.bendRange = 5;
    key.spare = 7;
  }
  // Pan is valid from 1 to 200. Keys 1 and 2 lie just outside and must read as 100, the centre of
  // that range; keys 3 and 4 sit on the limits and must be kept.
  c.keys[1].pan = 0;
  c.keys[2].pan = 201;
  c.keys[3].pan = 1;
  c.keys[4].pan = 200;
  // Old versions hold the master volume in a scale ten times coarser: 8 reads as 80 up to version
  // 8900 and stays 8 from 8901 on.
  c.masterVolume = 8;
  c.folder = "C:\\Sounds\\Kit";
  // Time 70000 does not fit in 16 bits and value 150 does not fit in a signed byte, so a field
  // read too narrow would show.
  c.events = {{0, 0, 8, 80}, {5, 26, 1, 0}, {70000, 26, 6, 150}};
  // Must be 0, because 1 is also what the reader fills in when the field is absent.
  c.quickFade = 0;
  return c;
}

// What a file of one version is expected to contain. The test derives its expected values from
// these flags, so a new format version needs a row here rather than a new test.
struct VersionCase {
  std::uint16_t version;
  // Each flag but oldScale says that the file holds that block or field. oldScale says that key
  // and master volumes need converting. eventValue is apart from events because version 8490
  // stores events without a value, which then reads as 0.
  bool master, fine, bend, folder, spare, events, eventValue, oldScale, colors, quickFade;
};

// One row per boundary of the version history.
const VersionCase kVersions[] = {
    //  v      mst    fine   bend   fold   spare  evts   value  old    col    qf
    {6000,  false, false, false, false, false, false, false, true,  false, false},
    {6066,  true,  false, false, false, false, false, false, true,  false, false},
    {7096,  true,  true,  false, false, false, false, false, true,  false, false},
    {7500,  true,  true,  true,  false, false, false, false, true,  false, false},
    {7596,  true,  true,  true,  true,  false, false, false, true,  false, false},
    {7597,  true,  true,  true,  true,  true,  false, false, true,  false, false},
    {8490,  true,  true,  true,  true,  true,  true,  false, true,  false, false},
    {8900,  true,  true,  true,  true,  true,  true,  true,  true,  false, false},
    {8901,  true,  true,  true,  true,  true,  true,  true,  false, false, false},
    {8902,  true,  true,  true,  true,  true,  true,  true,  false, true,  false},
    {8903,  true,  true,  true,  true,  true,  true,  true,  false, true,  true},
    {8904,  true,  true,  true,  true,  true,  true,  true,  false, true,  true},
    {65535, true,  true,  true,  true,  true,  true,  true,  false, true,  true},
};

TEST(SetupFileRead, EveryVersionReadsItsBlocksAndFillsTheRest) {
  for (const auto& vc : kVersions) {
    SCOPED_TRACE(vc.version);
    const FileContents c = RichContents(vc.version);
    Document doc;
    // Keeps the starting colours at hand for the versions that have none in the file.
    const Document before;
    fakes::RecordingNotes notes;
    ColorLog colors;
    // A newer version is read as the current one when the user says so.
    const bool newer = vc.version > 8903;
    fakes::ScriptedQuestionDialog questions;
    // The answer is scripted just for versions above 8903; for the others no question is expected
    // at all.
    if (newer) questions.Script(QuestionDialog::kYes);
    ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), doc.setup, doc.performance, notes, &colors, &questions));

    const tessarine::Setup& s = doc.setup;
    EXPECT_FALSE(s.modified);
    // The version is held as a float, which represents all 16-bit numbers exactly, so a plain
    // equality is enough even for 65535.
    EXPECT_EQ(s.version, static_cast<float>(vc.version));
    for (int k = 0; k < kKeyCount; ++k) {
      SCOPED_TRACE(k);
      const KeySlot& key = s.keys[k];
      EXPECT_EQ(key.note, 30 + k);
      const int stored = 991 + k % 6;
      // Two modes are replaced while reading: 993 becomes 994 and 995 becomes 996. Saving does not
      // do this, so the change belongs to the reader alone.
      EXPECT_EQ(key.playMode, stored == 993 ? 994 : stored == 995 ? 996 : stored);
      EXPECT_EQ(key.sampleIndex, 46 - k);
      EXPECT_EQ(key.reserved, -1);
      EXPECT_EQ(key.volume, vc.oldScale ? 35 : 50);
      // Key fields whose block is missing are reset to a default, not left alone: without the fine
      // tune block the Document's 99 must become 0. Bend shift, bend range and spare follow the
      // same rule.
      EXPECT_EQ(key.fineTune, vc.fine ? -50 : 0);
      EXPECT_EQ(key.muted, 0);
      EXPECT_EQ(key.bendShift, vc.bend ? 12 : 10);
      EXPECT_EQ(key.bendRange, vc.bend ? 5 : 0);
      EXPECT_EQ(key.spare, vc.spare ? 7 : 1);
      // The voice is the engine's business.
      EXPECT_EQ(key.voiceReady, 1);
      EXPECT_EQ(key.fadeOutLevel, 40);
    }
    EXPECT_EQ(s.keys[0].pan, 10);
    EXPECT_EQ(s.keys[1].pan, 100);
    EXPECT_EQ(s.keys[2].pan, 100);
    EXPECT_EQ(s.keys[3].pan, 1);
    EXPECT_EQ(s.keys[4].pan, 200);

    // Unlike the key fields, a missing master volume keeps the value already in the Setup, here
    // 33. The sound folder, the colours and the performance are kept in the same way; quickFade is
    // not, and becomes 1.
    EXPECT_EQ(s.masterVolume, !vc.master ? 33 : vc.oldScale ? 80 : 8);
    EXPECT_EQ(s.soundFolder, vc.folder ? "C:\\Sounds\\Kit" : "/before/sounds");
    EXPECT_EQ(s.quickFade, vc.quickFade ? 0 : 1);
    if (vc.colors) {
      EXPECT_EQ(s.colors, c.colors);
      // Asserted before the element is read, and exactly one, so applying the colours twice would
      // fail as well.
      ASSERT_EQ(colors.applied.size(), 1u);
      EXPECT_EQ(colors.applied[0], c.colors);
    } else {
      EXPECT_EQ(s.colors, before.setup.colors);
      EXPECT_TRUE(colors.applied.empty());
    }
    if (vc.events) {
      ASSERT_EQ(doc.performance.count, 3);
      // Three events still give a capacity of 50, the smallest a read leaves behind.
      EXPECT_EQ(doc.performance.capacity, 50);
      const auto& e = doc.performance.events;
      EXPECT_EQ(e[2].time, 70000);
      EXPECT_EQ(e[2].key, 26);
      EXPECT_EQ(e[2].type, 6);
      EXPECT_EQ(e[2].value, vc.eventValue ? 150 : 0);
      EXPECT_EQ(e[0].value, vc.eventValue ? 80 : 0);
    } else {
      EXPECT_EQ(doc.performance.count, 1);
      EXPECT_EQ(doc.performance.events[0].time, 9);
    }

    // Untouched whatever the version.
    EXPECT_EQ(s.selectedKey, 5);
    EXPECT_EQ(s.masterPitch, -7);
    EXPECT_FALSE(s.highResTimer);
    EXPECT_EQ(s.fileTitle, "before");
    EXPECT_EQ(s.filePath, "/before/before.tsn");
    EXPECT_EQ(s.soundFolderTitle, "sounds");

    EXPECT_TRUE(notes.notes.empty());
    // The user is asked once for 8904 and 65535 and never for a version up to 8903.
    ASSERT_EQ(questions.asked.size(), newer ? 1u : 0u);
    if (newer) {
      EXPECT_TRUE(questions.asked[0].yesNo);
      EXPECT_EQ(questions.asked[0].message, kNewerVersionNote);
    }
    EXPECT_EQ(questions.unexpected, 0);
  }
}

// Refusing, closing the box and having no dialog must all leave the document as it was. They
// differ in the note: a user who has answered or closed the box is told nothing more, while
// without a dialog the reason goes into a note.
TEST(SetupFileRead, ANewerVersionNotForcedOpenChangesNothing) {
  const Bytes newer = BuildSetupFile(RichContents(8904));
  const struct {
    const char* what;
    bool ask;
    std::vector<int> answers;  // none: the box closed by Escape or its close button
    std::vector<std::string> notes;
  } cases[] = {
      {"No", true, {QuestionDialog::kNo}, {}},
      {"closed", true, {}, {}},
      {"nobody to ask", false, {}, {ReadingNote("", kNewerOrNotASetupReason)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    const Document before;
    fakes::RecordingNotes notes;
    ColorLog colors;
    fakes::ScriptedQuestionDialog questions;
    for (int a : c.answers) questions.Script(a);
    // A null dialog is a supported call and means that nobody can be asked.
    EXPECT_FALSE(ReadSetupFile(newer, doc.setup, doc.performance, notes, &colors, c.ask ? &questions : nullptr));
    EXPECT_EQ(questions.asked.size(), c.ask ? 1u : 0u);
    EXPECT_EQ(notes.notes, c.notes);
    EXPECT_TRUE(colors.applied.empty());
    ExpectUnchanged(doc, before);
    EXPECT_EQ(doc.setup.filePath, "/before/before.tsn");
  }
}

TEST(SetupFileKinds, RiffAndTooShortAreNoSetupAndHighVersionsMayBeNewer) {
  // Gives the wanted opening bytes and fills up with zeros to the size. The first two bytes are
  // the big-endian version: "he" is 0x6865, or 26725, which lies above 8903 and so counts as
  // perhaps newer.
  auto begins = [](std::string head, std::size_t size) {
    Bytes b(head.begin(), head.end());
    b.resize(size, 0);
    return b;
  };
  const Bytes oldest = BuildSetupFile(RichContents(6000));
  // Ties the minimum size to the version 6000 layout, the shortest there is. If that layout or the
  // constant moved alone, the row one byte short of it would no longer test the limit.
  ASSERT_EQ(oldest.size(), kMinSetupFileBytes);
  Bytes oldestCut = oldest;
  oldestCut.pop_back();
  const struct {
    const char* what;
    Bytes bytes;
    SetupFileKind kind;
  } cases[] = {
      {"a WAV sound", begins("RIFF\x24\x08\0\0WAVEfmt ", 3000), SetupFileKind::NotASetup},
      {"RIFF of setup size", begins("RIFF", kMinSetupFileBytes), SetupFileKind::NotASetup},
      {"a short RIFF", begins("RIFF", 4), SetupFileKind::NotASetup},
      {"empty", {}, SetupFileKind::NotASetup},
      {"one byte", {0x22}, SetupFileKind::NotASetup},
      {"the oldest layout", oldest, SetupFileKind::Setup},
      {"one byte short of it", oldestCut, SetupFileKind::NotASetup},
      {"the current version", BuildSetupFile(RichContents(8903)), SetupFileKind::Setup},
      {"one above", begins("\x22\xF8", kMinSetupFileBytes), SetupFileKind::NewerVersion},
      {"RIFX (big-endian RIFF) is not told apart", begins("RIFX", 3000), SetupFileKind::NewerVersion},
      {"text", begins("hello", 3000), SetupFileKind::NewerVersion},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfSetupFile(c.bytes), c.kind) << c.what;
}

// Up to 100 the stored volume is multiplied by 0.7 and cut towards zero: 33 gives 23.1 and so 23,
// and -90 gives -62. Above 100 the rows rise by a tenth of the excess over 70: 150 gives 70 + 5 =
// 75, and 400 gives 70 + 30 = 100.
TEST(SetupFileRead, ConvertsOldVolumesUpToAndIncluding8900) {
  const struct {
    std::int16_t stored, converted;
  } cases[] = {{100, 70}, {50, 35}, {33, 23}, {105, 70}, {150, 75}, {400, 100}, {0, 0}, {1, 0}, {-10, -7}, {70, 49},
               // 90 x 0.7 is 62.999... in double precision.
               {90, 62}, {89, 62}, {91, 63}, {-90, -62}};
  // The last version with the old scale and the first without it; in 8901 the same numbers must
  // come through unchanged, even 400.
  for (std::uint16_t version : {8900, 8901}) {
    FileContents c;
    c.version = version;
    // One case per key, so a single read covers the table. The table must not grow beyond the
    // number of keys.
    for (std::size_t i = 0; i < std::size(cases); ++i) c.keys[i].volume = cases[i].stored;
    tessarine::Setup s;
    Performance p;
    fakes::RecordingNotes notes;
    ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), s, p, notes));
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(s.keys[i].volume, version == 8900 ? cases[i].converted : cases[i].stored)
          << version << " stored " << cases[i].stored;
  }
}

// The reader clamps instead of refusing the file: note to 0..127, bend shift to 1..20 and bend
// range to 0..48. A note of 200 becomes 127 and a shift of 0 becomes 1.
TEST(SetupFileRead, HoldsValuesThatWouldIndexOrShiftOutOfRange) {
  FileContents c;
  const struct {
    std::int16_t note, bendShift, bendRange;
    // What the Setup must hold after the read. Rows whose values already sit on a limit, such as
    // 127, 1, 48, must come back the same; the last row uses the 16-bit extremes.
    std::int16_t heldNote, heldShift, heldRange;
  } cases[] = {
      {200, 0, -3, 127, 1, 0},   {-5, 99, 60, 0, 20, 48}, {127, 1, 48, 127, 1, 48},
      {0, 20, 0, 0, 20, 0},      {-32768, -32768, 32767, 0, 1, 48},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    c.keys[i].note = cases[i].note;
    c.keys[i].bendShift = cases[i].bendShift;
    c.keys[i].bendRange = cases[i].bendRange;
  }
  tessarine::Setup s;
  Performance p;
  fakes::RecordingNotes notes;
  ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), s, p, notes));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(s.keys[i].note, cases[i].heldNote) << i;
    EXPECT_EQ(s.keys[i].bendShift, cases[i].heldShift) << i;
    EXPECT_EQ(s.keys[i].bendRange, cases[i].heldRange) << i;
  }
}

// The length byte holds the text length plus one, so 199 characters are stored with 200 and 254
// with 255, the most a byte can say. A length byte of 0 is accepted too and means an empty folder.
TEST(SetupFileRead, SoundFolderLengthByteAndText) {
  const struct {
    const char* name;
    // Raw bytes as they lie in the file. The row with an embedded zero passes its length, 5, since
    // the literal would otherwise end at "ab"; the reader must drop "cd" from the text but still
    // step over it.
    std::string stored;
    std::optional<std::uint8_t> lengthByte;
    // The folder as UTF-8. The byte E4 alone is not valid UTF-8, so it is taken as Windows-1252
    // and becomes C3 A4, while bytes that are already UTF-8 stay as they are.
    std::string folder;
  } cases[] = {
      {"empty", "", std::nullopt, ""},
      {"length byte 0", "", 0, ""},
      {"ends at a zero", std::string("ab\0cd", 5), std::nullopt, "ab"},
      {"Windows-1252", "C:\\Kl\xE4nge", std::nullopt, "C:\\Kl\xC3\xA4nge"},
      {"UTF-8", "/home/k\xC3\xA4", std::nullopt, "/home/k\xC3\xA4"},
      // Above 127 the byte is unsigned: 199 characters follow.
      {"long", std::string(199, 'x'), std::nullopt, std::string(199, 'x')},
      {"longest", std::string(254, 'y'), std::nullopt, std::string(254, 'y')},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FileContents c;
    c.folder = tc.stored;
    c.lengthByte = tc.lengthByte;
    c.keys[46].spare = 4242;  // read right after the folder: proves alignment
    tessarine::Setup s;
    Performance p;
    fakes::RecordingNotes notes;
    ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), s, p, notes));
    EXPECT_EQ(s.soundFolder, tc.folder);
    EXPECT_EQ(s.keys[46].spare, 4242);
    // The colours come after the spare block and the events, so a wrong step over the folder would
    // garble them as well.
    EXPECT_EQ(s.colors, c.colors);
  }
}

TEST(SetupFileRead, EventCounts) {
  // A negative count reads as an empty performance and the colours still
  // follow straight after the count.
  for (std::int16_t count : {0, -1, -32768}) {
    FileContents c;
    // Overrides the count written to the file while no event follows it.
    c.eventCount = count;
    // Starts with one event, so a count of 0 afterwards must come from the read.
    Document doc;
    fakes::RecordingNotes notes;
    ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), doc.setup, doc.performance, notes)) << count;
    EXPECT_EQ(doc.performance.count, 0);
    EXPECT_EQ(doc.performance.capacity, 50);
    EXPECT_EQ(doc.setup.colors, c.colors);
  }
  FileContents c;
  // 120 is more than the usual capacity of 50, so the reader has to make room; the capacity then
  // equals the count.
  for (int i = 0; i < 120; ++i)
    c.events.push_back({static_cast<std::uint32_t>(i), static_cast<std::int16_t>(i % 47), 1, 0xFFFFFFFF});
  Performance p;
  tessarine::Setup s;
  fakes::RecordingNotes notes;
  ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), s, p, notes));
  EXPECT_EQ(p.count, 120);
  EXPECT_EQ(p.capacity, 120);
  ASSERT_EQ(p.events.size(), 120u);
  EXPECT_EQ(p.events[119].time, 119);
  EXPECT_EQ(p.events[119].key, 119 % 47);
  // The file's 32 bits 0xFFFFFFFF are taken as signed.
  EXPECT_EQ(p.events[119].value, -1);
}

// A read must be all or nothing: wherever the file breaks off, no field may have been stored and
// no colour applied by then. This holds only if parsing is finished before the document is
// touched.
TEST(SetupFileRead, DamagedFilesChangeNothing) {
  for (std::uint16_t version : {6000, 6066, 7096, 7596, 8490, 8900, 8903}) {
    const Bytes full = BuildSetupFile(RichContents(version));
    // Every cut of a current file; a sample of cuts, and the last byte
    // missing, for the older layouts.
    const std::size_t step = version == 8903 ? 1 : 13;
    // Once a full step would reach the last cut, the loop goes on byte by byte. For a 566-byte
    // file and step 13 it runs 0, 13, ... 559 and then 560 to 565, so the cut that lacks just the
    // last byte is included.
    for (std::size_t size = 0; size < full.size(); size = size + step < full.size() - 1 ? size + step : size + 1) {
      // Only a current file may end before or inside quickFade.
      if (version == 8903 && size >= full.size() - 2) continue;
      SCOPED_TRACE(::testing::Message() << "version " << version << " cut to " << size);
      Document doc;
      const Document before;
      fakes::RecordingNotes notes;
      ColorLog colors;
      EXPECT_FALSE(ReadSetupFile(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)), doc.setup,
                                 doc.performance, notes, &colors));
      // Exactly one note per failure, and asserted because the next check reads element 0.
      ASSERT_EQ(notes.notes.size(), 1u);
      // Too short for any version is no setup at all.
      EXPECT_EQ(notes.notes[0],
                size < kMinSetupFileBytes ? ReadingNote("", kNotASetupFileReason) : std::string(kErrorReadingFileNote));
      EXPECT_TRUE(colors.applied.empty());
      ExpectUnchanged(doc, before);
      // Stops at the first bad cut; otherwise one fault would be reported again for hundreds of
      // sizes.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The two quickFade bytes are optional at the end of a version 8903 file. With none or just one of
// them present, the read succeeds and the field becomes 1.
TEST(SetupFileRead, CurrentFileMayEndBeforeOrInsideQuickFade) {
  FileContents c = RichContents(8903);
  ASSERT_EQ(c.quickFade, 0);
  // 2 removes the whole field, 1 leaves half of it; the half must not be used as a value.
  for (std::size_t missing : {2u, 1u}) {
    SCOPED_TRACE(::testing::Message() << missing << " bytes missing");
    Bytes bytes = BuildSetupFile(c);
    bytes.resize(bytes.size() - missing);
    Document doc;
    // File and document both say 0, so the 1 expected below can only be the reader's default.
    doc.setup.quickFade = 0;
    fakes::RecordingNotes notes;
    ASSERT_TRUE(ReadSetupFile(bytes, doc.setup, doc.performance, notes));
    EXPECT_EQ(doc.setup.quickFade, 1);
    EXPECT_EQ(doc.setup.colors, c.colors);
    EXPECT_EQ(doc.performance.count, static_cast<std::int16_t>(c.events.size()));
    EXPECT_TRUE(notes.notes.empty());
  }
}

// The version alone decides which blocks are read, not the bytes left over. In the 6000 file the
// extra 0xAB bytes stand where later versions have more blocks, yet they must not be taken for
// them.
TEST(SetupFileRead, BytesBeyondTheLayoutAreIgnored) {
  for (std::uint16_t version : {6000, 8490, 8903}) {
    Bytes bytes = BuildSetupFile(RichContents(version));
    bytes.insert(bytes.end(), 300, 0xAB);
    tessarine::Setup s;
    Performance p;
    fakes::RecordingNotes notes;
    EXPECT_TRUE(ReadSetupFile(bytes, s, p, notes)) << version;
    // The older versions get the default 1, not something made from the trailing bytes.
    EXPECT_EQ(s.quickFade, version == 8903 ? 0 : 1);
  }
}

// Temporary folder for the file tests, removed with its contents.
class TempDir {
 public:
  TempDir() {
    // A writable array, because mkdtemp replaces the X characters in place. It returns a pointer
    // into this array, so the name is copied into path before the array goes away.
    char tmpl[] = "/tmp/tess-setup-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  // An empty name gives the folder itself with a trailing slash, which one test uses to try
  // reading a directory.
  std::string File(const std::string& name) const { return path + "/" + name; }
  // Counts files and folders directly inside, without "." and "..". A temporary file left behind
  // by a save raises the number.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(path), std::filesystem::directory_iterator()));
  }

 private:
  std::string path;
};

// A file that cannot be opened gives an empty result rather than an error, so compare with
// expected content and not just for equality of two reads.
Bytes Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what was there. The stream is closed on return, so the next reader sees all the bytes.
void Spit(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A Setup with every persistent field away from its default.
void FillEverything(tessarine::Setup& s, Performance& p) {
  for (int k = 0; k < kKeyCount; ++k) {
    auto& key = s.keys[k];
    key.note = static_cast<std::int16_t>(k + 40);
    key.fineTune = static_cast<std::int16_t>(k * 4 - 100);
    key.volume = static_cast<std::int16_t>(k * 2);
    key.playMode = static_cast<std::int16_t>(991 + k % 6);
    key.sampleIndex = static_cast<std::int16_t>(k * 3 - 10);
    // Runs from 1 to 185, inside the valid 1 to 200, so no pan is turned into 100 on reading.
    key.pan = static_cast<std::int16_t>(1 + k * 4);
    key.muted = 1;
    key.bendRange = static_cast<std::int16_t>(k % 49);
    // Stays within 1 to 20, and the bend range above within 0 to 48, so the reader's clamping
    // leaves both alone.
    key.bendShift = static_cast<std::int16_t>(1 + k % 20);
    key.spare = static_cast<std::int16_t>(-k);
    // Does not come back from a file; set to an odd value so that the -1 after reading is seen to
    // come from the reader.
    key.reserved = 321;
  }
  s.masterVolume = 64;
  s.quickFade = 0;
  s.soundFolder = "/home/me/Kl\xC3\xA4nge/kit";
  s.colors = {0x00010203, 0x00A0B0C0, 0x00FFFFFF, 0, 0x00123456};
  s.modified = true;
  p.count = 60;
  // The room has to be there before the loop stores events 0 to 59 by index.
  p.Grow(100);
  // Odd events get negative values and even ones large positive values: event 3 holds -3 and event
  // 4 holds 4000. Types run from 0 to 10.
  for (int i = 0; i < 60; ++i)
    p.events[i] = PerformanceEvent{i * 3, static_cast<std::int16_t>(i % 47), static_cast<std::uint8_t>(i % 11),
                                   i % 2 ? -i : i * 1000};
}

TEST(SetupFileWrite, RoundTripKeepsEveryPersistentField) {
  TempDir dir;
  tessarine::Setup saved;
  Performance savedPerformance;
  FillEverything(saved, savedPerformance);
  fakes::RecordingNotes notes;
  ASSERT_TRUE(WriteSetupFile(dir.File("a.tsn"), saved, savedPerformance, notes));
  // A successful save also updates the Setup that was passed in: it is no longer modified and now
  // carries the current version, whatever it held before.
  EXPECT_FALSE(saved.modified);
  EXPECT_EQ(saved.version, 8903.0f);

  tessarine::Setup read;
  Performance readPerformance;
  ASSERT_TRUE(ReadSetupFile(dir.File("a.tsn"), read, readPerformance, notes));
  EXPECT_TRUE(notes.notes.empty());
  for (int k = 0; k < kKeyCount; ++k) {
    SCOPED_TRACE(k);
    const KeySlot& a = saved.keys[k];
    const KeySlot& b = read.keys[k];
    EXPECT_EQ(b.note, a.note);
    EXPECT_EQ(b.fineTune, a.fineTune);
    EXPECT_EQ(b.volume, a.volume);
    // The saved Setup keeps its modes, and the file holds them unchanged; the replacement happens
    // when the file is read back.
    EXPECT_EQ(b.playMode, a.playMode == 993 ? 994 : a.playMode == 995 ? 996 : a.playMode);
    EXPECT_EQ(b.sampleIndex, a.sampleIndex);
    EXPECT_EQ(b.pan, a.pan);
    // Muted and reserved are not persistent: both were set before saving, yet the reader gives 0
    // and -1.
    EXPECT_EQ(b.muted, 0);
    EXPECT_EQ(b.bendRange, a.bendRange);
    EXPECT_EQ(b.bendShift, a.bendShift);
    EXPECT_EQ(b.spare, a.spare);
    EXPECT_EQ(b.reserved, -1);
  }
  EXPECT_EQ(read.masterVolume, 64);
  EXPECT_EQ(read.quickFade, 0);
  EXPECT_EQ(read.soundFolder, saved.soundFolder);
  EXPECT_EQ(read.colors, saved.colors);
  EXPECT_EQ(read.version, 8903.0f);
  ASSERT_EQ(readPerformance.count, 60);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(readPerformance.events[i].time, savedPerformance.events[i].time);
    EXPECT_EQ(readPerformance.events[i].key, savedPerformance.events[i].key);
    EXPECT_EQ(readPerformance.events[i].type, savedPerformance.events[i].type);
    EXPECT_EQ(readPerformance.events[i].value, savedPerformance.events[i].value);
  }
}

// Pins the file format byte by byte, which a round trip cannot do: a writer and a reader with the
// same mistake would still agree. Numbers are big-endian, and the parts after the folder shift
// with its length n and with the event count N.
TEST(SetupFileWrite, ExactByteLayout) {
  tessarine::Setup s;
  Performance p;
  s.keys[0].fineTune = -50;
  s.keys[0].playMode = play_mode::kToggleLatched;  // written as it stands
  s.keys[46].pan = 150;
  s.keys[46].spare = 0x1234;
  s.keys[46].bendRange = 48;
  s.masterVolume = 77;
  s.soundFolder = "ab";
  s.colors = {0x00332211, 0, 0, 0, 0x00CCBBAA};
  s.quickFade = 0;
  p.count = 2;
  p.events[0] = {1, 2, 3, -1};
  // Every byte of time and value differs, so a swapped byte order would show.
  p.events[1] = {0x01020304, 46, 10, 0x0A0B0C0D};
  Bytes b;
  ASSERT_TRUE(EncodeSetupFile(s, p, b));
  const std::size_t n = 2, N = 2;
  // 1063 is the size with an empty folder and no events; an event takes 11 bytes. Here that makes
  // 1063 + 2 + 22 = 1087. Asserted first, because the offsets below index into the buffer.
  ASSERT_EQ(b.size(), 1063 + n + 11 * N);
  // Compares as many bytes as are expected, starting at offset, and names the offset on failure.
  auto at = [&](std::size_t offset, Bytes expected) {
    EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                    b.begin() + static_cast<std::ptrdiff_t>(offset + expected.size())),
              expected)
        << "offset " << offset;
  };
  at(0, {0x22, 0xC7});  // 8903
  // Six 16-bit words per key: 0x003C is note 60 and 0x03E1 is mode 993, written without the
  // reader's replacement; the last word, 0x0064, is pan 100.
  at(2, {0x00, 0x3C, 0x03, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0x00, 0x64});  // key 0, block A
  // The last key starts at 2 + 46 * 12 = 554 and ends at 566, where the master volume begins. Its
  // final word, 0x0096, is the pan of 150.
  at(2 + 46 * 12, {0x00, 0x3C, 0x03, 0xE2, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x46, 0x00, 0x96});
  at(566, {0x00, 0x4D});                  // master volume
  // 0xFFCE is -50 in two's complement.
  at(568, {0xFF, 0xCE, 0x00, 0x00});      // key 0 fine tune, muted
  at(756, {0x00, 0x08, 0x00, 0x00});      // key 0 bend shift, range
  at(756 + 46 * 4, {0x00, 0x08, 0x00, 0x30});
  // Length plus one, then the two characters without a closing zero.
  at(944, {0x03, 'a', 'b'});
  at(945 + n, {0x00, 0x01});              // key 0 spare
  at(945 + n + 46 * 2, {0x12, 0x34});
  at(1039 + n, {0x00, 0x02});
  // An event is packed without padding: four bytes of time, two of key, one of type and four of
  // value.
  at(1041 + n, {0, 0, 0, 1, 0, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF});
  at(1041 + n + 11, {1, 2, 3, 4, 0, 46, 10, 0x0A, 0x0B, 0x0C, 0x0D});
  at(1041 + n + 11 * N, {0x00, 0x33, 0x22, 0x11});
  // Five colours of four bytes each, so the fifth starts 16 bytes after the first.
  at(1041 + n + 11 * N + 16, {0x00, 0xCC, 0xBB, 0xAA});
  at(1061 + n + 11 * N, {0x00, 0x00});
}

// The folder goes back in the bytes it came in while it is unchanged, so a
// Windows setup keeps its code page and a path never grows on a round trip.
TEST(SetupFileWrite, AnUnchangedFolderKeepsTheBytesItWasReadAs) {
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"Windows-1252", "C:\\Kl\xE4nge"},
      {"UTF-8 from a Linux setup", "/home/k\xC3\xA4"},
      {"UTF-8 that Windows-1252 could hold too", "/home/caf\xC3\xA9"},
      {"254 bytes of 0x80, three times as long read", std::string(254, '\x80')},
      {"relative", "../../kit"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FileContents c;
    c.folder = tc.stored;
    tessarine::Setup s;
    Performance p;
    fakes::RecordingNotes notes;
    ASSERT_TRUE(ReadSetupFile(BuildSetupFile(c), s, p, notes));
    EXPECT_EQ(s.soundFolder, FolderBytesToUtf8(tc.stored));
    Bytes saved;
    // Encoding gets just the Setup and the performance, so it has to be the same Setup that the
    // read filled; a fresh one given the same folder text would not know the original bytes.
    ASSERT_TRUE(EncodeSetupFile(s, p, saved));
    // The row of 254 bytes 0x80 reads as 762 bytes of UTF-8, which no length byte could describe.
    // The save fits because the original bytes are used.
    ASSERT_EQ(saved.size(), 1063 + tc.stored.size());
    EXPECT_EQ(saved[944], tc.stored.size() + 1);
    EXPECT_EQ(std::string(saved.begin() + 945, saved.begin() + 945 + static_cast<std::ptrdiff_t>(tc.stored.size())),
              tc.stored);

    // Once another folder is chosen, its path is saved by the code-page rule.
    s.soundFolder = "/home/Kl\xC3\xA4nge";
    ASSERT_TRUE(EncodeSetupFile(s, p, saved));
    // saved[944] - 1 is the text length. The UTF-8 pair C3 A4 goes out as the single byte E4,
    // since Windows-1252 can hold this path.
    EXPECT_EQ(std::string(saved.begin() + 945, saved.begin() + 945 + saved[944] - 1), "/home/Kl\xE4nge");
  }
}

// The writer gives an empty folder the length byte 1, following the length plus one rule, although
// the reader accepts 0 as well.
TEST(SetupFileWrite, EmptyFolderAndEmptyPerformance) {
  tessarine::Setup s;
  Performance p;
  s.soundFolder = "";
  Bytes b;
  ASSERT_TRUE(EncodeSetupFile(s, p, b));
  ASSERT_EQ(b.size(), 1063u);
  EXPECT_EQ(b[944], 0x01);
  EXPECT_EQ(b[945 + 94], 0x00);  // the count, and no event after it
  EXPECT_EQ(b[945 + 95], 0x00);
}

TEST(SetupFileWrite, ReplacesALongerFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir.File("kit.tsn");
  // Longer than the new setup, so old bytes left at the end would make the comparison with the
  // encoded bytes fail.
  Spit(path, Bytes(5000, 0xEE));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  tessarine::Setup s;
  Performance p;
  fakes::RecordingNotes notes;
  ASSERT_TRUE(WriteSetupFile(path, s, p, notes));
  // The bytes on disk must be exactly what EncodeSetupFile gives for the same Setup, with nothing
  // added by the file handling.
  Bytes expected;
  ASSERT_TRUE(EncodeSetupFile(s, p, expected));
  EXPECT_EQ(Slurp(path), expected);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.EntryCount(), 1u);  // no temporary file left
}

TEST(SetupFileWrite, FollowsASymbolicLink) {
  TempDir dir;
  const std::string real = dir.File("real.tsn"), link = dir.File("link.tsn");
  Spit(real, Bytes(3, 1));
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  tessarine::Setup s;
  Performance p;
  fakes::RecordingNotes notes;
  ASSERT_TRUE(WriteSetupFile(link, s, p, notes));
  // The link has to remain a link: replacing the given path itself would leave the real file with
  // its old content.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // A Setup as constructed has a sound folder that takes four bytes in the file, hence the 4 on
  // top of 1063.
  EXPECT_EQ(Slurp(real).size(), 1063u + 4);
}

TEST(SetupFileWrite, FailuresWriteNothingAndKeepTheSetupModified) {
  TempDir dir;
  const std::string path = dir.File("kit.tsn");
  const Bytes previous = {1, 2, 3};
  Spit(path, previous);
  const struct {
    const char* name;
    std::string target;
    // One byte over the maximum fails before any file matters; 10 bytes fit, so the other two rows
    // fail because of their target alone.
    std::size_t folderBytes;
    std::string note;
  } cases[] = {
      {"folder path too long", path, kMaxSoundFolderBytes + 1, std::string(kFolderTooLongNote)},
      {"target below a plain file", path + "/inner.tsn", 10, "Could not save."},
      {"no such folder", dir.File("missing/kit.tsn"), 10, "Could not save."},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    tessarine::Setup s;
    Performance p;
    s.modified = true;
    // Neither the default nor the current version, so a version updated before the save had
    // succeeded would be noticed.
    s.version = 7000;
    s.soundFolder = std::string(tc.folderBytes, 'f');
    fakes::RecordingNotes notes;
    // The last argument is the note for a file that cannot be written. A folder that is too long
    // has its own note, which is given instead.
    EXPECT_FALSE(WriteSetupFile(tc.target, s, p, notes, "Could not save."));
    ASSERT_EQ(notes.notes.size(), 1u);
    EXPECT_EQ(notes.notes[0], tc.note);
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(s.version, 7000.0f);
    EXPECT_EQ(Slurp(path), previous);
    // Shows both that no temporary file stays behind and that the absent folder "missing" was not
    // created.
    EXPECT_EQ(dir.EntryCount(), 1u);
  }
  // The longest folder that fits is saved and read back whole.
  tessarine::Setup s;
  Performance p;
  s.soundFolder = std::string(kMaxSoundFolderBytes, 'g');
  fakes::RecordingNotes notes;
  ASSERT_TRUE(WriteSetupFile(path, s, p, notes));
  tessarine::Setup back;
  ASSERT_TRUE(ReadSetupFile(path, back, p, notes));
  EXPECT_EQ(back.soundFolder, s.soundFolder);
  // The longest allowed folder takes its full number of bytes, with no event in the file.
  EXPECT_EQ(Slurp(path).size(), 1063u + kMaxSoundFolderBytes);
}

TEST(SetupFileRead, MissingFileOrFolderChangesNothing) {
  TempDir dir;
  // The second path is the folder itself, so a directory must be reported like a file that cannot
  // be read.
  for (const std::string& path : {dir.File("missing.tsn"), dir.File("")}) {
    Document doc;
    const Document before;
    fakes::RecordingNotes notes;
    EXPECT_FALSE(ReadSetupFile(path, doc.setup, doc.performance, notes)) << path;
    ASSERT_EQ(notes.notes.size(), 1u);
    EXPECT_EQ(notes.notes[0], kErrorReadingFileNote);
    ExpectUnchanged(doc, before);
  }
}

// Told at once, by name, without the newer-version question: a WAV file
// begins with what reads as version 21065 and is long enough to read as one.
TEST(SetupFileRead, WhatIsNoSetupIsRefusedByNameWithoutAsking) {
  TempDir dir;
  Bytes wav = {'R', 'I', 'F', 'F', 0x24, 0x08, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // Long enough to pass the minimum size, so it must be refused for its opening bytes and not for
  // its length.
  wav.resize(3000, 0x81);
  // The opposite case: the version is a valid 8903, but 100 bytes are fewer than the shortest
  // layout needs.
  Bytes stub = BuildSetupFile(RichContents(8903));
  stub.resize(100);
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {{"kick.wav", wav}, {"stub.tsn", stub}, {"empty.tsn", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    Document doc;
    const Document before;
    fakes::RecordingNotes notes;
    ColorLog colors;
    fakes::ScriptedQuestionDialog questions;
    questions.Script(QuestionDialog::kYes);  // would force it open, if asked
    EXPECT_FALSE(ReadSetupFile(path, doc.setup, doc.performance, notes, &colors, &questions));
    EXPECT_TRUE(questions.asked.empty());
    ASSERT_EQ(notes.notes.size(), 1u);
    // Contains the bare file name and not the whole path that was passed in.
    EXPECT_EQ(notes.notes[0], "Error reading file.\n\"" + c.name + "\" is not a setup file.");
    EXPECT_TRUE(colors.applied.empty());
    ExpectUnchanged(doc, before);
  }
}

}  // namespace
}  // namespace tessarine
