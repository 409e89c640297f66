// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/KeySlot.h"

#include <gtest/gtest.h>

#include <vector>

#include "setup/Setup.h"

namespace tessarine {
namespace {

// Checks how one key's settings travel, as a fixed-size byte record or by direct copy, and what a
// new setup starts with. The sample slot gives its fields values unlike the defaults, so a field
// that is skipped or swapped shows up. Encoding and decoding share one rule with the direct copy:
// settings move, while the state of the voice now playing stays with its slot.
KeySlot Sample() {
  KeySlot s;
  s.voiceReady = 1;
  s.pad = 7;
  s.reserved = -2;
  s.note = 72;
  s.fineTune = -50;
  s.volume = 99;
  s.playMode = play_mode::kLoopToggleLatched;
  s.sampleIndex = 300;
  s.pan = 180;
  s.muted = 1;
  s.bendRange = 12;
  s.bendShift = 3;
  s.spare = -32768;
  s.heldFrequency = 0xFFFFFFFF;
  s.startFrequency = 44100;
  s.fadeOutLevel = 60;
  s.fadeInRemaining = 40;
  return s;
}

TEST(KeySlotRecord, LaysOutTheSettingsLittleEndianAndZeroesTheRest) {
  const auto r = EncodeKeySlotRecord(Sample());
  // Bytes 2 to 23 hold eleven settings of two bytes each, low byte first: 300 is 0x012C and
  // becomes 2C 01, and -50 is 0xFFCE and becomes CE FF.
  const std::vector<std::uint8_t> settings(r.begin() + 2, r.begin() + 24);
  const std::vector<std::uint8_t> expected = {
      0xFE, 0xFF,  // reserved -2
      0x48, 0x00,  // note 72
      0xCE, 0xFF,  // fineTune -50
      0x63, 0x00,  // volume 99
      0xE3, 0x03,  // playMode 995
      0x2C, 0x01,  // sampleIndex 300
      0xB4, 0x00,  // pan 180
      0x01, 0x00,  // muted
      0x0C, 0x00,  // bendRange 12
      0x03, 0x00,  // bendShift 3
      0x00, 0x80,  // spare -32768
  };
  EXPECT_EQ(settings, expected);
  // The sample has nonzero values in voiceReady, pad and the voice fields, so zeros here prove
  // that these are left out of the record, not that they happened to be zero.
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  for (std::size_t i = 24; i < kKeySlotRecordSize; ++i) EXPECT_EQ(r[i], 0) << "byte " << i;
}

// The record carries zeros where the voice fields would be, so a decoder that copied them would
// turn 20, 80 and 22050 into 0. Only voiceReady is cleared on purpose.
TEST(KeySlotRecord, DecodeCopiesSettingsAndKeepsTheTargetsVoice) {
  const KeySlot source = Sample();
  const auto record = EncodeKeySlotRecord(source);
  KeySlot target;
  target.voiceReady = 1;
  target.fadeOutLevel = 20;
  target.fadeInRemaining = 80;
  target.startFrequency = 22050;
  ASSERT_TRUE(DecodeKeySlotRecord(record, target));
  EXPECT_EQ(target.reserved, source.reserved);
  EXPECT_EQ(target.note, source.note);
  EXPECT_EQ(target.fineTune, source.fineTune);
  EXPECT_EQ(target.volume, source.volume);
  EXPECT_EQ(target.playMode, source.playMode);
  EXPECT_EQ(target.sampleIndex, source.sampleIndex);
  EXPECT_EQ(target.pan, source.pan);
  EXPECT_EQ(target.muted, source.muted);
  EXPECT_EQ(target.bendRange, source.bendRange);
  EXPECT_EQ(target.bendShift, source.bendShift);
  EXPECT_EQ(target.spare, source.spare);
  EXPECT_EQ(target.voiceReady, 0);
  EXPECT_EQ(target.fadeOutLevel, 20);
  EXPECT_EQ(target.fadeInRemaining, 80);
  EXPECT_EQ(target.startFrequency, 22050);
}

TEST(KeySlotRecord, RefusesABlockOfAnyOtherSize) {
  const auto record = EncodeKeySlotRecord(Sample());
  std::vector<std::uint8_t> longer(record.begin(), record.end());
  longer.push_back(0);
  // A record is 44 bytes. A block of 24 already holds every setting but is refused too, and a
  // refusal leaves the target as it was, with its default note 60 and voiceReady still set.
  for (std::size_t size : {std::size_t{0}, std::size_t{24}, std::size_t{43}, std::size_t{45}}) {
    KeySlot target;
    target.voiceReady = 1;
    EXPECT_FALSE(DecodeKeySlotRecord(std::span(longer.data(), size), target)) << size;
    EXPECT_EQ(target.note, 60);
    EXPECT_EQ(target.voiceReady, 1);
  }
}

TEST(SetupModel, NewSetupHasTheDocumentedDefaults) {
  const tessarine::Setup s;
  for (int k = 0; k < kKeyCount; ++k) {
    const KeySlot& key = s.keys[k];
    // Each key starts on the sample of its own number, the one default that differs from key to
    // key.
    EXPECT_EQ(key.sampleIndex, k);
    EXPECT_EQ(key.note, 60);
    EXPECT_EQ(key.fineTune, 0);
    EXPECT_EQ(key.volume, 70);
    EXPECT_EQ(key.pan, 100);
    EXPECT_EQ(key.playMode, play_mode::kToggle);
    EXPECT_EQ(key.bendRange, 0);
    EXPECT_EQ(key.bendShift, 8);
    EXPECT_EQ(key.spare, 1);
    EXPECT_EQ(key.reserved, 0);
    EXPECT_EQ(key.muted, 0);
    EXPECT_EQ(key.voiceReady, 0);
  }
  EXPECT_EQ(s.fileTitle, "Untitled");
  EXPECT_EQ(s.filePath, "");
  EXPECT_EQ(s.soundFolder, "none");
  EXPECT_EQ(s.soundFolderTitle, "none");
  EXPECT_EQ(s.masterVolume, 80);
  EXPECT_EQ(s.quickFade, 1);
  EXPECT_EQ(s.undoKey, -1);
  EXPECT_FALSE(s.modified);
  EXPECT_TRUE(s.highResTimer);
  EXPECT_EQ(s.version, 0.0f);
}

TEST(SetupModel, CopyKeySettingsLeavesTheTargetsVoiceButClearsVoiceReady) {
  KeySlot target;
  target.voiceReady = 1;
  target.pad = 3;
  target.fadeOutLevel = 40;
  target.heldFrequency = 5000;
  const KeySlot source = Sample();
  tessarine::Setup::CopyKeySettings(source, target);
  EXPECT_EQ(target.voiceReady, 0);
  // The target had pad 3 and the source 7, so 0 means the field is neither kept nor copied but
  // reset.
  EXPECT_EQ(target.pad, 0);
  EXPECT_EQ(target.fadeOutLevel, 40);
  EXPECT_EQ(target.heldFrequency, 5000u);
  EXPECT_EQ(target.spare, source.spare);
  EXPECT_EQ(target.sampleIndex, source.sampleIndex);
  EXPECT_EQ(target.muted, source.muted);
}

}  // namespace
}  // namespace tessarine
