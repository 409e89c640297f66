// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

class Modifiers;

// What the key-editing controller asks of the main window and its command
// bar. GUI thread.
class ControllerHost {
 public:
  virtual ~ControllerHost() = default;
  // Keeps the selected key's settings for one level of undo: its settings
  // group goes to the setup's undoRecord, undoKey becomes selectedKey and
  // the Edit menu offers Undo.
  virtual void SaveUndo() = 0;
  // Drop down the command bar's menus under their buttons, and the colour
  // menu at the pointer.
  virtual void OpenFileMenu() = 0;
  virtual void OpenEditMenu() = 0;
  virtual void OpenFunctionMenu() = 0;
  virtual void OpenColorMenu() = 0;
  // Hides the colour editor when it is open; otherwise fills its sliders
  // (the controller's RefreshColorSliders) and shows it.
  virtual void ToggleColorEditor() = 0;
  // The window's three colour actions.
  virtual void PickBaseColor() = 0;
  virtual void RandomBaseColor() = 0;
  virtual void RandomizeColorScheme() = 0;
  // "MIDI Input...": the dialog of the MIDI settings.
  virtual void EditMidiInput() = 0;
  // "Background Keys...": play from other windows, and OSC.
  virtual void EditBackgroundKeys() {}
  // Keyboard focus back to the window, so the keys play again.
  virtual void GiveFocusToWindow() = 0;
  // Asked at the moment of the call.
  virtual const Modifiers& GetModifiers() const = 0;
};

}  // namespace tessarine
