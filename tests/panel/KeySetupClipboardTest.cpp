// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "fakes/WindowRig.h"
#include "colors/ColorScheme.h"
#include "panel/CommandBar.h"
#include "panel/KeySetupClipboard.h"
#include "panel/ControlIds.h"
#include "panel/SetupController.h"
#include "recorder/Performance.h"
#include "setup/KeySlot.h"
#include "setup/SetupFile.h"
#include "setup/SetupFileBytes.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

using namespace command_id;

// Keys q (13) and w (14) with sounds of their own in a three-sound folder.
struct ClipRig : WindowRig {
  // The slot writes and the folder load come first and modified is cleared after them, so a test
  // that finds the flag set knows its own action set it.
  ClipRig() {
    Start();
    setup().keys[13].sampleIndex = 1;
    setup().keys[14].sampleIndex = 0;
    EXPECT_TRUE(main->GetCommands().LoadSoundFolder(MakeKit("Kit", 3)));
    setup().modified = false;
    // With the window itself focused, the shortcuts act on the selected key. The text field test
    // clears this flag to send the same shortcuts to a number field.
    window.windowFocused = true;
  }
  // Selecting through the controller leaves modified alone, unlike a click on a key in the grid,
  // so a test can select keys and still check the flag afterwards.
  void Select(int key) { main->GetController().SelectKey(key); }
  // This name hides the keyboard method of the base, which is why tests that press a key write
  // rig.WindowRig::Key in full.
  KeySlot& Key(int k) { return setup().keys[k]; }
  // Sends a key down with no key up after it. The base must be named here, since Key(int) above
  // hides its method of the same name.
  void Ctrl(int vk) { WindowRig::Key(KeyMessageKind::KeyDown, vk, false, true); }
};

// The values lie inside the ranges a paste enforces, so they must arrive exactly as set here;
// sample 2 is the last of the kit's three sounds.
void SetDistinct(KeySlot& s) {
  s.note = 72;
  s.fineTune = -33;
  s.volume = 55;
  s.playMode = play_mode::kLoopToggle;
  s.sampleIndex = 2;
  s.pan = 150;
  s.muted = 1;
  s.bendRange = 24;
  s.bendShift = 5;
}

TEST(KeySetupClipboard, CopyQPasteOnWThenUndoAndRedo) {
  ClipRig rig;
  SetDistinct(rig.Key(13));
  // Key returns a reference into the setup, so the old settings have to be copied out before the
  // paste overwrites them.
  const KeySlot wBefore = rig.Key(14);
  rig.Select(13);
  rig.Ctrl('C');
  ASSERT_TRUE(rig.clipboard.HasFormat(kKeySetupFormat));
  const auto& block = rig.clipboard.formats[std::string(kKeySetupFormat)];
  // The 44 bytes are two leading zero bytes, eleven 16-bit settings in bytes 2 to 23, and twenty
  // zero bytes at the end. The reserved value takes bytes 2 and 3, which puts the note at byte 4.
  ASSERT_EQ(block.size(), 44u);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 0);
  for (std::size_t i = 24; i < 44; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(block[4], 72);  // note, little-endian

  rig.Select(14);
  rig.Ctrl('V');
  const KeySlot& w = rig.Key(14);
  EXPECT_EQ(w.note, 72);
  EXPECT_EQ(w.fineTune, -33);
  EXPECT_EQ(w.volume, 55);
  EXPECT_EQ(w.playMode, play_mode::kLoopToggle);
  EXPECT_EQ(w.sampleIndex, 2);
  EXPECT_EQ(w.pan, 150);
  EXPECT_EQ(w.muted, 1);
  EXPECT_EQ(w.bendRange, 24);
  EXPECT_EQ(w.bendShift, 5);
  EXPECT_TRUE(rig.setup().modified);
  EXPECT_TRUE(rig.main->GetEngine().HasVoice(14));  // a fresh voice for sample 2
  EXPECT_EQ(rig.panel().GetVolumeDial().GetValue(), 55);
  EXPECT_EQ(rig.panel().GetKeyGrid().GetSelected(), 14);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kUndo);

  // Undo from another key jumps back to w.
  rig.Select(3);
  // The paste set this flag. Clearing it just before Ctrl+Z means the check below sees what the
  // undo did, including its jump from key 3 back to key 14.
  rig.setup().modified = false;
  rig.Ctrl('Z');
  EXPECT_EQ(rig.setup().selectedKey, 14);
  EXPECT_EQ(rig.Key(14).volume, wBefore.volume);
  EXPECT_EQ(rig.Key(14).sampleIndex, wBefore.sampleIndex);
  // The list must follow the restored key as well: it goes back to sample 0, the one the rig gave
  // w.
  EXPECT_EQ(rig.window.list->selection, wBefore.sampleIndex);
  // One shortcut serves both directions. After an undo the record holds the pasted settings, so
  // the next Ctrl+Z brings them back and the button offers undo again.
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kRedo);
  EXPECT_FALSE(rig.setup().modified);  // undo does not mark modified

  rig.Ctrl('Z');  // redo: the pasted settings again
  EXPECT_EQ(rig.Key(14).volume, 55);
  EXPECT_EQ(rig.Key(14).sampleIndex, 2);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kUndo);
}

