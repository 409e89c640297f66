// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/EngineRig.h"
#include "engine/SoundEngine.h"
#include "document/EngineNotes.h"
#include "document/SoundFolder.h"
#include "fakes/EngineFakes.h"
#include "fakes/PanelFakes.h"
#include "panel/ControlPanel.h"
#include "panel/SetupController.h"
#include "setup/Setup.h"
#include "widgets/MBar.h"

namespace tessarine::fakes {
namespace {

using namespace fakes;

// The panel, the controller and a real sound engine on a fake device, with a
// sound folder of three short sounds; the mouse is routed as the window does.
class SetupControllerTest : public ::testing::Test {
 protected:
  // The order matters: the engine is wired to the panel's sound list and to the controller, so
  // both must exist first, and the folder is loaded through the wired engine. The flag and the
  // recorded calls are cleared last, so each test starts from nothing.
  void SetUp() override {
    // The capture is not a member of the fixture and so outlives a test; one left behind would
    // point at a widget of a panel already destroyed.
    capturedWidget = nullptr;
    panel = std::make_unique<ControlPanel>(&host, ControlPanelServices{.children = &host, .setup = &setup});
    controller.Wire(*panel, setup, window, engine);
    SoundEngineWiring wiring;
    wiring.setup = &setup;
    // The engine reports to the controller, which passes indicators and mute changes on to the
    // panel.
    wiring.panel = &controller;
    wiring.soundList = &panel->GetSoundList();
    wiring.device = &device;
    WireEngine(engine, wiring, notes);
    // The names are written out of order on purpose. The list sorts them, so sample 0 is a.wav and
    // sample 2 is c.wav.
    for (const char* name : {"c.wav", "a.wav", "b.wav"})
      fakes::WriteFile(folder.path / name, fakes::WavBytes(std::vector<std::int16_t>(64, 1000)));
    ASSERT_TRUE(LoadSoundFolder(setup, engine, panel->GetSoundList(), notes, folder.path.string()));
    controller.SyncSoundList();
    setup.modified = false;
    window.calls.clear();
  }

  // Mouse events as the window routes them to the widgets and the controller.
  int Down(int x, int y) {
    // Route gives the id of the control that took the event, or 0 for none. The id is returned so
    // that a test can check that its coordinates hit the control it meant.
    const int id = host.Route(EventDown, x, y);
    if (id != 0) controller.OnControlPressed(id);
    return id;
  }
  void Move(int x, int y) {
    const int id = host.Route(EventMove, x, y);
    if (id != 0) controller.OnControlChanged(id);
  }
  void Up(int x, int y) {
    const int id = host.Route(EventUp, x, y);
    if (id == 0) return;
    // The change is reported before the release, so the controller has stored the last value by
    // the time it handles the end of the drag.
    controller.OnControlChanged(id);
    controller.OnControlReleased(id);
  }
  void Click(int x, int y) {
    Down(x, y);
    Up(x, y);
  }
  // Typing into a number field: the dial hears the text, then the controller the field's id.
  void Type(int fieldId, const std::string& text) {
    // The dial already holds the new text when the press arrives, but the slot does not: the press
    // saves the old slot for undo and the change then stores the new value.
    host.edits.at(fieldId)->Type(text);
    controller.OnControlPressed(fieldId);
    controller.OnControlChanged(fieldId);
  }
  KeySlot& Selected() { return setup.SelectedSlot(); }
  // Call this for a key that has a voice: EXPECT_NE reports a null pointer but lets the next line
  // run.
  fakes::FakeVoiceState& Voice(int key) {
    auto* buffer = static_cast<fakes::FakeBuffer*>(engine.Voice(key));
    EXPECT_NE(buffer, nullptr);
    return *buffer->state;
  }

