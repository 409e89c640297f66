// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/WindowRig.h"
#include "colors/ColorScheme.h"
#include "panel/CommandBar.h"
#include "panel/KeySetupClipboard.h"
#include "panel/ControlIds.h"
#include "panel/SetupController.h"
#include "setup/KeySlot.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

using namespace command_id;

// Keys q (13) and w (14) with sounds of their own in a three-sound folder.
struct ClipRig : WindowRig {
  ClipRig() {
    EXPECT_TRUE(Start());
    setup().keys[13].sampleIndex = 1;
    setup().keys[14].sampleIndex = 0;
    EXPECT_TRUE(main->GetCommands().LoadSoundFolder(MakeKit("Kit", 3)));
    setup().modified = false;
    window.windowFocused = true;
  }
  void Select(int key) { main->GetController().SelectKey(key); }
  KeySlot& Key(int k) { return setup().keys[k]; }
  void Ctrl(int vk) { WindowRig::Key(KeyMessageKind::KeyDown, vk, false, true); }
};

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
  const KeySlot wBefore = rig.Key(14);
  rig.Select(13);
  rig.Ctrl('C');
  ASSERT_TRUE(rig.clipboard.HasFormat(kKeySetupFormat));
  const auto& block = rig.clipboard.formats[std::string(kKeySetupFormat)];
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
  rig.setup().modified = false;
  rig.Ctrl('Z');
  EXPECT_EQ(rig.setup().selectedKey, 14);
  EXPECT_EQ(rig.Key(14).volume, wBefore.volume);
  EXPECT_EQ(rig.Key(14).sampleIndex, wBefore.sampleIndex);
  EXPECT_EQ(rig.window.list->selection, wBefore.sampleIndex);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kRedo);
  EXPECT_FALSE(rig.setup().modified);  // undo does not mark modified

  rig.Ctrl('Z');  // redo: the pasted settings again
  EXPECT_EQ(rig.Key(14).volume, 55);
  EXPECT_EQ(rig.Key(14).sampleIndex, 2);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kUndo);
}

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
    rig.Key(13).playMode = play_mode::kGate;
    rig.Select(13);
    if (c.then == Then::PasteSameSound) {
      rig.Ctrl('C');
      rig.Ctrl('V');
    } else {
      // The pitch dial's up arrow, as a click on it reaches the controller.
      SetupController& controller = rig.main->GetController();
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
    for (int i = 0; i < 100; ++i) engine.Tick();
    auto* voice = static_cast<fakes::FakeBuffer*>(rig.engine().Voice(13));
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->state->playing);
    EXPECT_TRUE(engine.IsSounding(13));
    EXPECT_EQ(voice->state->volume, engine.LevelToVolume(rig.Key(13).volume));
    rig.WindowRig::Key(KeyMessageKind::KeyUp, 'Q');
    for (int i = 0; i < 100; ++i) engine.Tick();
    EXPECT_FALSE(voice->state->playing);
  }
}

TEST(KeySetupClipboard, UndoBeforeAnyChangeDoesNothing) {
  ClipRig rig;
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
  rig.Ctrl('V');
  EXPECT_EQ(rig.Key(14).sampleIndex, 0);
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
  hostile.volume = 60;
  const auto record = EncodeKeySlotRecord(hostile);
  rig.clipboard.formats[std::string(kKeySetupFormat)] = {record.begin(), record.end()};
  rig.Ctrl('V');
  EXPECT_EQ(rig.Key(14).note, key_range::kMaxNote);
  EXPECT_EQ(rig.Key(14).bendShift, key_range::kMinBendShift);
  EXPECT_EQ(rig.Key(14).bendRange, key_range::kMaxBendRange);
  EXPECT_EQ(rig.Key(14).volume, 60);
  EXPECT_TRUE(rig.notes.notes.empty());

  // A block of the wrong size is refused like missing data: the note, the
  // key unchanged, but the undo record saved and the setup marked.
  const std::vector<std::vector<std::uint8_t>> wrong = {{}, std::vector<std::uint8_t>(43, 1),
                                                        std::vector<std::uint8_t>(45, 1)};
  for (const auto& bytes : wrong) {
    SCOPED_TRACE(bytes.size());
    rig.notes.notes.clear();
    rig.setup().modified = false;
    rig.clipboard.formats[std::string(kKeySetupFormat)] = bytes;
    rig.Ctrl('V');
    ASSERT_EQ(rig.notes.notes.size(), 1u);
    EXPECT_EQ(rig.notes.notes[0], kPasteProblemText);
    EXPECT_EQ(rig.Key(14).volume, 60);
    EXPECT_TRUE(rig.setup().modified);
  }
}

TEST(KeySetupClipboard, TextFieldsAndTheColourEditorTakeCopyAndPasteFirst) {
  ClipRig rig;
  // A number field with selected text: Ctrl+C copies the text.
  rig.window.windowFocused = false;
  rig.window.fieldSelection = true;
  rig.Ctrl('C');
  EXPECT_EQ(rig.window.fieldCopies, 1);
  EXPECT_FALSE(rig.clipboard.HasFormat(kKeySetupFormat));
  // No key setup offered: Ctrl+V pastes text into the field.
  rig.Ctrl('V');
  EXPECT_EQ(rig.window.fieldPastes, 1);
  EXPECT_EQ(rig.bar().UndoState(), undo_state::kNothing);

  // With the colour editor open they copy and paste the scheme.
  rig.main->ToggleColorEditor();
  rig.Ctrl('C');
  EXPECT_TRUE(rig.clipboard.HasFormat(kColorClipboardFormat));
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
  EXPECT_EQ(rig.notes.notes, expected);
}

}  // namespace
}  // namespace tessarine::window_test