// Puts settings back in three ways and then plays the key, because matching slot values alone
// would not show that the key's voice still starts, has the right volume and stops.
TEST(KeySetupClipboard, KeyStillSoundsAfterUndoRedoOrPaste) {
  enum class Then { Undo, Redo, PasteSameSound };
  const struct {
    const char* name;
    Then then;
  } cases[] = {{"undo of a pitch step", Then::Undo},
               {"redo of a pitch step", Then::Redo},
               {"paste of its own settings", Then::PasteSameSound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRig rig;
    // In gate mode the sound lasts as long as the key is held, which the key up check at the end
    // depends on.
    rig.Key(13).playMode = play_mode::kGate;
    rig.Select(13);
    if (c.then == Then::PasteSameSound) {
      // Key 13 is both source and target, so the paste keeps sample 1 and the case covers a paste
      // without a change of sound.
      rig.Ctrl('C');
      rig.Ctrl('V');
    } else {
      // The pitch dial's up arrow, as a click on it reaches the controller.
      SetupController& controller = rig.main->GetController();
      // The press saves the undo record and the change then takes the step, so the note goes from
      // 60 to 61 while 60 stays in the record for Ctrl+Z.
      controller.OnControlPressed(control_id::kPitchDial + 1);
      controller.OnControlChanged(control_id::kPitchDial + 1);
      ASSERT_EQ(rig.Key(13).note, 61);
      rig.Ctrl('Z');
      ASSERT_EQ(rig.Key(13).note, 60);
      if (c.then == Then::Redo) {
        rig.Ctrl('Z');
        ASSERT_EQ(rig.Key(13).note, 61);
      }
    }
    SoundEngine& engine = rig.main->GetEngine();
    rig.WindowRig::Key(KeyMessageKind::KeyDown, 'Q');
    // The ticks give a start, and after the key up a stop, time to run its course before the voice
    // is looked at.
    for (int i = 0; i < 100; ++i) engine.Tick();
    // The cast holds because the rig's engine makes its voices on a fake device. The pointer is
    // used again after the key up, so the voice has to live through the release.
    auto* voice = static_cast<fakes::FakeBuffer*>(rig.engine().Voice(13));
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->state->playing);
    EXPECT_TRUE(engine.IsSounding(13));
    // A voice can play and still be silent, so its volume is compared with the slot's own level.
    EXPECT_EQ(voice->state->volume, engine.LevelToVolume(rig.Key(13).volume));
    rig.WindowRig::Key(KeyMessageKind::KeyUp, 'Q');
    for (int i = 0; i < 100; ++i) engine.Tick();
    EXPECT_FALSE(voice->state->playing);
  }
}

TEST(KeySetupClipboard, UndoBeforeAnyChangeDoesNothing) {
  ClipRig rig;
  // Written straight into the slot, which saves no undo record. Ctrl+Z must then leave 11 standing
  // instead of putting an empty record over it.
  rig.Key(0).volume = 11;
  rig.Ctrl('Z');
  EXPECT_EQ(rig.Key(0).volume, 11);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kNothing);
}

TEST(KeySetupClipboard, PasteOntoASoundingKeyDoesNothingAtAll) {
  ClipRig rig;
  rig.Select(13);
  rig.Ctrl('C');
  rig.Select(14);
  rig.Key(14).playMode = play_mode::kGate;
  rig.WindowRig::Key(KeyMessageKind::KeyDown, 'W');
  ASSERT_TRUE(rig.main->GetEngine().IsSounding(14));
  // No key up has been sent for W, so key 14 is still sounding when the paste arrives.
  rig.Ctrl('V');
  // 0 is w's own sample and the copied block carries q's sample 1, so a paste that got through
  // would show here.
  EXPECT_EQ(rig.Key(14).sampleIndex, 0);
  // Not even an undo record is saved, unlike the paste of a block of the wrong size, which is
  // refused later and leaves both a record and the modified mark.
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kNothing);
  EXPECT_FALSE(rig.setup().modified);
}