  // Members are destroyed in reverse order, so the engine and the controller go before the panel,
  // device and setup they were wired to. The setup and the modifiers must also stand before
  // window, which is built from them.
  fakes::TempFolder folder;
  FakePanelHost host;
  tessarine::Setup setup;
  fakes::FakeSoundDevice device;
  fakes::FakeModifiers mods;
  fakes::RecordingNotes notes;
  std::unique_ptr<ControlPanel> panel;
  FakeControllerHost window{setup, mods};
  SetupController controller;
  SoundEngine engine;
};

// The pitch field counts from note 60, so 5 is stored as 65, and -500 ends at note 1. Volume is
// held to 0 to 100, and a bend shift of 0 becomes 1.
TEST_F(SetupControllerTest, TypedNumbersAreStoredClampedAfterSavingUndo) {
  struct Case {
    int fieldId;
    const char* text;
    std::int16_t KeySlot::*field;
    int stored;
  } cases[] = {
      {1093, "500", &KeySlot::volume, 100},  {1093, "-3", &KeySlot::volume, 0},
      {1073, "5", &KeySlot::note, 65},       {1073, "-500", &KeySlot::note, 1},
      {1083, "-7", &KeySlot::fineTune, -7},  {1103, "0", &KeySlot::bendShift, 1},
      {1113, "30", &KeySlot::bendRange, 30},
  };
  for (const Case& c : cases) {
    // 12 is valid for each of these fields and is none of the expected results, so both the stored
    // value and the undo value show where they came from.
    Selected().*c.field = 12;
    setup.modified = false;
    window.calls.clear();
    Type(c.fieldId, c.text);
    EXPECT_EQ(Selected().*c.field, c.stored) << c.text;
    EXPECT_EQ(setup.undoRecord.*c.field, 12) << "undo keeps the value before the edit: " << c.text;
    EXPECT_EQ(window.Count("SaveUndo"), 1) << c.text;
    EXPECT_TRUE(setup.modified) << c.text;
    EXPECT_EQ(host.edits.at(c.fieldId)->text, c.text) << "the field keeps what was typed";
  }
}

// Fields 1073 and 1083 were typed into above, while 1074 and 1081 are used here: a reset works
// from other parts of a dial too. Note 60 is shown as 0 because the pitch dial counts from it.
TEST_F(SetupControllerTest, RightClickRestoresTheDefaultAfterSavingUndo) {
  struct Case {
    int id;
    std::int16_t KeySlot::*field;
    int restored;
    MDial& (ControlPanel::*dial)();
    int shown;
  } cases[] = {
      {1074, &KeySlot::note, 60, &ControlPanel::GetPitchDial, 0},
      {1081, &KeySlot::fineTune, 0, &ControlPanel::GetFineTuneDial, 0},
      {1093, &KeySlot::volume, 70, &ControlPanel::GetVolumeDial, 70},
      {1120, &KeySlot::pan, 100, &ControlPanel::GetPanBar, 100},
  };
  for (const Case& c : cases) {
    // 33 is none of the defaults, so a reset that did nothing would be noticed, and it is the
    // value the undo record must keep.
    Selected().*c.field = 33;
    setup.modified = false;
    controller.OnControlReset(c.id);
    EXPECT_EQ(Selected().*c.field, c.restored) << c.id;
    EXPECT_EQ(((*panel).*c.dial)().GetValue(), c.shown) << c.id;
    EXPECT_EQ(setup.undoRecord.*c.field, 33) << c.id;
    EXPECT_TRUE(setup.modified) << c.id;
  }

  // Controls without a reset value are left alone.
  window.calls.clear();
  setup.modified = false;
  // 1103 and 1113 are the bend shift and bend range fields, which take typed numbers but have no
  // reset. Nothing clears the flag inside the loop, so one check after it covers the six ids.
  for (int id : {1103, 1113, 1131, 2004, 1005, 1150}) controller.OnControlReset(id);
  EXPECT_FALSE(setup.modified);
  EXPECT_TRUE(window.calls.empty());

  // The colour editor's controls offer the colour menu.
  controller.OnControlReset(3014);
  controller.OnControlReset(3000);
  EXPECT_EQ(window.Count("OpenColorMenu"), 2);
}

TEST_F(SetupControllerTest, VolumeResetOfAMutedKeyStaysSilent) {
  // The muted round comes second, so the mute does not have to be undone for the other one.
  for (bool muted : {false, true}) {
    engine.KeyDown(0);
    if (muted) engine.Mute(0);
    Selected().volume = 20;
    // The fake voice keeps a history of the volumes set on it. Comparing its length shows whether
    // the reset wrote to the voice, even if the value were the same.
    const std::size_t before = Voice(0).volumes.size();
    controller.OnControlReset(1090);
    // The slot takes the default in both rounds; the mute decides just whether the voice hears of
    // it.
    EXPECT_EQ(Selected().volume, 70) << muted;
    if (muted) {
      EXPECT_EQ(Voice(0).volumes.size(), before) << "a muted key is not made audible";
    } else {
      ASSERT_EQ(Voice(0).volumes.size(), before + 1);
      EXPECT_EQ(Voice(0).volumes.back(), engine.LevelToVolume(70));
    }
    engine.KillAllSounds();
  }
}

TEST_F(SetupControllerTest, MasterResetsMarkModifiedEvenWhenNothingChanges) {
  // Both masters are put at their defaults first, so the reset of the volume has nothing to change
  // and the flag can come from the reset alone.
  controller.ApplyMasterVolume(80);
  controller.ApplyMasterPitch(0);
  setup.modified = false;
  controller.OnControlReset(1054);
  EXPECT_TRUE(setup.modified);
  EXPECT_EQ(setup.masterVolume, 80);
  EXPECT_EQ(panel->GetMasterVolumeDial().GetValue(), 80);
  EXPECT_EQ(controller.MasterVolume(), 80);

  setup.masterPitch = 12;
  setup.modified = false;
  controller.OnControlReset(1060);
  EXPECT_EQ(setup.masterPitch, 0);
  EXPECT_EQ(panel->GetMasterPitchDial().GetValue(), 0);
  EXPECT_TRUE(setup.modified);
  // The count covers the whole test: master settings are not part of a key's undo record.
  EXPECT_EQ(window.Count("SaveUndo"), 0);
}

TEST_F(SetupControllerTest, MasterVolumeDragReachesTheEngineAndTheHiddenPitchDialIsIgnored) {
  // Stands for a drag: the bar moves first, then the controller is told the id and takes the value
  // from the dial.
  panel->GetMasterVolumeDial().GetBar().SetValue(40);
  controller.OnControlChanged(1054);
  EXPECT_EQ(setup.masterVolume, 40);
  EXPECT_TRUE(setup.modified);

  setup.masterPitch = 5;
  setup.modified = false;
  // The bar really moves to -20, so the 5 that stays in the setup shows that the controller
  // ignores this id.
  panel->GetMasterPitchDial().GetBar().SetValue(-20);
  controller.OnControlChanged(1064);
  EXPECT_EQ(setup.masterPitch, 5);
  EXPECT_FALSE(setup.modified);
}

TEST_F(SetupControllerTest, SelectingAnotherKeyMarksModifiedButTheSelectedKeyDoesNot) {
  setup.keys[5].note = 70;
  setup.keys[5].volume = 33;
  // Keys are 31 pixels apart starting at 3, so key 5 begins at 3 + 155 = 158, and x = 163 lies
  // five pixels inside it.
  const int x = 3 + 5 * 31 + 5, y = 160;
  Click(x, y);
  EXPECT_EQ(setup.selectedKey, 5);
  EXPECT_TRUE(setup.modified);
  // Note 70 is shown as 10, its distance from note 60.
  EXPECT_EQ(panel->GetPitchDial().GetValue(), 10);
  EXPECT_EQ(panel->GetVolumeDial().GetValue(), 33);
  EXPECT_TRUE(panel->GetKeyGrid().GetKey(5).IsOn());
  EXPECT_FALSE(panel->GetKeyGrid().GetKey(0).IsOn());
  EXPECT_EQ(window.Count("SaveUndo"), 0) << "a key press is no edit";

  setup.modified = false;
  Click(x, y);
  EXPECT_EQ(setup.selectedKey, 5);
  EXPECT_FALSE(setup.modified);
  EXPECT_TRUE(panel->GetKeyGrid().GetKey(5).IsOn()) << "a selected key stays selected";
}

// Red is the low byte of a colour and blue the high one: 0x123456 has red 0x56, green 0x34 and
// blue 0x12. The cases come in pairs, first the value already there, then a new one that must
// leave the other two bytes alone.
TEST_F(SetupControllerTest, ColourSliderWritesItsChannelAndMarksModifiedEvenWhenUnchanged) {
  struct Case {
    int id;
    MDial& (ControlPanel::*slider)();
    int value;
    std::uint32_t result;
  } cases[] = {
      {3014, &ControlPanel::GetRedSlider, 0x56, 0x123456},   {3014, &ControlPanel::GetRedSlider, 0x10, 0x123410},
      {3024, &ControlPanel::GetGreenSlider, 0x34, 0x123456}, {3024, &ControlPanel::GetGreenSlider, 0xFF, 0x12FF56},
      {3034, &ControlPanel::GetBlueSlider, 0x12, 0x123456},  {3034, &ControlPanel::GetBlueSlider, 0x00, 0x003456},
  };
  for (const Case& c : cases) {
    // Each case starts again from the same colours, and the sliders are refreshed from them, since
    // the case before may have changed a channel.
    panel->ApplyColors(0x123456, 2, 3, 4, 5);
    controller.RefreshColorSliders();
    setup.modified = false;
    // Cleared after the colours are set up, so the last invalidation seen below comes from the
    // slider. A repaint of the whole panel with erase is the sign that the scheme was applied.
    host.invalidations.clear();
    ((*panel).*c.slider)().GetBar().SetValue(c.value);
    controller.OnControlChanged(c.id);
    EXPECT_EQ(setup.colors[0], c.result) << c.id << " " << c.value;
    EXPECT_EQ(panel->GetScheme().color0, c.result) << c.id << " " << c.value;
    EXPECT_TRUE(setup.modified) << c.id << " " << c.value;
    const bool applied = !host.invalidations.empty() && host.invalidations.back().erase &&
                         host.invalidations.back().rect == RectFromSize(0, 0, kPanelWidth, kPanelHeight);
    EXPECT_EQ(applied, c.result != 0x123456) << "only a changed channel recolours: " << c.id;
  }
  EXPECT_EQ(window.Count("ToggleColorEditor"), 0);
}

TEST_F(SetupControllerTest, SwatchChoiceFillsTheSliders) {
  panel->ApplyColors(1, 0x00C0FFEE, 3, 4, 5);
  // 3042 is the second swatch, index 1, whose colour 0x00C0FFEE splits into red EE, green FF and
  // blue C0. Picking a swatch just loads the sliders, so the setup is not marked.
  controller.OnControlChanged(3042);
  EXPECT_EQ(panel->GetSwatchGroup().GetSelected(), 1);
  EXPECT_EQ(panel->GetRedSlider().GetValue(), 0xEE);
  EXPECT_EQ(panel->GetGreenSlider().GetValue(), 0xFF);
  EXPECT_EQ(panel->GetBlueSlider().GetValue(), 0xC0);
  EXPECT_FALSE(setup.modified);
  EXPECT_EQ(window.Count("ToggleColorEditor"), 0);
}

TEST_F(SetupControllerTest, SoundListSelectionAssignsTheSampleAndGivesTheFocusBack) {
  EXPECT_EQ(panel->GetSoundList().EntryText(0), "a.wav");
  SoundListBox& list = panel->GetSoundList();
  // The selection is set on the fake control, as a click in the list would leave it, and the
  // controller is then told to read it.
  static_cast<FakeListBoxControl*>(list.GetControl())->selection = 2;
  const int voicesBefore = device.AliveCount(true);
  controller.OnSoundListSelection();
  EXPECT_EQ(Selected().sampleIndex, 2);
  EXPECT_EQ(list.GetCurSel(), 2);
  // The label counts from one, so sample 2 is shown as 3.
  EXPECT_EQ(panel->GetKeyGrid().GetKey(0).GetNumberLabel().GetText(), "3");
  EXPECT_TRUE(engine.HasVoice(0));
  EXPECT_EQ(device.AliveCount(true), voicesBefore) << "the old voice gave way to the new one";
  EXPECT_TRUE(setup.modified);
  ASSERT_FALSE(window.calls.empty());
  // The focus goes back to the window as the last call, after the sample has been assigned.
  EXPECT_EQ(window.calls.back(), "GiveFocusToWindow");

  // No selection: the index is stored and the engine ignores it.
  static_cast<FakeListBoxControl*>(list.GetControl())->selection = -1;
  controller.OnSoundListSelection();
  EXPECT_EQ(Selected().sampleIndex, -1);
  EXPECT_EQ(list.GetCurSel(), -1);
  // The voice made for sample 2 is still there, though the slot now says -1.
  EXPECT_TRUE(engine.HasVoice(0));
}

TEST_F(SetupControllerTest, PitchBendReleaseKeepsTheBentPitchOnlyWithCtrl) {
  for (bool ctrl : {true, false}) {
    // The Ctrl round leaves a held frequency behind, which would otherwise become the starting
    // pitch of the second round.
    setup.keys[0].heldFrequency = 0;
    engine.KeyDown(0);
    const std::uint32_t base = Voice(0).frequency;
    mods.ctrl = false;
    EXPECT_EQ(Down(100, 130), control_id::kPitchBendBar);
    Move(104, 130);
    const std::uint32_t bent = Voice(0).frequency;
    EXPECT_NE(bent, base);
    // Ctrl is off during the press and the drag and is set just before the release, so the state
    // at the release is what decides.
    mods.ctrl = ctrl;
    Up(104, 130);
    if (ctrl) {
      EXPECT_EQ(setup.keys[0].heldFrequency, bent);
      EXPECT_EQ(Voice(0).frequency, bent);
    } else {
      // 0 means that no pitch is held, and the voice returns to the frequency it had before the
      // drag.
      EXPECT_EQ(setup.keys[0].heldFrequency, 0u);
      EXPECT_EQ(Voice(0).frequency, base);
    }
    engine.KillAllSounds();
  }
}

TEST_F(SetupControllerTest, PlayModeButtonsWriteTheirCode) {
  Click(135, 77);  // position 3
  EXPECT_EQ(Selected().playMode, play_mode::kLoopToggle);
  EXPECT_TRUE(setup.modified);

  // The current position turns a latched code idle without counting as an edit.
  Selected().playMode = play_mode::kToggleLatched;
  // Moves the button group to position 1 for the latched code, so the click below lands on a
  // button that is already selected.
  controller.ShowSelectedKey(true);
  setup.modified = false;
  Click(135, 40);  // position 1, already selected
  // Pressing the selected position still writes its idle code over the latched one, but the mode
  // stays the same for the user, so the setup is not marked.
  EXPECT_EQ(Selected().playMode, play_mode::kToggle);
  EXPECT_EQ(panel->GetPlayModeGroup().GetSelected(), 1);
  EXPECT_FALSE(setup.modified);
}

TEST_F(SetupControllerTest, PressesSaveUndoExceptOnTheBackgroundKeysAndMenus) {
  struct Case {
    int id;
    bool saves;
  } cases[] = {{0, false},    {2000, false}, {2046, false}, {2047, false}, {1002, false}, {1004, false},
               {1001, true},  {1005, true},  {1093, true},  {1150, true},  {1131, true},  {3014, true}};
  // The ids sit at the edges of the exempt groups: 2000 and 2046 are the first and last of the 47
  // keys, and 1001 and 1005 lie on either side of the menu ids and do save.
  for (const Case& c : cases) {
    window.calls.clear();
    controller.OnControlPressed(c.id);
    EXPECT_EQ(window.Count("SaveUndo"), c.saves ? 1 : 0) << c.id;
  }
}

TEST_F(SetupControllerTest, ChangesOutsideTheColourEditorCloseIt) {
  struct Case {
    int id;
    const char* call;  // what the window is asked besides
    bool closes;
  } cases[] = {
      {1002, "OpenFileMenu", true},        {1003, "OpenEditMenu", true},
      {1004, "OpenFunctionMenu", true},    {1005, nullptr, true},
      {2003, nullptr, true},               {1094, nullptr, true},
      {3000, nullptr, false},              {3043, nullptr, false},
      {3024, nullptr, false},              {3051, "PickBaseColor", false},
      {3052, "RandomBaseColor", false},    {3053, "RandomizeColorScheme", false},
  };
  // The fake window records the request to toggle the editor without hiding it, so the editor
  // stays visible from case to case and each closing id asks again.
  ASSERT_TRUE(panel->IsColorEditorVisible());
  for (const Case& c : cases) {
    window.calls.clear();
    controller.OnControlChanged(c.id);
    EXPECT_EQ(window.Count("ToggleColorEditor"), c.closes ? 1 : 0) << c.id;
    if (c.call != nullptr) {
      EXPECT_EQ(window.Count(c.call), 1) << c.id;
    }
  }

  // With the editor hidden the same id must ask for nothing, because the request is a toggle and
  // would open it.
  panel->HideColorEditor();
  window.calls.clear();
  controller.OnControlChanged(1005);
  EXPECT_EQ(window.Count("ToggleColorEditor"), 0);
}

TEST_F(SetupControllerTest, KillButtonStopsEverySound) {
  // Key 7 is not the selected key, so the button has to reach beyond the selection.
  engine.KeyDown(0);
  engine.KeyDown(7);
  ASSERT_TRUE(engine.IsSounding(0));
  Click(400, 260);
  EXPECT_FALSE(engine.IsSounding(0));
  EXPECT_FALSE(engine.IsSounding(7));
}

TEST_F(SetupControllerTest, RefreshShowsTheSelectedKeyInEveryControl) {
  // The values go straight into the slots, so the controls know nothing of them until RefreshAll
  // reads the setup.
  KeySlot& slot = setup.keys[0];
  slot.note = 48;
  slot.fineTune = -20;
  slot.volume = 55;
  slot.pan = 150;
  slot.muted = 1;
  slot.bendShift = 4;
  slot.bendRange = 7;
  slot.sampleIndex = 1;
  // Key 46 is the last key and not the selected one; its label shows that the refresh covers the
  // grid beyond the selection.
  setup.keys[46].sampleIndex = 2;
  setup.masterVolume = 66;
  controller.RefreshAll();
  // Note 48 lies twelve below note 60.
  EXPECT_EQ(panel->GetPitchDial().GetValue(), -12);
  EXPECT_EQ(panel->GetFineTuneDial().GetValue(), -20);
  EXPECT_EQ(panel->GetVolumeDial().GetValue(), 55);
  EXPECT_EQ(panel->GetPanBar().GetValue(), 150);
  EXPECT_TRUE(panel->GetMuteButton().IsOn());
  EXPECT_EQ(panel->GetBendShiftSpin().GetValue(), 4);
  EXPECT_EQ(panel->GetBendRangeSpin().GetValue(), 7);
  EXPECT_EQ(panel->GetMasterVolumeDial().GetValue(), 66);
  EXPECT_EQ(panel->GetSoundList().GetCurSel(), 1);
  EXPECT_EQ(panel->GetKeyGrid().GetKey(0).GetNumberLabel().GetText(), "2");
  EXPECT_EQ(panel->GetKeyGrid().GetKey(46).GetNumberLabel().GetText(), "3");

  // A sample beyond the list leaves the list without a selection.
  slot.sampleIndex = 3;
  controller.SyncSoundList();
  EXPECT_EQ(panel->GetSoundList().GetCurSel(), -1);
}

TEST_F(SetupControllerTest, PlayModeCodesPickTheirPosition) {
  struct Case {
    std::int16_t code;
    int position;
  } cases[] = {{992, 0}, {993, 1}, {994, 1}, {991, 2}, {995, 3}, {996, 3}, {990, 2}, {997, 2}};
  // Latched codes share the position of their idle ones: 993 with 994, and 995 with 996. 990 and
  // 997 lie just outside the known codes and leave the group where it was.
  for (const Case& c : cases) {
    // Start from position 2 so that an unknown code visibly leaves it.
    panel->GetPlayModeGroup().Select(2);
    Selected().playMode = c.code;
    controller.ShowSelectedKey(true);
    EXPECT_EQ(panel->GetPlayModeGroup().GetSelected(), c.position) << c.code;
  }
}

TEST_F(SetupControllerTest, EngineUpdatesReachTheKeyGridAndTheMuteButton) {
  Selected().playMode = play_mode::kGate;
  engine.KeyDown(0);
  EXPECT_EQ(panel->GetKeyGrid().GetKey(0).GetIndicator(), key_indicator::kSounding);
  // Key 3 is not selected. The button belongs to the selected key, so the controller must compare
  // the key before it passes a mute on.
  engine.Mute(3);
  EXPECT_FALSE(panel->GetMuteButton().IsOn()) << "another key's mute leaves the button";
  engine.Mute(0);
  EXPECT_TRUE(panel->GetMuteButton().IsOn());
  engine.Unmute(0);
  EXPECT_FALSE(panel->GetMuteButton().IsOn());
}

TEST_F(SetupControllerTest, MuteButtonMutesAndUnmutesTheSelectedKey) {
  Click(305, 78);
  // The click reaches the slot by way of the engine's mute, and the second click at the same place
  // takes it back.
  EXPECT_TRUE(panel->GetMuteButton().IsOn());
  EXPECT_EQ(Selected().muted, 1);
  Click(305, 78);
  EXPECT_EQ(Selected().muted, 0);
}

TEST(SetupControllerWireTest, WiringTakesTheGridSelectionAndBeforeItNothingHappens) {
  SetupController controller;
  // Nothing is wired yet, so these calls must return without reaching for a panel, a setup or an
  // engine.
  controller.OnControlChanged(1093);
  controller.OnControlReset(1050);
  controller.OnSoundListSelection();
  controller.SetKeyIndicator(0, 1);
  EXPECT_FALSE(controller.IsWired());

  FakePanelHost host;
  tessarine::Setup setup;
  ControlPanel panel(&host, {.children = &host, .setup = &setup});
  fakes::FakeModifiers mods;
  FakeControllerHost window(setup, mods);
  SoundEngine engine;
  // The setup says key 9 while the new grid has key 0 selected. Wire takes the grid's choice, so
  // the dial shows the 11 of key 0.
  setup.selectedKey = 9;
  setup.keys[0].volume = 11;
  controller.Wire(panel, setup, window, engine);
  EXPECT_EQ(setup.selectedKey, 0);
  EXPECT_EQ(panel.GetVolumeDial().GetValue(), 11);
}

}  // namespace
}  // namespace tessarine::fakes
