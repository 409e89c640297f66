// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes given to the setup file reader end in either a committed, valid
// Setup or an unchanged one; a committed Setup saves and reads back to the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/QuestionDialog.h"
#include "recorder/Performance.h"
#include "setup/ColorApplier.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"
#include "fakes/PlatformFakes.h"

namespace {

using namespace tessarine;

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

class CountingColors : public ColorApplier {
 public:
  void ApplyColors(const std::array<std::uint32_t, 5>&) override { ++calls; }
  int calls = 0;
};

// Forces every newer version open, so that its body is read too.
class AlwaysYes : public QuestionDialog {
 public:
  // The reader may ask nothing but the yes/no question; either of the other two ends the run.
  int SaveChanges(const std::string&) override { std::abort(); }
  int OkCancel(const std::string&) override { std::abort(); }
  int YesNo(const std::string&) override {
    ++asked;
    return kYes;
  }
  int asked = 0;
};

// Fills both objects with recognisable values, so that a rejected read that still changed
// something shows in the comparison with the earlier bytes. modified starts as true so that a
// successful read has to clear it.
void Prepare(Setup& setup, Performance& performance) {
  setup.modified = true;
  setup.masterVolume = 33;
  setup.soundFolder = "/before";
  setup.colors = {1, 2, 3, 4, 5};
  setup.quickFade = 0;
  for (auto& key : setup.keys) {
    // State of the running program, not of the file: it must survive the read whether the file is
    // accepted or not.
    key.voiceReady = 1;
    key.fadeOutLevel = 40;
  }
  performance.count = 1;
  performance.events[0] = {9, 9, 9, 9};
}

std::vector<std::uint8_t> Encoded(const Setup& setup, const Performance& performance) {
  std::vector<std::uint8_t> bytes;
  Require(EncodeSetupFile(setup, performance, bytes));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup setup;
  Performance performance;
  Prepare(setup, performance);
  // Taken before the read, as the reference for the rejected case below.
  const std::vector<std::uint8_t> before = Encoded(setup, performance);
  const float versionBefore = setup.version;

  fakes::RecordingNotes notes;
  CountingColors colors;
  AlwaysYes questions;
  const bool read = ReadSetupFile(std::span(data, size), setup, performance, notes, &colors, &questions);
  for (const auto& key : setup.keys) Require(key.voiceReady == 1 && key.fadeOutLevel == 40);
  // A newer version is asked about exactly once, any other kind of file not at all.
  Require(questions.asked == (KindOfSetupFile(std::span(data, size)) == SetupFileKind::NewerVersion ? 1 : 0));

  if (!read) {
    // rfind with position 0 tests only the start of the text, so the note may go on after the
    // fixed prefix.
    Require(notes.notes.size() == 1 && notes.notes.back().rfind(kErrorReadingFileNote, 0) == 0);
    Require(setup.modified && setup.version == versionBefore && colors.calls == 0);
    Require(Encoded(setup, performance) == before);
    return 0;
  }

  Require(!setup.modified);
  for (const auto& key : setup.keys) {
    Require(key.note >= 0 && key.note <= 127);
    Require(key.bendShift >= 1 && key.bendShift <= 20);
    Require(key.bendRange >= 0 && key.bendRange <= 48);
    Require(key.pan >= 1 && key.pan <= 200);
    // Latched modes must not come out of a file: no key may start out latched after a read.
    Require(key.playMode != play_mode::kToggleLatched && key.playMode != play_mode::kLoopToggleLatched);
    Require(key.reserved == -1 && key.muted == 0);
  }
  Require(performance.count >= 0 && performance.count <= kMaxPerformanceEvents);
  Require(static_cast<double>(performance.events.size()) == performance.capacity);
  Require(static_cast<std::size_t>(performance.count) <= performance.events.size());
  Require(colors.calls == (setup.version >= kFirstVersionWithColors ? 1 : 0));

  // The folder is saved in the bytes it was read as, so whatever was read
  // can be saved again, however long its Windows-1252 reading grew.
  std::vector<std::uint8_t> saved;
  Require(EncodeSetupFile(setup, performance, saved));
  Require(SoundFolderBytes(setup).size() <= kMaxSoundFolderBytes);
  // A fixed 1063 bytes, the folder's bytes and 11 for each event: a 10-byte folder and 2 events
  // give 1063 + 10 + 22 = 1095.
  Require(saved.size() ==
          1063 + SoundFolderBytes(setup).size() + 11 * static_cast<std::size_t>(performance.count));
  Setup again;
  Performance againPerformance;
  // Read without colours or questions, which the reader must manage without. The second encoding
  // is compared with the first, not with the fuzzer's input.
  Require(ReadSetupFile(std::span<const std::uint8_t>(saved), again, againPerformance, notes));
  Require(Encoded(again, againPerformance) == saved);
  return 0;
}
