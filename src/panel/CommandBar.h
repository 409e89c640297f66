// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "panel/KeySetupClipboard.h"
#include "platform/PopupMenu.h"
#include "platform/Rect.h"
#include "widgets/MToggleButton.h"

namespace tessarine {

class AboutDialog;
class Clipboard;
class ControllerHost;
class ControlPanel;
class HighResTimer;
class MainWindowHost;
class MicrophoneControl;
class MicrophoneDialog;
class Notes;
class Performance;
class Preferences;
class Setup;
class SetupCommands;
class SetupController;
class SoundEngine;
class SoundOutputDialog;
class SoundOutputInfo;
class WidgetHost;

// Control ids of the three menu buttons.
namespace command_bar_id {
inline constexpr int kFileMenuButton = 1002;
inline constexpr int kEditMenuButton = 1003;
inline constexpr int kFunctionMenuButton = 1004;
}  // namespace command_bar_id

// The program's commands, from the menus and the shortcut keys.
namespace command_id {
inline constexpr int kOpenSetup = 21001;
inline constexpr int kSaveSetup = 21002;
inline constexpr int kSaveSetupAs = 21003;
inline constexpr int kExit = 21004;
inline constexpr int kUndo = 22001;
inline constexpr int kCopy = 22002;
inline constexpr int kPaste = 22003;
inline constexpr int kKillAllSounds = 23006;
inline constexpr int kImportSounds = 23009;
inline constexpr int kAbout = 23013;
inline constexpr int kChangeColor = 23014;
inline constexpr int kRecord = 32774;
inline constexpr int kPlayRecording = 32775;
inline constexpr int kQuickFade = 32776;
inline constexpr int kCopyColors = 32777;
inline constexpr int kPasteColors = 32778;
inline constexpr int kSetAsDefault = 32779;
inline constexpr int kUseHighResTimer = 32780;
inline constexpr int kSoundOutput = 32781;
inline constexpr int kMidiInput = 32782;
inline constexpr int kStartAtOnce = 32783;
inline constexpr int kMicrophone = 32784;
inline constexpr int kBackgroundKeys = 32785;
}  // namespace command_id

// The four popup menus.
namespace menu_id {
inline constexpr int kColorMenu = 154;
inline constexpr int kFileMenu = 161;
inline constexpr int kEditMenu = 162;
inline constexpr int kFunctionMenu = 163;
}  // namespace menu_id

// The items of a menu as they stand before ShowMenu adapts them to the
// moment; empty for an unknown menu.
std::vector<MenuItem> MenuResource(int menu);

// What the commands reach. Set once by the window before AttachSetup; every
// pointer must be set (about and menus may be null: no About box, no menus).
struct CommandBarWiring {
  ControlPanel* panel = nullptr;
  SetupController* controller = nullptr;
  SetupCommands* commands = nullptr;
  SoundEngine* engine = nullptr;
  Performance* performance = nullptr;
  HighResTimer* timer = nullptr;
  Preferences* preferences = nullptr;
  ControllerHost* window = nullptr;     // the colour editor
  MainWindowHost* windowHost = nullptr;  // closing, focused fields, pointer
  PopupMenus* menus = nullptr;
  AboutDialog* about = nullptr;
  Clipboard* clipboard = nullptr;
  Notes* notes = nullptr;
  SoundOutputInfo* soundInfo = nullptr;      // may be null with soundDialog: no choice of output
  SoundOutputDialog* soundDialog = nullptr;
  MicrophoneControl* microphone = nullptr;  // may be null with microphoneDialog: no virtual microphone
  MicrophoneDialog* microphoneDialog = nullptr;
};

// The three menu buttons in the window's top-left corner and the object that
// receives every menu and shortcut command. Until AttachSetup has run no
// menu is shown and no command runs. GUI thread.
class CommandBar {
 public:
  CommandBar(const std::string& name, int x, int y, WidgetHost* host);
  virtual ~CommandBar();
  CommandBar(const CommandBar&) = delete;
  CommandBar& operator=(const CommandBar&) = delete;

  void Wire(const CommandBarWiring& wiring);
  // Remembers the setup and primes the clip and undo records.
  void AttachSetup(Setup& setup);

  void SetMenuButtonColors(ColorRef text, ColorRef back);

  // Menus under their buttons; the colour menu at the pointer.
  void OpenFileMenu();
  void OpenEditMenu();
  void OpenFunctionMenu();
  void OpenColorMenu();
  // Shows a menu with its top-left corner at (x, y), client coordinates;
  // the chosen command runs after the menu has closed. True when shown.
  bool ShowMenu(int menu, int x, int y);
  // Every command id, and the menu buttons' ids (which open their menus).
  void OnCommand(int id);
  // From DeferMenuCommands to RunDeferredCommand a command chosen from a menu
  // waits: a menu opened while a control's click is handled acts only once
  // that handling has finished (which may, say, close the colour editor).
  void DeferMenuCommands() { deferMenuCommands = true; }
  void RunDeferredCommand();

  void SaveUndo() { keyClipboard.SaveUndo(); }
  bool CanPasteKeySetup() const { return keyClipboard.CanPasteKeySetup(); }
  void CopyCommand();
  void PasteCommand();
  void UndoCommand() { keyClipboard.UndoCommand(); }

  MToggleButton& FileMenuButton() { return fileMenuButton; }
  MToggleButton& EditMenuButton() { return editMenuButton; }
  MToggleButton& FunctionMenuButton() { return functionMenuButton; }
  const Rect& GetRect() const { return rect; }
  std::int16_t UndoState() const { return keyClipboard.UndoState(); }

 protected:
  void DropMenuUnder(const MToggleButton& button, int menu);
  void AdaptMenu(std::vector<MenuItem>& items);
  void Save();
  void ToggleRecording();
  void TogglePlaying();
  void ToggleHighResTimer();
  void ToggleStartAtOnce();
  void PasteColors();

  std::string name;
  Rect rect;
  int x = 0;
  int y = 0;
  Setup* setup = nullptr;
  MToggleButton fileMenuButton;
  MToggleButton editMenuButton;
  MToggleButton functionMenuButton;
  bool deferMenuCommands = false;
  int deferredCommand = 0;
  WidgetHost* host = nullptr;
  CommandBarWiring w;
  KeySetupClipboard keyClipboard;
};

}  // namespace tessarine
