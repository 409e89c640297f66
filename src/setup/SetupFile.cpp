// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupFile.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "platform/Notes.h"
#include "platform/QuestionDialog.h"
#include "recorder/Performance.h"
#include "setup/AtomicFile.h"
#include "setup/ColorApplier.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"

namespace tessarine {

namespace {

// Versions at which blocks were appended to the format.
constexpr int kVersionMasterVolume = 6066;
// A block is present from its version on, so ParseSetup tests each of these with >=, in the order
// the blocks lie in the file.
constexpr int kVersionFineTuneMute = 7096;
constexpr int kVersionBend = 7500;
constexpr int kVersionSoundFolder = 7596;
constexpr int kVersionSpare = 7597;
constexpr int kVersionPerformance = 8490;
// Version 8900 itself falls on both sides: its events already carry the 4-byte value, while its
// volumes still need converting.
constexpr int kVersionEventValue = 8900;   // also the last on the old volume scale
constexpr int kVersionQuickFade = 8903;

// Old files with no bend block get these (not the 8 of a new setup).
constexpr std::int16_t kOldFileBendShift = 10;

// A cursor over bytes it does not own, which must outlive it. The position moves only after a
// successful Has, so it never passes the end.
class BigEndianReader {
 public:
  explicit BigEndianReader(std::span<const std::uint8_t> source) : bytes(source) {}

  // Subtracting from the size, instead of adding n to the position, cannot wrap around, because
  // the position never exceeds the size.
  bool Has(std::size_t n) const { return bytes.size() - at >= n; }
  bool AtEnd() const { return at == bytes.size(); }

