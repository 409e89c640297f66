// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SetupController.h"

#include "engine/SoundEngine.h"
#include "panel/ControlIds.h"
#include "panel/ControlPanel.h"
#include "panel/ControllerHost.h"
#include "platform/Modifiers.h"
#include "setup/Setup.h"

namespace tessarine {

namespace {

// A composite answers for its own id and the ids of its parts.
bool InControl(int id, int base) { return id >= base && id <= base + control_id::kDialSpan; }

// Both ends count, so the range spans kKeyCount + 1 ids.
bool InKeyGrid(int id) { return id >= control_id::kFirstKey && id <= control_id::kFirstKey + kKeyCount; }

bool InPlayModeGroup(int id) { return id >= control_id::kPlayModeGroup && id <= control_id::kPlayModeGroup + 4; }

bool IsMenuButton(int id) { return id >= control_id::kFileMenuButton && id <= control_id::kFunctionMenuButton; }

// Bounds each index into the setup's colours; a swatch selection outside 0 to 4 reads and writes
// no colour.
constexpr int kSwatchCount = 5;

// Narrows without a range check, so callers must pass values that fit 16 bits.
std::int16_t ToField(int v) { return static_cast<std::int16_t>(v); }

// The key's dials, spin boxes and pan bar: each edits one field of the
// selected key's slot; some pass a change on to the sounding voice.
struct KeyDial {
  int base;
  MDial& (ControlPanel::*dial)();
  std::int16_t KeySlot::*field;
  // With the pitch dial at -3 the note field becomes kCentreNote - 3; ShowSelectedKey takes the
  // same kCentreNote off again.
  int offset;                           // field = value + offset
  void (SoundEngine::*apply)(int key);  // on a change of the field; null for none
  // The field is still written while the key is muted; only the call to the engine is held back.
  bool silentWhileMuted;                // not applied while the key is muted
};
// OnControlChanged tries every row without stopping at a match, so the id ranges of the rows must
// not overlap. A new row also needs its line in ShowSelectedKey, or its control keeps the previous
// key's value.
constexpr KeyDial kKeyDials[] = {
    {control_id::kPitchDial, &ControlPanel::GetPitchDial, &KeySlot::note, kCentreNote, nullptr, false},
    {control_id::kFineTuneDial, &ControlPanel::GetFineTuneDial, &KeySlot::fineTune, 0, nullptr, false},
    {control_id::kVolumeDial, &ControlPanel::GetVolumeDial, &KeySlot::volume, 0, &SoundEngine::ApplyKeyVolume, true},
    {control_id::kPanBar, &ControlPanel::GetPanBar, &KeySlot::pan, 0, &SoundEngine::ApplyKeyPan, false},
    {control_id::kBendRangeSpin, &ControlPanel::GetBendRangeSpin, &KeySlot::bendRange, 0, nullptr, false},
    {control_id::kBendShiftSpin, &ControlPanel::GetBendShiftSpin, &KeySlot::bendShift, 0, nullptr, false},
};

}  // namespace

// A latched code and its idle one share a position, so the group cannot show which of the two the
// slot holds.
int SetupController::PlayModePosition(int playMode) {
  switch (playMode) {
    case play_mode::kGate:
      return 0;
    case play_mode::kToggleLatched:
    case play_mode::kToggle:
      return 1;
    case play_mode::kRepeatWhileHeld:
      return 2;
    case play_mode::kLoopToggleLatched:
    case play_mode::kLoopToggle:
      return 3;
    default:
      // ShowSelectedKey leaves the group as it stands on -1.
      return -1;
  }
}

// Gives only idle codes: kToggleLatched shows at position 1, and position 1 writes kToggle. The
// way there and back is therefore not an identity for latched codes.
std::int16_t SetupController::PlayModeOfPosition(int position) {
  static constexpr std::int16_t kCodes[] = {play_mode::kGate, play_mode::kToggle, play_mode::kRepeatWhileHeld,
                                            play_mode::kLoopToggle};
  return position >= 0 && position < 4 ? kCodes[position] : 0;
}

void SetupController::Wire(ControlPanel& newPanel, Setup& newSetup, ControllerHost& newWindow,
                           SoundEngine& newEngine, MainWindowHost* setupWindow) {
  // IsWired looks at this pointer alone, so all four must be set before RefreshAll runs. The
  // objects are kept by address and must outlive the controller or its last use.
  panel = &newPanel;
  setup = &newSetup;
  window = &newWindow;
  engine = &newEngine;
  setup->window = setupWindow;
  // The grid's selection is the starting point; RefreshAll then fills the other controls from that
  // key.
  setup->selectedKey = panel->GetKeyGrid().GetSelected();
  RefreshAll();
}

// Guards every use of SelectedSlot here. The null test lets it be asked before Wire.
bool SetupController::HasSelectedKey() const {
  return setup != nullptr && setup->selectedKey >= 0 && setup->selectedKey < kKeyCount;
}

void SetupController::MarkModified() { setup->modified = true; }

void SetupController::RefreshAll() {
  if (!IsWired()) return;
  // Sounds are numbered from 1 on the keys: sampleIndex 4 shows as 5, and -1 as 0.
  for (int k = kKeyCount - 1; k >= 0; --k) panel->GetKeyGrid().GetKey(k).SetNumber(setup->keys[k].sampleIndex + 1);
  ShowSelectedKey(false);
}

// The master dials are filled even without a selected key; the key's own controls then keep what
// they showed.
void SetupController::ShowSelectedKey(bool keepGrid) {
  if (!IsWired()) return;
  panel->GetMasterVolumeDial().SetValue(setup->masterVolume);
  panel->GetMasterPitchDial().SetValue(setup->masterPitch);
  if (HasSelectedKey()) {
    const KeySlot& slot = setup->SelectedSlot();
    panel->GetPitchDial().SetValue(slot.note - kCentreNote);
    panel->GetFineTuneDial().SetValue(slot.fineTune);
    panel->GetVolumeDial().SetValue(slot.volume);
    panel->GetPanBar().SetValue(slot.pan);
    const int position = PlayModePosition(slot.playMode);
    if (position >= 0) panel->GetPlayModeGroup().Select(position);
    panel->GetMuteButton().SetOn(slot.muted != 0);
    panel->GetBendShiftSpin().SetValue(slot.bendShift);
    panel->GetBendRangeSpin().SetValue(slot.bendRange);
    SyncSoundList();
  }
  // RefreshAll needs this to bring the grid in line with the setup; SelectKey skips it because its
  // key comes from the grid.
  if (!keepGrid) panel->GetKeyGrid().Select(setup->selectedKey);
}

// The key is stored unchecked. One outside the grid simply counts as no selection, since
// HasSelectedKey tests the range afterwards.
void SetupController::SelectKey(int key) {
  if (!IsWired()) return;
  setup->selectedKey = key;
  ShowSelectedKey(true);
}

void SetupController::SyncSoundList() {
  if (!IsWired() || !HasSelectedKey()) return;
  SoundListBox& list = panel->GetSoundList();
  const int index = setup->SelectedSlot().sampleIndex;
  // With three entries, index 2 is selected and index 3 clears the selection. The slot keeps its
  // sampleIndex either way.
  list.SetCurSel(index <= list.GetCount() - 1 ? index : -1);
}

void SetupController::RefreshMuteButton(int key) {
  // The one button shows the selected key only, so news of another key is ignored.
  if (!IsWired() || key != setup->selectedKey || !HasSelectedKey()) return;
  panel->GetMuteButton().SetOn(setup->SelectedSlot().muted != 0);
}

void SetupController::RefreshColorSliders() {
  if (!IsWired()) return;
  const int s = panel->GetSwatchGroup().GetSelected();
  if (s < 0 || s >= kSwatchCount) return;
  const std::uint32_t color = setup->colors[s];
  panel->GetRedSlider().SetValue(RedOf(color));
  panel->GetGreenSlider().SetValue(GreenOf(color));
  panel->GetBlueSlider().SetValue(BlueOf(color));
}

// Does not mark the setup modified; callers for which the change counts as an edit do that
// themselves.
void SetupController::ApplyMasterVolume(int value) {
  if (!IsWired()) return;
  setup->masterVolume = ToField(value);
  panel->GetMasterVolumeDial().SetValue(value);
  engine->SetMasterVolume(value);
}

// Unlike the volume, this only updates the setup and the dial and makes no engine call.
void SetupController::ApplyMasterPitch(int value) {
  if (!IsWired()) return;
  setup->masterPitch = ToField(value);
  panel->GetMasterPitchDial().SetValue(value);
}

void SetupController::KillAll() {
  if (engine != nullptr) engine->KillAllSounds();
}

void SetupController::OnControlReset(int id) {
  if (!IsWired()) return;
  using namespace control_id;
  // May lie outside the keys here; it is used only in the branches below the HasSelectedKey test.
  const int k = setup->selectedKey;
  if (InControl(id, kMasterVolumeDial)) {
    ApplyMasterVolume(80);
    MarkModified();
  } else if (InControl(id, kMasterPitchDial)) {
    ApplyMasterPitch(0);
    MarkModified();
  } else if (!HasSelectedKey()) {
    // The key settings below need a selected key.
  } else if (InControl(id, kPitchDial)) {
    // Comes before the slot is written, so that the settings before the reset are the ones saved.
    // The master resets above save no undo.
    window->SaveUndo();
    panel->GetPitchDial().SetValue(0);
    // Read back from the dial instead of reusing the constant, so slot and dial agree on the
    // value.
    setup->SelectedSlot().note = ToField(panel->GetPitchDial().GetValue() + kCentreNote);
    MarkModified();
  } else if (InControl(id, kFineTuneDial)) {
    window->SaveUndo();
    panel->GetFineTuneDial().SetValue(0);
    setup->SelectedSlot().fineTune = ToField(panel->GetFineTuneDial().GetValue());
    MarkModified();
  } else if (InControl(id, kVolumeDial)) {
    window->SaveUndo();
    panel->GetVolumeDial().SetValue(70);
    setup->SelectedSlot().volume = ToField(panel->GetVolumeDial().GetValue());
    if (setup->SelectedSlot().muted == 0) engine->ApplyKeyVolume(k);
    MarkModified();
  } else if (InControl(id, kPanBar)) {
    window->SaveUndo();
    panel->GetPanBar().SetValue(100);
    setup->SelectedSlot().pan = ToField(panel->GetPanBar().GetValue());
    engine->ApplyKeyPan(k);
    MarkModified();
  }
  // Stands outside the chain, so it needs no selected key. The test relies on the colour editor's
  // ids lying between these two.
  if (id >= kColorEditorBackground && id <= kRandomSchemeButton) window->OpenColorMenu();
}

void SetupController::OnControlPressed(int id) {
  if (!IsWired()) return;
  // These controls select or open something and edit no key setting, so a press on them leaves the
  // undo record alone.
  if (id == control_id::kBackgroundPicture || InKeyGrid(id) || IsMenuButton(id)) return;
  window->SaveUndo();
}

void SetupController::OnControlReleased(int id) {
  if (!IsWired()) return;
  if (id == control_id::kPitchBendBar) ReleaseBend();
}

void SetupController::BendSelectedKey(int value) {
  if (!IsWired()) return;
  engine->PitchBend(setup->selectedKey, value);
}

void SetupController::ReleaseBend() {
  if (!IsWired()) return;
  // Ctrl is read at the moment of release; whether it was down during the bend does not matter.
  engine->HoldPitch(setup->selectedKey, window->GetModifiers().IsCtrlDown());
}

void SetupController::ChangeMasterVolume(int value) {
  // A controller repeating the same value must not mark the setup modified.
  if (!IsWired() || value == setup->masterVolume) return;
  ApplyMasterVolume(value);
  MarkModified();
}

void SetupController::OnControlChanged(int id) {
  if (!IsWired()) return;
  using namespace control_id;
  // Key and validity are taken before a grid click below can change the selection.
  const int k = setup->selectedKey;
  const bool keyOk = HasSelectedKey();

  if (id == kPitchBendBar) BendSelectedKey(panel->GetPitchBendBar().GetValue());

  if (InControl(id, kMasterVolumeDial)) {
    MDial& dial = panel->GetMasterVolumeDial();
    dial.OnPartClicked(id);
    if (dial.GetValue() != setup->masterVolume) engine->SetMasterVolume(dial.GetValue());
    MarkModified();
  }
  // The master pitch dial is hidden: only a reset and start-up set it.

  if (keyOk) {
    KeySlot& slot = setup->SelectedSlot();
    for (const KeyDial& d : kKeyDials) {
      if (!InControl(id, d.base)) continue;
      MDial& dial = (panel->*d.dial)();
      dial.OnPartClicked(id);
      // Kept from before the write, because the engine is told only when the stored field really
      // changes.
      const int old = slot.*d.field;
      slot.*d.field = ToField(dial.GetValue() + d.offset);
      if (d.apply != nullptr && slot.*d.field != old && !(d.silentWhileMuted && slot.muted != 0)) (engine->*d.apply)(k);
      MarkModified();
    }
    if (InPlayModeGroup(id)) {
      MButtonGroup& group = panel->GetPlayModeGroup();
      const int old = group.GetSelected();
      group.SelectById(id);
      const int position = group.GetSelected();
      // Written even for the current position: that turns a latched code
      // into its idle one without stopping the sound.
      if (position >= 0 && position < 4) slot.playMode = PlayModeOfPosition(position);
      // Only a new position counts: going from kToggleLatched to kToggle stays at position 1 and
      // marks nothing.
      if (position != old) MarkModified();
    }
  }

  if (InKeyGrid(id)) {
    MKeyGrid& grid = panel->GetKeyGrid();
    const int old = grid.GetSelected();
    grid.SelectById(id);
    if (grid.GetSelected() != old) MarkModified();
    // Called even when the same key is clicked again, which refills the controls from its slot.
    SelectKey(grid.GetSelected());
  }

  if (id == kMuteButton && keyOk) {
    // The button already shows its new state here, so on means the key is to be muted.
    if (panel->GetMuteButton().IsOn())
      engine->Mute(k);
    else
      engine->Unmute(k);
  } else if (id == kFileMenuButton) {
    window->OpenFileMenu();
  } else if (id == kEditMenuButton) {
    window->OpenEditMenu();
  } else if (id == kFunctionMenuButton) {
    window->OpenFunctionMenu();
  } else if (id == kKillButton) {
    KillAll();
  }

  // Must be asked before closing, or a touch inside the colour editor would shut it.
  if (ChangeColorEditor(id)) return;
  CloseColorEditor();
}

bool SetupController::ChangeColorEditor(int id) {
  using namespace control_id;
  if (InControl(id, kSwatchGroup)) {
    panel->GetSwatchGroup().SelectById(id);
    RefreshColorSliders();
    return true;
  }
  struct Channel {
    int base;
    // Position of the channel's byte in the colour: red lowest, then green, then blue.
    int shift;
    MDial& (ControlPanel::*slider)();
  };
  static constexpr Channel kChannels[] = {{kRedSlider, 0, &ControlPanel::GetRedSlider},
                                          {kGreenSlider, 8, &ControlPanel::GetGreenSlider},
                                          {kBlueSlider, 16, &ControlPanel::GetBlueSlider}};
  for (const Channel& channel : kChannels) {
    if (!InControl(id, channel.base)) continue;
    MDial& slider = (panel->*channel.slider)();
    slider.OnPartClicked(id);
    const int s = panel->GetSwatchGroup().GetSelected();
    // Without a selected swatch the slider still moves, but no colour is written.
    if (s >= 0 && s < kSwatchCount) {
      const std::uint32_t old = setup->colors[s];
      const std::uint32_t value = static_cast<std::uint32_t>(slider.GetValue()) & 0xFF;
      // An unchanged channel skips recolouring the panel.
      if (((old >> channel.shift) & 0xFF) != value) {
        const std::uint32_t mask = 0xFFu << channel.shift;
        // With old 0x00302010 and green set to 0x80, the mask 0xFF00 clears the 0x20 and the
        // result is 0x00308010. The last mask keeps the top byte zero.
        setup->colors[s] = ((old & ~mask) | (value << channel.shift)) & 0x00FFFFFF;
        panel->ApplyColors(setup->colors);
      }
    }
    MarkModified();
    return true;
  }
  switch (id) {
    case kColorEditorBackground:
      // A click on the editor's own background counts as inside, so the editor stays open.
      return true;
    case kPickColorButton:
      window->PickBaseColor();
      break;
    case kAutoColorButton:
      window->RandomBaseColor();
      break;
    case kRandomSchemeButton:
      window->RandomizeColorScheme();
      break;
    default:
      return false;
  }
  // The three buttons can change the selected swatch's colour, so the sliders are filled again.
  RefreshColorSliders();
  return true;
}

// Touching any control outside the colour editor closes it.
void SetupController::CloseColorEditor() {
  // The window offers only a toggle, which would open a closed editor without this test.
  if (panel->IsColorEditorVisible()) window->ToggleColorEditor();
}

void SetupController::OnSoundListSelection() {
  if (!IsWired() || !HasSelectedKey()) return;
  SoundListBox& list = panel->GetSoundList();
  const int selection = list.GetCurSel();
  // Stores -1 when the list has no selection; SetKeyNumber's numbering elsewhere starts at index +
  // 1.
  setup->SelectedSlot().sampleIndex = ToField(selection);
  list.SetCurSel(selection);
  engine->AssignSample(selection);
  MarkModified();
  // Otherwise the list would keep the keyboard focus after a choice.
  window->GiveFocusToWindow();
}

void SetupController::SetKeyIndicator(int key, int state) {
  // Bounded by kGridKeyCount, not the kKeyCount of the selection test, and a key outside it is
  // ignored.
  if (IsWired() && key >= 0 && key < kGridKeyCount) panel->GetKeyGrid().GetKey(key).SetIndicator(state);
}

void SetupController::SetKeyNumber(int key, int number) {
  if (IsWired() && key >= 0 && key < kGridKeyCount) panel->GetKeyGrid().GetKey(key).SetNumber(number);
}

// Gives 0 before wiring, so a caller needs no check of its own.
int SetupController::MasterVolume() const { return setup != nullptr ? setup->masterVolume : 0; }

}  // namespace tessarine
