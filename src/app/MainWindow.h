// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's core: composition root and input routing. The Qt window
// forwards its events here and implements the hosts it is given.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AcceleratorTable.h"
#include "app/WindowMessages.h"
#include "document/Heartbeat.h"
#include "document/SetupCommands.h"
#include "engine/SoundEngine.h"
#include "input/ExternalInput.h"
#include "input/InputRouter.h"
#include "input/InputSettings.h"
#include "keyboard/KeyLayout.h"
#include "midi/MidiRouter.h"
#include "panel/ControlPanel.h"
#include "panel/ControllerHost.h"
#include "panel/SetupController.h"
#include "platform/BackgroundKeysDialog.h"
#include "platform/MicrophoneDialog.h"
#include "platform/MidiInputDialog.h"
#include "platform/Modifiers.h"
#include "platform/TickSource.h"
#include "recorder/Performance.h"
#include "recorder/ReplayTarget.h"
#include "setup/Preferences.h"
#include "setup/Setup.h"
#include "timer/HighResTimer.h"

namespace tessarine {

class AboutDialog;
class Canvas;
class CommandBar;
struct CursorImage;
class Modifiers;
class Clipboard;
class ColorDialog;
class FileDialog;
class MainWindowHost;
class Notes;
class PopupMenus;
class QuestionDialog;
class SettingsStore;
class Shell;
class SoundDevice;
class SoundOutputDialog;
class SoundOutputInfo;
class TickSource;
class TimeSource;
class WidgetHost;

// Everything the window core reaches the outside through. The real window
// object implements the hosts; tests pass fakes. The references are what the
// window cannot be without; each pointer says what its null means.
struct MainWindowServices {
  WidgetHost& widgetHost;  // the real window; as a PanelHost too, it makes the sound list child
  MainWindowHost& windowHost;
  Notes& notes;
  QuestionDialog& questions;
  FileDialog& fileDialogs;
  Shell& shell;
  ColorDialog* colorDialog = nullptr;    // null: no colour picker
  Clipboard* clipboard = nullptr;        // null: no clipboard
  SettingsStore* settings = nullptr;     // null: nothing stored, every preference its default
  PopupMenus* menus = nullptr;           // null: no menus
  AboutDialog* about = nullptr;          // null: no About box
  SoundOutputInfo* soundInfo = nullptr;  // null (or no soundDialog): "Sound Output..." does nothing
  SoundOutputDialog* soundDialog = nullptr;
  MicrophoneControl* microphone = nullptr;  // null (or no microphoneDialog): "Microphone..." does nothing
  MicrophoneDialog* microphoneDialog = nullptr;
  TickSource* ticks = nullptr;                           // null: no heartbeat
  TimeSource* timeSource = nullptr;                      // null: the system's counters
  SoundDevice* device = nullptr;                         // null: no audio device could be opened
  MidiInput* midi = nullptr;                             // null: no MIDI input
  MidiInputDialog* midiDialog = nullptr;                 // null: "MIDI Input..." does nothing
  bool startAtOnce = false;                              // --start-at-once: on for this run, whatever is stored
  ExternalInput* externalInput = nullptr;                // null: no keys from beside the window
  BackgroundKeysDialog* backgroundKeysDialog = nullptr;  // null: "Background Keys..." does nothing
  InputOptions inputOptions{};                           // the command line's, over the stored settings
  std::string programPath{};                             // for the desktop file association
  std::string dataHome{};                                // XDG data folder for the association files
  std::vector<std::string> systemDataDirs{};             // the system's data folders ($XDG_DATA_DIRS when empty)
};

// Mouse message kinds the window forwards.
enum class MouseMessage { LeftDown, LeftDoubleClick, LeftUp, Move, RightDown };

// The window core: the composition root of the program and the routing of
// the window's input. The Qt window forwards its events here; everything
// runs on the GUI thread.
class MainWindow : public TickSink,
                   public ControllerHost,
                   public InputSink,
                   private PassEndListener,
                   private MidiTarget,
                   private MidiLearn,
                   private InputTarget {
 public:
  explicit MainWindow(const MainWindowServices& services);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The creation sequence; args are the command-line arguments after the
  // program name (an optional setup file).
  void Create(const std::vector<std::string>& args);
  void Paint(Canvas& canvas);
  void OnMouse(MouseMessage message, int x, int y);  // client coordinates
  bool PreTranslateKey(const KeyMessage& key);       // true = consumed
  void OnTick() override;
  void OnTicksHeld() override;
  void OnNudge() override;
  bool OnClose();    // true: the window may be destroyed now
  void OnDestroy();  // stops the ticks
  void OnDropFiles(const std::vector<std::string>& paths);
  void OnSoundListSelectionChanged();
  // Child fields report here: EventChildClick, EventEditChange, EventEditDone.
  void RouteMouse(int code, int x, int y, int id);
  void RouteKeyDown(int virtualKey);
  void RouteKeyUp(int virtualKey);
  // The window lost the keyboard (deactivated, or a dialog, a menu or a
  // child field took it): the releases of the keys it holds down will go
  // elsewhere, so each is let go now, as a plain release. Its own release,
  // if it comes back here later, changes nothing more.
  void OnKeyboardLost();
  // The MIDI input woke the GUI thread: what has arrived is played now.
  void OnMidiArrived();
  // "MIDI Input...": the dialog, then the choice kept and stored.
  void EditMidiInput() override;
  // Keys from beside the window (the chord over other windows, the remote
  // control, OSC): played as keys are, but without Alt's mute or Ctrl's
  // unrecorded release, since the chord's modifiers are no player's choice.
  void OnInput(InputSource source, const InputCommand& command) override;
  void OnInputReleaseAll(InputSource source) override;
  void OnOpenRequest(const std::string& path) override;
  // "Background Keys...": the dialog, then the choice applied and stored.
  void EditBackgroundKeys() override;
  const InputSettings& GetInputSettings() const { return inputSettings; }
  // The keys sounding now, by index.
  std::vector<int> SoundingKeys();

  void ToggleColorEditor() override;
  void RandomizeColorScheme() override;
  void RandomBaseColor() override;
  void PickBaseColor() override;

  // ControllerHost
  void SaveUndo() override;
  void OpenFileMenu() override;
  void OpenEditMenu() override;
  void OpenFunctionMenu() override;
  void OpenColorMenu() override;
  void GiveFocusToWindow() override;
  const Modifiers& GetModifiers() const override;

  // Read access for tests and the window.
  Setup& GetSetup() { return setup; }
  SetupController& GetController() { return controller; }
  SoundEngine& GetEngine() { return soundEngine; }
  Performance& GetPerformance() { return performance; }
  HighResTimer& GetTimer() { return timer; }
  MidiRouter& GetMidiRouter() { return midiRouter; }
  ControlPanel* GetPanel() { return panel.get(); }
  SetupCommands& GetCommands() { return commands; }
  CommandBar* GetCommandBar();
  std::uint32_t GetBaseColor() const { return baseColor; }
  // Whether the tick source was last told that ticks are needed.
  bool TicksNeeded() const { return ticksNeeded; }

 private:
  // The steps of Create, in its order.
  void CreatePanel();
  void ApplyStartColors();  // and the base colour from them
  void WireCommands();      // the controller, the document commands, the command bar
  void RegisterFileType();
  void WireSound();  // the performance and the engine
  void OpenFromCommandLine(const std::vector<std::string>& args);
  void ApplyStoredChoices();  // timer, start at once, MIDI, keys from beside the window
  void StartTicks();
  // Tells the tick source whether anything needs ticks now, and which one.
  void UpdateTicksNeeded();
  // Around the handling of input (or anything else that changes the engine
  // outside a tick): the ticks that passed are counted first, so the fade
  // clock keeps its phase with wall time, and the next tick runs afterwards.
  void BeginInput();
  void EndInput();
  void OnPassEnded() noexcept override;  // audio thread
  // A release the window itself makes (the keyboard lost, a MIDI source
  // gone): Alt and Ctrl count as up, so it is a plain release, recorded.
  void LetGo(int key);

  // MidiTarget: the keyboard's, the strip's, the master dial's and the kill
  // button's paths.
  void MidiKeyDown(int key) override;
  void MidiKeyUp(int key) override;
  void MidiKeyLetGo(int key) override;
  void MidiBend(int value) override;
  void MidiBendEnd() override;
  void MidiMasterVolume(int value) override;
  void MidiKillAll() override;
  // MidiLearn
  void StartLearn(std::function<void(int)> learned) override;
  void CancelLearn() override;
  // InputTarget
  void InputKeyDown(int key) override;
  void InputKeyUp(int key) override;
  void InputKillAll() override;
  void InputMasterVolume(int value) override;
  BackgroundKeysReport InputReport() const;

  // Alt and Ctrl as the window's keyboard holds them now: what a key the
  // player presses (on the keyboard, on a MIDI keyboard) or a replayed one
  // goes with.
  HeldModifiers HeldNow() const;

  // The performance replays through the engine as the player plays: with
  // the modifiers held at the moment.
  class LiveReplay final : public ReplayTarget {
   public:
    explicit LiveReplay(MainWindow& w) : window(w) {}
    void KeyUp(int key) override { window.soundEngine.KeyUp(key, window.HeldNow()); }
    void KeyDown(int key) override { window.soundEngine.KeyDown(key, window.HeldNow()); }
    void Mute(int key) override { window.soundEngine.Mute(key); }
    void Unmute(int key) override { window.soundEngine.Unmute(key); }
    void PitchBend(int key, std::int32_t value) override { window.soundEngine.PitchBend(key, value); }
    void HoldPitch(int key, bool hold) override { window.soundEngine.HoldPitch(key, hold); }
    void SetKeyPan(int key, int pan) override { window.soundEngine.SetKeyPan(key, pan); }
    void ReplayKeyLevel(int key, int level) override { window.soundEngine.ReplayKeyLevel(key, level); }
    void SetMasterVolume(int value) override { window.soundEngine.SetMasterVolume(value); }
    void KillAllSounds() override { window.soundEngine.KillAllSounds(); }
    void StopKey(int key) override { window.soundEngine.StopKey(key); }

   private:
    MainWindow& window;
  };

  MainWindowServices services;
  std::unique_ptr<TimeSource> ownTimeSource;  // when none was given; before timer
  Setup setup;
  SetupController controller;
  SoundEngine soundEngine;
  Performance performance;
  HighResTimer timer;
  Heartbeat heartbeat;
  std::unique_ptr<ControlPanel> panel;
  std::uint32_t baseColor = 0;
  const CursorImage* noHitCursor = nullptr;
  const AcceleratorTable* accelerators = nullptr;
  Preferences preferences;
  SetupCommands commands;
  MidiRouter midiRouter{*this};
  InputRouter inputRouter{*this};
  InputSettings inputSettings;
  LiveReplay replay{*this};
  // Keys the window's keyboard holds down; keys let go when the keyboard
  // was lost whose own release has not come yet.
  std::bitset<kKeyCount> keysDown;
  std::bitset<kKeyCount> keysLetGo;
  bool ticksNeeded = false;
};

}  // namespace tessarine