  // Each read fails (false, value untouched) past the end of the bytes.
  bool U8(std::uint8_t& v) {
    if (!Has(1)) return false;
    v = bytes[at++];
    return true;
  }
  bool U16(std::uint16_t& v) {
    if (!Has(2)) return false;
    // High byte first: 0x22 0xC7 gives 0x22C7, which is 8903.
    v = static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    at += 2;
    return true;
  }
  bool S16(std::int16_t& v) {
    std::uint16_t u;
    if (!U16(u)) return false;
    // Keeps the bit pattern, so the bytes FF FF read as -1.
    v = static_cast<std::int16_t>(u);
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Has(4)) return false;
    // The casts come before the shifts because a byte would otherwise promote to int, and one of
    // 0x80 or more shifted by 24 would run into the sign bit.
    v = static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
        static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    at += 4;
    return true;
  }
  bool S32(std::int32_t& v) {
    std::uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  // With n of 0 this succeeds and leaves out empty, even at the end of the bytes.
  bool Bytes(std::size_t n, std::string& out) {
    if (!Has(n)) return false;
    out.assign(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Counterpart of BigEndianReader: appends to a vector owned by the caller, which must outlive the
// writer.
class BigEndianWriter {
 public:
  explicit BigEndianWriter(std::vector<std::uint8_t>& target) : out(target) {}
  void U8(std::uint8_t v) { out.push_back(v); }
  void U16(std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  void S16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void S32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Writes the bare characters, with neither length nor terminator; the caller puts the length
  // byte in front.
  void Text(const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

 private:
  std::vector<std::uint8_t>& out;
};

// One key's settings as the file knows them. The members have no defaults of their own; the braces
// on SetupImage's keys array zero them.
struct KeySettings {
  std::int16_t note, playMode, sampleIndex, reserved, volume, pan;
  std::int16_t fineTune, muted, bendShift, bendRange, spare;
};

// Everything a file can carry, read in full before any of it is committed.
struct SetupImage {
  // The number found in the file, not capped at the current version; Commit passes it on to
  // setup.version.
  int version = 0;
  std::array<KeySettings, kKeyCount> keys{};
  // An empty optional means that the file's version has no such block, and Commit then leaves the
  // setup's own value alone.
  std::optional<std::int16_t> masterVolume;
  std::optional<std::string> soundFolder;
  std::string soundFolderBytes;  // as the file holds them
  // A present but empty list is not the same as none: it sets the performance's count to 0, while
  // none leaves the performance untouched.
  std::optional<std::vector<PerformanceEvent>> events;
  std::optional<std::array<std::uint32_t, 5>> colors;
  // Not optional, unlike the fields above: a file without it sets the setup's quickFade to 1.
  std::int16_t quickFade = 1;
};

// Volumes up to version 8900 were stored on a 0..100 scale whose 100 is the
// current 70, with 10 steps above it per current step.
std::int16_t ConvertOldVolume(std::int16_t x) {
  // In double precision, as the old versions converted: 90 gives 62, not 63.
  if (x <= 100) return static_cast<std::int16_t>(x * 0.7);
  // Integer division drops a partial step: 109 still gives 70, 110 gives 71 and 150 gives 75.
  return static_cast<std::int16_t>((x - 100) / 10 + 70);
}

// Reads six 16-bit fields, 12 bytes, for each key. The || chain fixes the reading order and stops
// at the first field that is cut short. image.version must be set beforehand, since it decides the
// volume scale.
bool ReadKeyBlockA(BigEndianReader& in, SetupImage& image) {
  const bool oldScale = image.version <= kVersionEventValue;
  for (auto& key : image.keys) {
    std::int16_t discarded;
    if (!in.S16(key.note) || !in.S16(key.playMode) || !in.S16(key.sampleIndex) || !in.S16(discarded) ||
        !in.S16(key.volume) || !in.S16(key.pan))
      return false;
    // Whatever the file holds in the fourth field is dropped, and every key gets -1.
    key.reserved = -1;
    if (oldScale) key.volume = ConvertOldVolume(key.volume);
  }
  return true;
}

// The length byte counts one more than the text that follows: "abc" is stored as 4, a, b, c. Both
// 1 and 0 therefore mean an empty folder.
bool ReadSoundFolder(BigEndianReader& in, SetupImage& image) {
  std::uint8_t length;
  if (!in.U8(length)) return false;
  std::string raw;
  if (length > 0 && !in.Bytes(length - 1u, raw)) return false;
  // Cuts the text at an embedded NUL; without one, find returns npos and the whole text stays.
  raw = raw.substr(0, raw.find('\0'));
  image.soundFolder = FolderBytesToUtf8(raw);
  // The raw bytes are kept beside the decoded text so that a later save can write them back
  // unchanged.
  image.soundFolderBytes = std::move(raw);
  return true;
}

// Reads a signed count and then that many events. A negative count is taken as no events, not as
// an error.
bool ReadEvents(BigEndianReader& in, SetupImage& image) {
  std::int16_t count;
  if (!in.S16(count)) return false;
  const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
  const bool withValue = image.version >= kVersionEventValue;
  // An event takes 4 + 2 + 1 bytes, plus 4 for the value. Checking the whole block here lets the
  // loop ignore the results of its reads, and keeps a false count from allocating a list the file
  // cannot fill.
  if (!in.Has(n * (withValue ? 11 : 7))) return false;
  auto& events = image.events.emplace(n);
  for (auto& e : events) {
    in.S32(e.time);
    in.S16(e.key);
    in.U8(e.type);
    if (withValue) in.S32(e.value);
  }
  return true;
}

// Reads the whole layout of the file's version (a newer one as the current
// one) into image; false when the bytes end before it is complete.
bool ParseSetup(std::span<const std::uint8_t> bytes, SetupImage& image) {
  BigEndianReader in(bytes);
  std::uint16_t version;
  if (!in.U16(version)) return false;
  image.version = version;
  // Only the layout follows the capped number; image.version keeps the real one.
  const int v = std::min<int>(version, kCurrentSetupVersion);

  // The blocks have no tags or offsets, so each step must consume exactly its own bytes in this
  // order, or everything after it is misread.
  if (!ReadKeyBlockA(in, image)) return false;
  if (v >= kVersionMasterVolume) {
    std::int16_t master;
    if (!in.S16(master)) return false;
    // Up to version 8900 the master volume was stored in tenths of today's number: 8 becomes 80.
    image.masterVolume = v <= kVersionEventValue ? static_cast<std::int16_t>(master * 10) : master;
  }
  // Defaults go in first for all keys, and the blocks the version does have then overwrite them. A
  // file older than 7096 ends with these values.
  for (auto& key : image.keys) {
    key.fineTune = 0;
    key.muted = 0;
    key.bendShift = kOldFileBendShift;
    key.bendRange = 0;
    key.spare = 1;
  }
  if (v >= kVersionFineTuneMute) {
    for (auto& key : image.keys) {
      std::int16_t discarded;
      // The stored mute field is read only to step over it; muted stays at the 0 set above.
      if (!in.S16(key.fineTune) || !in.S16(discarded)) return false;
    }
  }
  if (v >= kVersionBend) {
    for (auto& key : image.keys) {
      if (!in.S16(key.bendShift) || !in.S16(key.bendRange)) return false;
    }
  }
  if (v >= kVersionSoundFolder && !ReadSoundFolder(in, image)) return false;
  if (v >= kVersionSpare) {
    for (auto& key : image.keys)
      if (!in.S16(key.spare)) return false;
  }
  if (v >= kVersionPerformance && !ReadEvents(in, image)) return false;
  if (v >= kFirstVersionWithColors) {
    // The list is made before its reads can fail, which does no harm because a false return keeps
    // the image from being committed.
    auto& colors = image.colors.emplace();
    for (auto& c : colors)
      if (!in.U32(c)) return false;
  }
  // The one short end the format tolerates: a current file without a whole
  // quickFade field keeps the default.
  if (v >= kVersionQuickFade && in.Has(2)) in.S16(image.quickFade);
  // Bytes left over after the last known field are not looked at, so a longer file is still
  // accepted.
  return true;
}

// Copies a fully parsed image into the live objects. It has no failure result, so it must run only
// after ParseSetup returned true. colorApplier may be null.
void Commit(const SetupImage& image, Setup& setup, Performance& performance, ColorApplier* colorApplier) {
  setup.modified = false;
  setup.version = static_cast<float>(image.version);
  for (int k = 0; k < kKeyCount; ++k) {
    const KeySettings& from = image.keys[k];
    // The slot is filled field by field, not replaced, so that its run-time state survives the
    // load.
    KeySlot& to = setup.keys[k];
    to.note = from.note;
    to.playMode = from.playMode;
    to.sampleIndex = from.sampleIndex;
    to.reserved = from.reserved;
    to.volume = from.volume;
    to.pan = from.pan;
    to.fineTune = from.fineTune;
    to.muted = from.muted;
    to.bendShift = from.bendShift;
    to.bendRange = from.bendRange;
    to.spare = from.spare;
    HoldKeySettingsAsRead(to);
  }
  if (image.masterVolume) setup.masterVolume = *image.masterVolume;
  if (image.soundFolder) {
    setup.soundFolder = *image.soundFolder;
    setup.soundFolderStored = image.soundFolderBytes;
    // Remembering the decoded text is what lets SoundFolderBytes notice later whether the folder
    // was changed.
    setup.soundFolderStoredAs = *image.soundFolder;
  }
  if (image.events) {
    const auto& events = *image.events;
    // The cast cannot overflow, as the number came from a 16-bit count.
    performance.count = static_cast<std::int16_t>(events.size());
    performance.Reset();
    // Must come before the copy, which writes into existing elements and makes no room itself.
    performance.Grow(static_cast<double>(events.size()));
    std::copy(events.begin(), events.end(), performance.events.begin());
  }
  if (image.colors) {
    setup.colors = *image.colors;
    if (colorApplier) colorApplier->ApplyColors(*image.colors);
  }
  setup.quickFade = image.quickFade;
}

// "a/b.tsn" gives "b.tsn". A path ending in a slash gives an empty name, which ReadingNote words
// as "The file".
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SetupFileKind KindOfSetupFile(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kRiff[] = {'R', 'I', 'F', 'F'};
  // The size test must stand first: it guarantees the bytes that the RIFF comparison and the
  // version below read. Without the RIFF test, "RI" would read as version 21065 and pass for a
  // newer setup.
  if (bytes.size() < kMinSetupFileBytes || std::equal(std::begin(kRiff), std::end(kRiff), bytes.begin()))
    return SetupFileKind::NotASetup;
  const int version = bytes[0] << 8 | bytes[1];
  return version > kCurrentSetupVersion ? SetupFileKind::NewerVersion : SetupFileKind::Setup;
}

// An empty fileName gives "The file is not a setup file." on the second line; otherwise the name
// stands there in quotes.
std::string ReadingNote(std::string_view fileName, std::string_view reason) {
  // Names from the disk may be bytes of another code page: shown as a stored path is.
  const std::string name = fileName.empty() ? "The file" : "\"" + FolderBytesToUtf8(fileName) + "\"";
  return std::string(kErrorReadingFileNote) + "\n" + name + " " + std::string(reason);
}

bool ReadSetupFile(std::span<const std::uint8_t> bytes, Setup& setup, Performance& performance, Notes& notes,
                   ColorApplier* colors, QuestionDialog* questions, std::string_view fileName) {
  switch (KindOfSetupFile(bytes)) {
    case SetupFileKind::NotASetup:
      notes.ShowNote(ReadingNote(fileName, kNotASetupFileReason));
      return false;
    case SetupFileKind::NewerVersion:
      if (questions == nullptr) {
        notes.ShowNote(ReadingNote(fileName, kNewerOrNotASetupReason));
        return false;
      }
      // Any answer other than kYes counts as a refusal, which needs no note because the user chose
      // it.
      if (questions->YesNo(std::string(kNewerVersionNote)) != QuestionDialog::kYes) return false;
      break;
    case SetupFileKind::Setup:
      break;
  }
  // Parsing fills this local image only, so a file that ends early leaves setup and performance
  // untouched.
  SetupImage image;
  if (!ParseSetup(bytes, image)) {
    notes.ShowNote(std::string(kErrorReadingFileNote));
    return false;
  }
  Commit(image, setup, performance, colors);
  return true;
}

bool ReadSetupFile(const std::string& path, Setup& setup, Performance& performance, Notes& notes, ColorApplier* colors,
                   QuestionDialog* questions) {
  std::vector<std::uint8_t> bytes;
  // The limit is the largest possible setup, 1063 + 254 + 11 * 32767 = 361754 bytes, so a huge
  // file of another kind is not loaded whole.
  if (!ReadFilePrefix(path, kMaxSetupFileBytes, bytes)) {
    notes.ShowNote(std::string(kErrorReadingFileNote));
    return false;
  }
  return ReadSetupFile(std::span<const std::uint8_t>(bytes), setup, performance, notes, colors, questions,
                       FileNameOf(path));
}

// Comparing with the remembered text avoids a decode and encode round trip for a folder nobody
// changed.
std::string SoundFolderBytes(const Setup& setup) {
  if (setup.soundFolder == setup.soundFolderStoredAs) return setup.soundFolderStored;
  return FolderBytesForFile(setup.soundFolder);
}

bool EncodeSetupFile(const Setup& setup, const Performance& performance, std::vector<std::uint8_t>& bytes) {
  const std::string folder = SoundFolderBytes(setup);
  if (folder.size() > kMaxSoundFolderBytes) return false;
  // Bounds the count by the events really held as well as by the format's limit, so the loop below
  // cannot run past the vector.
  const std::size_t stored = std::min(performance.events.size(), static_cast<std::size_t>(kMaxPerformanceEvents));
  const std::size_t n = std::clamp<std::size_t>(performance.count < 0 ? 0 : performance.count, 0, stored);

  std::vector<std::uint8_t> out;
  // 1063 is the fixed part: 2 version, 564 first key block, 2 master volume, 188 + 188 for the two
  // paired key blocks, 1 folder length, 94 spare, 2 event count, 20 colours and 2 quickFade.
  out.reserve(1063 + folder.size() + 11 * n);
  BigEndianWriter w(out);
  w.U16(static_cast<std::uint16_t>(kCurrentSetupVersion));
  // The order and widths from here on must mirror ParseSetup; a change to one needs the same
  // change in the other.
  for (const auto& key : setup.keys) {
    w.S16(key.note);
    w.S16(key.playMode);
    w.S16(key.sampleIndex);
    w.S16(key.reserved);
    w.S16(key.volume);
    w.S16(key.pan);
  }
  w.S16(setup.masterVolume);
  for (const auto& key : setup.keys) {
    w.S16(key.fineTune);
    w.S16(key.muted);
  }
  for (const auto& key : setup.keys) {
    w.S16(key.bendShift);
    w.S16(key.bendRange);
  }
  // The limit of 254 checked above keeps this at 255 or less, so it fits the byte.
  w.U8(static_cast<std::uint8_t>(folder.size() + 1));
  w.Text(folder);
  for (const auto& key : setup.keys) w.S16(key.spare);
  w.S16(static_cast<std::int16_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto& e = performance.events[i];
    w.S32(e.time);
    w.S16(e.key);
    w.U8(e.type);
    w.S32(e.value);
  }
  for (auto c : setup.colors) w.U32(c);
  w.S16(setup.quickFade);
  // The caller's vector is replaced only now, once the encoding is complete.
  bytes = std::move(out);
  return true;
}

bool WriteSetupFile(const std::string& path, Setup& setup, const Performance& performance, Notes& notes,
                    std::string_view writeFailedNote, int* error) {
  std::vector<std::uint8_t> bytes;
  // Encoding comes before any file access, so a folder that is too long never touches the file at
  // path.
  if (!EncodeSetupFile(setup, performance, bytes)) {
    notes.ShowNote(std::string(kFolderTooLongNote));
    return false;
  }
  if (!WriteFileAtomically(path, bytes, error)) {
    notes.ShowNote(std::string(writeFailedNote));
    return false;
  }
  // A setup opened from an older file carried that file's version until now; what is on disk is
  // current from here on.
  setup.version = static_cast<float>(kCurrentSetupVersion);
  setup.modified = false;
  return true;
}

}  // namespace tessarine