TEST(KeySetupClipboard, ForeignBlocksAreHeldToRangeOrRefused) {
  ClipRig rig;
  rig.Select(14);
  // Another program's block: values no setup file could hold.
  KeySlot hostile;
  hostile.note = 3000;
  hostile.bendShift = -4;
  hostile.bendRange = 999;
  // 60 is in range and comes through as it is. It then serves as the mark by which the refused
  // blocks below are seen to leave the key alone.
  hostile.volume = 60;
  const auto record = EncodeKeySlotRecord(hostile);
  rig.clipboard.formats[std::string(kKeySetupFormat)] = {record.begin(), record.end()};
  rig.Ctrl('V');
  EXPECT_EQ(rig.Key(14).note, key_range::kMaxNote);
  EXPECT_EQ(rig.Key(14).bendShift, key_range::kMinBendShift);
  EXPECT_EQ(rig.Key(14).bendRange, key_range::kMaxBendRange);
  EXPECT_EQ(rig.Key(14).volume, 60);
  // Holding values to their range is silent; a note appears just for a block that is refused.
  EXPECT_TRUE(rig.notes.notes.empty());

  // A block of the wrong size is refused like missing data: the note, the
  // key unchanged, but the undo record saved and the setup marked.
  const std::vector<std::vector<std::uint8_t>> wrong = {{}, std::vector<std::uint8_t>(43, 1),
                                                        std::vector<std::uint8_t>(45, 1)};
  // The sizes are none, one byte short of 44 and one byte over. Notes and the modified flag are
  // reset for each, so the single note and the mark belong to that block.
  for (const auto& bytes : wrong) {
    SCOPED_TRACE(bytes.size());
    rig.notes.notes.clear();
    rig.setup().modified = false;
    rig.clipboard.formats[std::string(kKeySetupFormat)] = bytes;
    rig.Ctrl('V');
    ASSERT_EQ(rig.notes.notes.size(), 1u);
    EXPECT_EQ(rig.notes.notes[0], kPasteProblemText);
    // The 43 and 45 byte blocks are filled with ones, so a volume read from them would be 0x0101,
    // or 257, held to 100 instead of 60.
    EXPECT_EQ(rig.Key(14).volume, 60);
    EXPECT_TRUE(rig.setup().modified);
  }
}

// A block of 44 bytes whose settings (record order: reserved, note,
// fineTune, volume, playMode, sampleIndex, pan, muted, bendRange, bendShift,
// spare) are the values given.
std::vector<std::uint8_t> Block(std::initializer_list<std::int16_t> settings) {
  // Starting from zeros leaves the two leading bytes and the unnamed tail at zero. Eleven settings
  // fill bytes 2 to 23; more than 21 would run past the end.
  std::vector<std::uint8_t> block(44, 0);
  std::size_t at = 2;
  for (std::int16_t v : settings) {
    block[at++] = static_cast<std::uint8_t>(v & 0xFF);
    // The low byte goes first. The cast to unsigned keeps the sign bits in the high byte: -101 is
    // 0xFF9B and is written as 9B, FF.
    block[at++] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  }
  return block;
}

::testing::AssertionResult InModelRange(const KeySlot& k) {
  // The latched codes 993 and 995 are left out because a paste turns them into 994 and 996. The
  // sample index is not checked, since any index is allowed. Pan and bend shift start at 1, so
  // zero is out of range for them.
  const bool ok = k.note >= 0 && k.note <= 127 && k.fineTune >= -100 && k.fineTune <= 100 && k.volume >= 0 &&
                  k.volume <= 100 &&
                  (k.playMode == 991 || k.playMode == 992 || k.playMode == 994 || k.playMode == 996) &&
                  k.pan >= 1 && k.pan <= 200 && (k.muted == 0 || k.muted == 1) && k.bendRange >= 0 &&
                  k.bendRange <= 48 && k.bendShift >= 1 && k.bendShift <= 20;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "note " << k.note << ", fine tune " << k.fineTune << ", volume " << k.volume
                                       << ", play mode " << k.playMode << ", pan " << k.pan << ", mute " << k.muted
                                       << ", bend range " << k.bendRange << ", bend shift " << k.bendShift;
}

