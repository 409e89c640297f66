// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// What the program asks of its one top-level window beyond hosting widgets.
// GUI thread.
class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  virtual void SetTitle(const std::string& title) = 0;
  // Keyboard focus to the window itself, away from any child field.
  virtual void SetFocusToWindow() = 0;
  virtual bool WindowHasFocus() const = 0;
  // Repaints the whole client area with its background erased.
  virtual void RedrawAll() = 0;
  // Asks the window to close, as the system close command does.
  virtual void RequestClose() = 0;
  // The pointer position in client coordinates at the time of the current event.
  virtual void CursorClientPosition(int& x, int& y) const = 0;
  // A busy cursor while a long operation (loading a sound folder) runs.
  virtual void SetBusy(bool busy) = 0;
  // The child field with the keyboard focus: whether it has selected text,
  // and the text clipboard operations on it. False when no field has focus.
  virtual bool FocusedFieldHasSelection() const = 0;
  virtual bool CopyFromFocusedField() = 0;
  virtual bool PasteIntoFocusedField() = 0;
};

}  // namespace tessarine
