// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "engine/EnginePanel.h"
#include "recorder/MasterVolumeSource.h"

namespace tessarine {

class ControlPanel;
class ControllerHost;
class Setup;
class MainWindowHost;
class SoundEngine;

// Between the panel's controls and the setup: a touched control's value goes
// into the selected key or the setup and is made audible at once; the other
// way, the controls are filled from the selected key. It is also the key
// grid and mute button the sound engine updates, and the master-volume
// source of a recording. Until wired every operation does nothing.
// GUI thread.
class SetupController : public EnginePanel, public MasterVolumeSource {
 public:
  // setupWindow becomes the setup's window (owner of its dialogs); may be null.
  void Wire(ControlPanel& panel, Setup& setup, ControllerHost& window, SoundEngine& engine,
            MainWindowHost* setupWindow = nullptr);
  bool IsWired() const { return panel != nullptr; }

  void RefreshAll();
  // keepGrid: the key grid already shows the selection.
  void ShowSelectedKey(bool keepGrid);
  void SelectKey(int key);
  void SyncSoundList();
  void RefreshMuteButton(int key) override;
  void RefreshColorSliders();
  void ApplyMasterVolume(int value);
  void ApplyMasterPitch(int value);
  void KillAll();
  // The pitch-bend strip's paths, also taken by a MIDI controller's wheel:
  // bend the selected key by the strip's value, and let go of the strip
  // (with Ctrl held the bent pitch stays).
  void BendSelectedKey(int value);
  void ReleaseBend();
  // The master volume from outside the dial (a MIDI controller): applied and
  // marked modified when it differs from the setup's.
  void ChangeMasterVolume(int value);

  // The mouse routing's handlers, with the id of the control concerned.
  void OnControlReset(int id);
  void OnControlPressed(int id);
  void OnControlChanged(int id);
  void OnControlReleased(int id);
  void OnSoundListSelection();

  void SetKeyIndicator(int key, int state) override;
  void SetKeyNumber(int key, int number) override;
  int MasterVolume() const override;

  // The PlayModeGroup position that shows a play-mode code, -1 for a code
  // outside the known ones; and the code a position writes.
  static int PlayModePosition(int playMode);
  static std::int16_t PlayModeOfPosition(int position);

 private:
  bool HasSelectedKey() const;
  void MarkModified();
  // True when id was a colour-editor control, which ends the handling.
  bool ChangeColorEditor(int id);
  void CloseColorEditor();

  Setup* setup = nullptr;
  ControlPanel* panel = nullptr;
  ControllerHost* window = nullptr;
  SoundEngine* engine = nullptr;
};

}  // namespace tessarine