// Each pasted setting is held to its range, the way a setup file read holds
// it: clamped, or (pan, play mode) put back to a value of the model.
TEST(KeySetupClipboard, EachPastedSettingIsHeldToItsRange) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> block;
    KeySlot expected;  // the settings group only
  };
  // Takes the settings in block order but without reserved, sample index and spare. The sample is
  // 1 in each block and is checked separately below.
  auto slot = [](std::int16_t note, std::int16_t fine, std::int16_t volume, std::int16_t mode, std::int16_t pan,
                 std::int16_t muted, std::int16_t range, std::int16_t shift) {
    KeySlot k;
    k.note = note;
    k.fineTune = fine;
    k.volume = volume;
    k.playMode = mode;
    k.pan = pan;
    k.muted = muted;
    k.bendRange = range;
    k.bendShift = shift;
    return k;
  };
  // Note, fine tune, volume and the bend settings go to the nearest limit: 128 becomes 127, -101
  // becomes -100. Pan outside 1 to 200 goes to the centre, so 201 gives 100, not 200. Any mute
  // value but 0 gives 1. Unknown play modes such as 990 become 994, while latched 993 and 995
  // become 994 and 996.
  const Case cases[] = {
      {"what a tester's 44 random bytes gave", Block({7, 60, 0, 13287, 18506, 1, -2336, 11168, 0, 8, 1}),
       slot(60, 0, 100, 994, 100, 1, 0, 8)},
      {"lows", Block({0, -1, -101, -1, 990, 1, 0, -1, -1, 0, 0}), slot(0, -100, 0, 994, 100, 1, 0, 1)},
      {"highs", Block({0, 128, 101, 101, 997, 1, 201, 2, 49, 21, 0}), slot(127, 100, 100, 994, 100, 1, 48, 20)},
      {"the edges stay", Block({0, 127, -100, 100, 991, 1, 1, 0, 48, 1, 0}), slot(127, -100, 100, 991, 1, 0, 48, 1)},
      {"the other edges", Block({0, 0, 100, 0, 992, 1, 200, 1, 0, 20, 0}), slot(0, 100, 0, 992, 200, 1, 0, 20)},
      {"latched toggle", Block({0, 60, 0, 70, 993, 1, 100, 0, 0, 8, 0}), slot(60, 0, 70, 994, 100, 0, 0, 8)},
      {"latched loop toggle", Block({0, 60, 0, 70, 995, 1, 100, 0, 0, 8, 0}), slot(60, 0, 70, 996, 100, 0, 0, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipRig rig;
    rig.Select(14);
    rig.clipboard.formats[std::string(kKeySetupFormat)] = c.block;
    rig.Ctrl('V');
    const KeySlot& k = rig.Key(14);
    EXPECT_TRUE(rig.notes.notes.empty());
    EXPECT_EQ(k.note, c.expected.note);
    EXPECT_EQ(k.fineTune, c.expected.fineTune);
    EXPECT_EQ(k.volume, c.expected.volume);
    EXPECT_EQ(k.playMode, c.expected.playMode);
    EXPECT_EQ(k.pan, c.expected.pan);
    EXPECT_EQ(k.muted, c.expected.muted);
    EXPECT_EQ(k.bendRange, c.expected.bendRange);
    EXPECT_EQ(k.bendShift, c.expected.bendShift);
    // The rig gave key 14 sample 0, so a 1 here came from the block.
    EXPECT_EQ(k.sampleIndex, 1);
    // The dial shows the value as held, so a raw 13287 appears as 100.
    EXPECT_EQ(rig.panel().GetVolumeDial().GetValue(), c.expected.volume);
  }
}

// Random blocks: whatever they hold, the key ends inside the model's
// ranges, is saved so, and holds what the same values give when read from a
// setup file, held further where a file keeps its values as they are (the
// file's rule is a part of the paste's).
TEST(KeySetupClipboard, RandomBlocksPasteAsASetupFileReadsThem) {
  // The fixed seed gives the same blocks on each run, so the round number in the trace is enough
  // to find a failing block again.
  std::mt19937 random(44);
  ClipRig rig;
  rig.Select(14);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> block(44);
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    rig.clipboard.formats[std::string(kKeySetupFormat)] = block;
    rig.Ctrl('V');
    const KeySlot pasted = rig.Key(14);
    ASSERT_TRUE(InModelRange(pasted));

    KeySlot raw;
    // The same bytes are decoded apart from the paste, so that the same values can be sent through
    // a setup file and the two results compared.
    ASSERT_TRUE(DecodeKeySlotRecord(block, raw));
    fixtures::FileContents c;
    // The fixture's order is not the record's: play mode and sample come before volume, and bend
    // shift before bend range. A swapped pair would still compile.
    c.keys[14] = {raw.note, raw.playMode, raw.sampleIndex, raw.reserved, raw.volume, raw.pan,
                  raw.fineTune, raw.muted, raw.bendShift, raw.bendRange, raw.spare};
    tessarine::Setup read;
    Performance performance;
    fakes::RecordingNotes readNotes;
    ASSERT_TRUE(ReadSetupFile(fixtures::BuildSetupFile(c), read, performance, readNotes));
    KeySlot fromFile = read.keys[14];
    // Reading a file already holds note, pan and the two bend settings, so these four agree before
    // any further step.
    EXPECT_EQ(fromFile.note, pasted.note);
    EXPECT_EQ(fromFile.pan, pasted.pan);
    EXPECT_EQ(fromFile.bendRange, pasted.bendRange);
    EXPECT_EQ(fromFile.bendShift, pasted.bendShift);
    // Fine tune, volume and play mode agree with the paste after this step. Pan and the bend
    // settings are compared again to show that holding them twice changes nothing.
    HoldKeySettingsInRange(fromFile);
    EXPECT_EQ(fromFile.fineTune, pasted.fineTune);
    EXPECT_EQ(fromFile.volume, pasted.volume);
    EXPECT_EQ(fromFile.playMode, pasted.playMode);
    EXPECT_EQ(fromFile.pan, pasted.pan);
    EXPECT_EQ(fromFile.bendRange, pasted.bendRange);
    EXPECT_EQ(fromFile.bendShift, pasted.bendShift);
    EXPECT_EQ(fromFile.sampleIndex, pasted.sampleIndex);  // any index: outside the list, no sound

    // What is saved is what is held: it reads back unchanged.
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(EncodeSetupFile(rig.setup(), performance, saved));
    tessarine::Setup again;
    ASSERT_TRUE(ReadSetupFile(saved, again, performance, readNotes));
    EXPECT_TRUE(InModelRange(again.keys[14]));
    EXPECT_EQ(again.keys[14].volume, pasted.volume);
    EXPECT_EQ(again.keys[14].playMode, pasted.playMode);
  }
}

TEST(KeySetupClipboard, TextFieldsAndTheColourEditorTakeCopyAndPasteFirst) {
  ClipRig rig;
  // A number field with selected text: Ctrl+C copies the text.
  rig.window.windowFocused = false;
  rig.window.fieldSelection = true;
  rig.Ctrl('C');
  EXPECT_EQ(rig.window.fieldCopies, 1);
  // This also prepares the next step: with no key setup on the clipboard, Ctrl+V is left to the
  // field.
  EXPECT_FALSE(rig.clipboard.HasFormat(kKeySetupFormat));
  // No key setup offered: Ctrl+V pastes text into the field.
  rig.Ctrl('V');
  EXPECT_EQ(rig.window.fieldPastes, 1);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kNothing);

  // With the colour editor open they copy and paste the scheme.
  rig.main->ToggleColorEditor();
  // The field still has its selected text and the window is still unfocused, yet the open colour
  // editor takes the shortcut first.
  rig.Ctrl('C');
  EXPECT_TRUE(rig.clipboard.HasFormat(kColorClipboardFormat));
  // A heading and five lines, one for each colour of the scheme. Equal channels make 1,1,1 become
  // 0x010101 whichever channel comes first.
  rig.clipboard.text = "Tessarine Color Swatches:\r\n1,1,1\r\n2,2,2\r\n3,3,3\r\n4,4,4\r\n5,5,5";
  rig.Ctrl('V');
  EXPECT_EQ(rig.setup().colors[0], 0x010101u);
  EXPECT_EQ(rig.window.fieldPastes, 1);
}

TEST(KeySetupClipboard, ClipboardThatCannotBeTakenIsTold) {
  ClipRig rig;
  rig.clipboard.available = false;
  rig.Ctrl('C');
  const std::vector<std::string> expected = {std::string(kCopyFailedText)};
  // Comparing the whole list checks the text and also that exactly one note was given.
  EXPECT_EQ(rig.notes.notes, expected);
}

}  // namespace
}  // namespace tessarine::window_test
