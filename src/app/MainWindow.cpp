// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/KeyCodeTable.h"
#include "colors/ColorScheme.h"
#include "document/EngineNotes.h"
#include "midi/MidiPreferences.h"
#include "panel/PanelHost.h"
#include "platform/LocalPaths.h"
#include "platform/MainWindowHost.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/WidgetHost.h"
#include "setup/FileAssociation.h"
#include "timer/SystemTimeSource.h"
#include "widgets/MWnd.h"
#include "widgets/WidgetRegistry.h"

namespace tessarine {

namespace {

// Stands in for a missing settings store: remembers nothing.
class NoSettings : public SettingsStore {
 public:
  void WriteSetting(const std::string&, const std::string&, const std::string&) override {}
  std::string ReadSetting(const std::string&, const std::string&) override { return {}; }
};

SettingsStore& SettingsOrNone(SettingsStore* store) {
  static NoSettings none;
  return store != nullptr ? *store : none;
}

// Fills own only when the services bring no time source. The reference returned may point into
// own, so own has to live as long as the timer that uses it.
TimeSource& TimeOf(const MainWindowServices& services, std::unique_ptr<TimeSource>& own) {
  if (services.timeSource != nullptr) return *services.timeSource;
  own = std::make_unique<SystemTimeSource>();
  return *own;
}

unsigned TickCount() {
  using namespace std::chrono;
  // The narrowing may wrap, which does not matter for the random seed it is used as.
  return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Members are built in the order of their declaration, so services and ownTimeSource must be
// declared ahead of timer: its initialiser reads the one and may fill the other.
MainWindow::MainWindow(const MainWindowServices& given)
    : services(given),
      timer(TimeOf(services, ownTimeSource), services.ticks, Calibration::InBackground),
      heartbeat(soundEngine, performance),
      preferences(SettingsOrNone(services.settings)) {}

MainWindow::~MainWindow() {
  // The device has held a pointer to this window since StartTicks and is not owned here, so it
  // must let go of it before the window is gone.
  if (services.device != nullptr) services.device->SetPassEndListener(nullptr);
  timer.StopTicks();
}

// Null until CreatePanel has run, so callers have to test it.
CommandBar* MainWindow::GetCommandBar() { return panel ? &panel->GetCommandBar() : nullptr; }

// The order counts. The panel comes first because colours, wiring and the stored choices all reach
// into it; sound is wired before a setup from the command line is opened; the ticks start last,
// when everything OnTick leads to is in place.
void MainWindow::Create(const std::vector<std::string>& args) {
  accelerators = &AcceleratorTable::Main();
  CreatePanel();
  // Seeds std::rand, which RandomBaseColor draws from.
  std::srand(TickCount());
  ApplyStartColors();
  noHitCursor = FindCursor("NOCUR");
  WireCommands();
  // Start colours and wiring are no edits by the user, so the setup starts out unmodified.
  setup.modified = false;
  RegisterFileType();
  WireSound();
  OpenFromCommandLine(args);
  ApplyStoredChoices();
  ToggleColorEditor();
  services.windowHost.SetFocusToWindow();
  StartTicks();
}

void MainWindow::CreatePanel() {
  ControlPanelServices panelServices;
  // The real window also makes the child controls; without that the panel
  // has no sound list child.
  panelServices.children = dynamic_cast<PanelHost*>(&services.widgetHost);
  panelServices.setup = &setup;
  panelServices.clipboard = services.clipboard;
  panelServices.colorDialog = services.colorDialog;
  panelServices.notes = &services.notes;
  panel = std::make_unique<ControlPanel>(&services.widgetHost, panelServices);
}

void MainWindow::ApplyStartColors() {
  // The built-in scheme, then the stored default over it.
  panel->ApplyColors(kBuiltInScheme);
  ColorScheme& scheme = panel->GetScheme();
  preferences.LoadDefaultColors([&scheme](const std::string& text) { scheme.FromText(text); },
                                [this, &scheme] { panel->ApplyColors(scheme.Colors()); });
  // PickBaseColor compares with this value to tell a new colour from the one in use.
  baseColor = scheme.color2;
}

// Connects the controller, the commands and the command bar to the same setup, engine and
// performance. The wiring holds plain pointers into this window, its panel and its services, so
// none of these may move or be replaced while the wiring is in use.
void MainWindow::WireCommands() {
  controller.Wire(*panel, setup, *this, soundEngine, &services.windowHost);

  SetupCommandsWiring commandWiring;
  commandWiring.setup = &setup;
  commandWiring.engine = &soundEngine;
  commandWiring.soundList = &panel->GetSoundList();
  commandWiring.performance = &performance;
  commandWiring.notes = &services.notes;
  commandWiring.questions = &services.questions;
  commandWiring.fileDialogs = &services.fileDialogs;
  commandWiring.shell = &services.shell;
  commandWiring.window = &services.windowHost;
  commandWiring.colors = panel.get();
  // The commands get a callback for this and no pointer to the controller.
  commandWiring.refreshAll = [this] { controller.RefreshAll(); };
  commands.Wire(commandWiring);

  CommandBarWiring barWiring;
  barWiring.panel = panel.get();
  barWiring.controller = &controller;
  barWiring.commands = &commands;
  barWiring.engine = &soundEngine;
  barWiring.performance = &performance;
  barWiring.timer = &timer;
  barWiring.preferences = &preferences;
  barWiring.window = this;
  barWiring.windowHost = &services.windowHost;
  barWiring.menus = services.menus;
  barWiring.about = services.about;
  barWiring.soundInfo = services.soundInfo;
  barWiring.soundDialog = services.soundDialog;
  barWiring.microphone = services.microphone;
  barWiring.microphoneDialog = services.microphoneDialog;
  barWiring.clipboard = services.clipboard;
  barWiring.notes = &services.notes;
  CommandBar& bar = panel->GetCommandBar();
  bar.Wire(barWiring);
  bar.AttachSetup(setup);
}

void MainWindow::RegisterFileType() {
  // Unless told otherwise: the running program and the user's and the system's data folders.
  AssociationPaths association = FileAssociation::CurrentPaths();
  if (!services.programPath.empty()) association.programPath = services.programPath;
  if (!services.dataHome.empty()) association.dataHome = services.dataHome;
  if (!services.systemDataDirs.empty()) association.systemDirs = services.systemDataDirs;
  FileAssociation::RegisterFileType(association, services.shell);
}

void MainWindow::WireSound() {
  PerformancePorts ports;
  ports.clock = &timer;
  ports.view = panel.get();
  ports.masterVolume = &controller;
  ports.replay = &replay;
  // Attached before the engine receives the performance as its recorder below.
  performance.Attach(ports);

  SoundEngineWiring engineWiring;
  engineWiring.setup = &setup;
  engineWiring.panel = &controller;
  engineWiring.soundList = &panel->GetSoundList();
  engineWiring.device = services.device;
  engineWiring.recorder = &performance;
  WireEngine(soundEngine, engineWiring, services.notes);
}

void MainWindow::OpenFromCommandLine(const std::vector<std::string>& args) {
  // The first argument that is not an option names the setup to open.
  const std::string* file = nullptr;
  // Only the first character is tested, and empty arguments are skipped: for "-x", "a", "b" the
  // file is a, and b is ignored.
  for (const std::string& arg : args) {
    if (!arg.empty() && arg[0] != '-') {
      file = &arg;
      break;
    }
  }
  if (file != nullptr) {
    commands.OpenPath(*file);
  } else {
    // Without a setup to open, the master controls still need starting values.
    controller.ApplyMasterVolume(80);
    controller.ApplyMasterPitch(0);
  }
}

void MainWindow::ApplyStoredChoices() {
  preferences.LoadHighResTimer(setup, [this](bool on) { timer.SetUseTsc(on); });
  // Either one is enough: the service flag for this run or the stored preference.
  soundEngine.SetStartAtOnce(services.startAtOnce || preferences.LoadStartAtOnce());
  // Measured from the panel's own bar, so this has to come after CreatePanel.
  midiRouter.SetBendHalfWidth(panel->GetPitchBendBar().GetRect().Width() / 2);
  midiRouter.SetSettings(LoadMidiSettings(SettingsOrNone(services.settings)));
  // Kept even without an external input, because EditBackgroundKeys starts from it and saves it.
  inputSettings = SettingsForRun(LoadInputSettings(SettingsOrNone(services.settings)), services.inputOptions);
  if (services.externalInput != nullptr) services.externalInput->Apply(inputSettings);
}

void MainWindow::StartTicks() {
  timer.Configure(1, *this);
  timer.StartTicks();
  heartbeat.HoldTo(timer.TickNow());
  if (services.device != nullptr) services.device->SetPassEndListener(this);
  // No BeginInput goes before this: there is no input to catch up for, but the first decision
  // whether ticks are needed has to be made.
  EndInput();
}

// Ticks are wanted only while a flagged sound is heard or a performance plays or records.
// Otherwise kNoTick is scheduled. Call it after anything that may change one of these, or the
// timer goes on with the old answer.
void MainWindow::UpdateTicksNeeded() {
  ticksNeeded = soundEngine.AnyFlaggedSounding() || performance.playing || performance.recording;
  const std::int64_t now = timer.TickNow();
  // A negative TickNow is no tick number to count from, so nothing is scheduled then.
  if (now >= 0) timer.ScheduleTick(ticksNeeded ? heartbeat.NextDue(now) : kNoTick);
  timer.SetTicksNeeded(ticksNeeded);
}

// Opens the bracket around every change: the heartbeat first runs up to the present, so the change
// falls after the ticks that have already passed. Each call needs its EndInput.
void MainWindow::BeginInput() {
  const std::int64_t now = timer.TickNow();
  if (now >= 0) heartbeat.AdvanceTo(now);
}

// Closes the bracket. The change may have started or ended a sound, so the heartbeat is told and
// the need for ticks is worked out again.
void MainWindow::EndInput() {
  heartbeat.NoteChange();
  UpdateTicksNeeded();
}

// Touches neither engine nor heartbeat here; the catching up is left to OnNudge.
void MainWindow::OnPassEnded() noexcept { timer.Nudge(); }

void MainWindow::Paint(Canvas& canvas) { WidgetRegistry::PaintWidgets(canvas, &services.widgetHost); }

void MainWindow::OnTick() {
  const std::int64_t now = timer.TickNow();
  // Without a tick number just a single tick can be run; with one, the heartbeat is brought up to
  // it.
  if (now < 0)
    heartbeat.RunTick();
  else
    heartbeat.AdvanceTo(now);
  UpdateTicksNeeded();
}

void MainWindow::OnTicksHeld() {
  const std::int64_t now = timer.TickNow();
  if (now >= 0) {
    // The ticks before the one held back still count; from it on they pause.
    heartbeat.AdvanceTo(std::min(now, heartbeat.NextDue(now) - 1));
    // With now at 120 and the next tick due at 118, the heartbeat advances to 117 and is then held
    // to 120.
    heartbeat.HoldTo(now);
  }
  UpdateTicksNeeded();
}

// An empty bracket: it catches up and schedules again without a change of its own.
void MainWindow::OnNudge() {
  BeginInput();
  EndInput();
}

bool MainWindow::OnClose() { return commands.PromptSaveChanges(); }

void MainWindow::OnDestroy() { timer.StopTicks(); }

void MainWindow::OnMouse(MouseMessage message, int x, int y) {
  switch (message) {
    case MouseMessage::LeftDown:
      services.windowHost.SetFocusToWindow();
      RouteMouse(EventDown, x, y, 0);
      break;
    case MouseMessage::LeftDoubleClick:
      // The second press of a double click counts as a press like the first, so fast clicking on a
      // control loses none.
      RouteMouse(EventDown, x, y, 0);
      break;
    case MouseMessage::LeftUp:
      RouteMouse(EventUp, x, y, 0);
      break;
    case MouseMessage::Move:
      RouteMouse(EventMove, x, y, 0);
      break;
    case MouseMessage::RightDown:
      RouteMouse(EventRightDown, x, y, 0);
      break;
  }
}

// Carries one mouse or child control event through a single input bracket. A right press resets
// the control under it, a child click only closes the colour editor, and the rest go to the
// controller as pressed, changed or released. An id other than 0 names the control directly.
void MainWindow::RouteMouse(int code, int x, int y, int id) {
  if (!panel) return;
  BeginInput();
  WidgetHost* host = &services.widgetHost;
  CommandBar& bar = panel->GetCommandBar();
  // Needs the RunDeferredCommand at the end, so no branch in between may return early.
  bar.DeferMenuCommands();
  if (code == EventRightDown) {
    const int target = WidgetRegistry::HitTestWidgets(code, x, y, host);
    if (target != 0) controller.OnControlReset(target);
  } else if (code == EventChildClick) {
    // Tested first because the toggle would otherwise open a hidden editor.
    if (panel->IsColorEditorVisible()) ToggleColorEditor();
  } else {
    // The cursor is updated for every event that gets here, even one that brings its own id; the
    // fallback is used when the result is 0.
    if (WidgetRegistry::UpdateCursorAt(code, x, y, host) == 0 && noHitCursor != nullptr)
      host->SetCursor(*noHitCursor);
    int target = id;
    if (target == 0) target = WidgetRegistry::HitTestWidgets(code, x, y, host);
    if (target != 0) {
      // An edit change counts as pressed and changed with no release, a move as changed alone, and
      // a button release as changed and then released, in that order.
      if (code == EventDown || code == EventEditChange) controller.OnControlPressed(target);
      if (code == EventUp || code == EventEditChange || code == EventMove) controller.OnControlChanged(target);
      if (code == EventUp) controller.OnControlReleased(target);
    } else if (code == EventDown && panel->IsColorEditorVisible()) {
      // A press that hits no control closes the open colour editor.
      ToggleColorEditor();
    }
  }
  // A command chosen from a menu that a button opened runs only now, after
  // the button's handling, as a command message of its own would.
  bar.RunDeferredCommand();
  EndInput();
}

// Shortcuts come first, wherever the focus is. Other keys play sounds only while the window itself
// has the focus; otherwise false leaves them to the control that has it. Returns true for every
// key taken, including those that match no sound.
bool MainWindow::PreTranslateKey(const KeyMessage& key) {
  BeginInput();
  bool consumed = false;
  const int command = accelerators != nullptr && panel ? accelerators->Translate(key) : 0;
  if (command != 0) {
    panel->GetCommandBar().OnCommand(command);
    consumed = true;
  } else if (services.windowHost.WindowHasFocus()) {
    consumed = true;
    // Inside this message's own BeginInput/EndInput: the engine is played
    // here, not through RouteKeyDown/RouteKeyUp and a second bracket.
    const int index = key_codes::KeyIndexFromVirtualKey(key.virtualKey);
    // For index -1 this is a huge number, so each case has to leave before using it.
    const auto bit = static_cast<std::size_t>(index);
    switch (key.kind) {
      case KeyMessageKind::KeyDown:
      case KeyMessageKind::SysKeyDown:
        // Held keys repeat, and a repeated KeyDown must not start the sound again. This test does
        // not filter repeats of SysKeyDown.
        if ((key.kind == KeyMessageKind::KeyDown && key.repeat) || index < 0) break;
        keysDown.set(bit);
        // A new press ends an earlier forced release, so that its own KeyUp reaches the engine
        // again.
        keysLetGo.reset(bit);
        soundEngine.KeyDown(index, HeldNow());
        break;
      case KeyMessageKind::KeyUp:
      case KeyMessageKind::SysKeyUp:
        if (index < 0) break;
        keysDown.reset(bit);
        // Let go already when the keyboard was lost.
        if (keysLetGo.test(bit)) {
          keysLetGo.reset(bit);
          break;
        }
        soundEngine.KeyUp(index, HeldNow());
        break;
    }
  }
  EndInput();
  return consumed;
}

// Plays the key without noting it in keysDown, so OnKeyboardLost does not release it: the caller
// has to send the matching RouteKeyUp.
void MainWindow::RouteKeyDown(int virtualKey) {
  const int key = key_codes::KeyIndexFromVirtualKey(virtualKey);
  if (key < 0) return;
  BeginInput();
  soundEngine.KeyDown(key, HeldNow());
  EndInput();
}

void MainWindow::RouteKeyUp(int virtualKey) {
  const int key = key_codes::KeyIndexFromVirtualKey(virtualKey);
  if (key < 0) return;
  BeginInput();
  soundEngine.KeyUp(key, HeldNow());
  EndInput();
}

// Releases every key still down when the window loses the keyboard. Each one moves from keysDown
// to keysLetGo, so that a KeyUp arriving later is swallowed in PreTranslateKey and the engine does
// not get a second release.
void MainWindow::OnKeyboardLost() {
  if (keysDown.none()) return;
  BeginInput();
  for (int key = 0; key < kKeyCount; ++key) {
    if (!keysDown.test(static_cast<std::size_t>(key))) continue;
    keysDown.reset(static_cast<std::size_t>(key));
    keysLetGo.set(static_cast<std::size_t>(key));
    LetGo(key);
  }
  EndInput();
}

void MainWindow::LetGo(int key) {
  // Whatever Alt and Ctrl do by now, the window no longer has them either:
  // an Alt release would unmute the key and leave it sounding.
  soundEngine.KeyUp(key, HeldModifiers{});
}

HeldModifiers MainWindow::HeldNow() const {
  const Modifiers& held = services.widgetHost.GetModifiers();
  // Only Alt and Ctrl are passed on; Shift makes no difference to the engine here.
  return HeldModifiers{held.IsAltDown(), held.IsCtrlDown()};
}

void MainWindow::OnMidiArrived() {
  if (services.midi == nullptr) return;
  // As for a key press: the ticks that passed first, then the change.
  BeginInput();
  midiRouter.DrainFrom(*services.midi);
  EndInput();
}

// The Midi methods here open no bracket of their own; whoever calls them must hold one, as
// OnMidiArrived does.
void MainWindow::MidiKeyDown(int key) { soundEngine.KeyDown(key, HeldNow()); }
void MainWindow::MidiKeyUp(int key) { soundEngine.KeyUp(key, HeldNow()); }
void MainWindow::MidiKeyLetGo(int key) { LetGo(key); }
void MainWindow::MidiBend(int value) { controller.BendSelectedKey(value); }
void MainWindow::MidiBendEnd() { controller.ReleaseBend(); }
void MainWindow::MidiMasterVolume(int value) { controller.ChangeMasterVolume(value); }
void MainWindow::MidiKillAll() { controller.KillAll(); }

void MainWindow::StartLearn(std::function<void(int)> learned) { midiRouter.StartLearn(std::move(learned)); }
void MainWindow::CancelLearn() { midiRouter.CancelLearn(); }

// Lets the dialog work on a copy while learning goes through the router itself. That is why a
// cancel has to put the former settings back and cannot merely drop the copy.
void MainWindow::EditMidiInput() {
  if (services.midiDialog == nullptr) return;
  const MidiSettings before = midiRouter.Settings();
  MidiSettings choice = before;
  MidiInputState state;
  // Without a MIDI input this keeps its defaults, and the dialog still opens.
  if (services.midi != nullptr) {
    state.sources = services.midi->Sources();
    state.problem = services.midi->Problem();
    state.dropped = services.midi->Dropped();
  }
  const bool accepted = services.midiDialog->Edit(choice, state, *this);
  // A learn may still be waiting when the dialog closes, and its callback belongs to the dialog.
  midiRouter.CancelLearn();
  if (!accepted) {
    midiRouter.SetSettings(before);  // a learned note is undone with the rest
    return;
  }
  midiRouter.SetSettings(choice);
  // Saves what the router now holds, so that the store agrees with the settings in use.
  SaveMidiSettings(SettingsOrNone(services.settings), midiRouter.Settings());
  if (services.midi != nullptr && choice.source != before.source) {
    services.midi->SelectSource(choice.source);
    OnMidiArrived();  // what the sources let go of held
  }
}

void MainWindow::OnInput(InputSource source, const InputCommand& command) {
  BeginInput();
  inputRouter.Handle(source, command);
  EndInput();
}

void MainWindow::OnInputReleaseAll(InputSource source) {
  // With nothing held there is no change, so no bracket is opened.
  if (!inputRouter.AnyHeld(source)) return;
  BeginInput();
  inputRouter.ReleaseAll(source);
  EndInput();
}

// Handled as a drop of one file, which brings its own input bracket.
void MainWindow::OnOpenRequest(const std::string& path) { OnDropFiles({path}); }

// The chord's modifiers are no player's choice: these keys come with none.
void MainWindow::InputKeyDown(int key) { soundEngine.KeyDown(key, HeldModifiers{}); }
// Like the other Input methods this relies on the bracket of OnInput or OnInputReleaseAll.
void MainWindow::InputKeyUp(int key) { soundEngine.KeyUp(key, HeldModifiers{}); }
void MainWindow::InputKillAll() { controller.KillAll(); }
void MainWindow::InputMasterVolume(int value) { controller.ChangeMasterVolume(value); }

// The keys come in ascending order of index; silence gives an empty list.
std::vector<int> MainWindow::SoundingKeys() {
  std::vector<int> keys;
  for (int key = 0; key < kKeyCount; ++key)
    if (soundEngine.IsSounding(key)) keys.push_back(key);
  return keys;
}

BackgroundKeysReport MainWindow::InputReport() const {
  BackgroundKeysReport report;
  report.killKey = "Backspace";
  if (services.externalInput == nullptr) {
    report.unavailable = "This copy takes no keys from beside its window.";
    return report;
  }
  const InputStatus status = services.externalInput->Status();
  report.method = status.backgroundMethod;
  report.unavailable = status.backgroundUnavailable;
  report.problems = status.problems;
  report.remote = status.remoteName.empty() ? status.remoteProblem : "on the session bus as " + status.remoteName;
  if (!status.oscListening.empty())
    report.osc = "listening on " + status.oscListening;
  else
    report.osc = status.oscProblem.empty() ? "off" : status.oscProblem;
  // Added to whichever text was chosen above: with OSC off and 3 messages ignored it reads "off; 3
  // messages ignored".
  if (status.oscIgnored != 0) report.osc += "; " + std::to_string(status.oscIgnored) + " messages ignored";
  return report;
}

// Edits a copy and builds the next settings from the old ones, so an unusable answer keeps the old
// value. Keys held through a chord that goes away are released before the new settings are saved
// and applied.
void MainWindow::EditBackgroundKeys() {
  if (services.backgroundKeysDialog == nullptr) return;
  const InputSettings before = inputSettings;
  BackgroundKeysChoice choice;
  choice.enabled = before.backgroundKeys;
  choice.ctrl = before.chord.ctrl;
  choice.alt = before.chord.alt;
  choice.shift = before.chord.shift;
  choice.super = before.chord.super;
  choice.osc = before.osc;
  choice.oscAddress = before.oscAddress;
  choice.oscPort = before.oscPort;
  if (!services.backgroundKeysDialog->Edit(choice, [this] { return InputReport(); })) return;
  InputSettings next = before;
  const ModifierChord chord{choice.ctrl, choice.alt, choice.shift, choice.super};
  // Plain keys are never taken from other programs: without a modifier the
  // old chord stays.
  if (!chord.Empty()) next.chord = chord;
  // The old chord may be empty too, and then background keys stay off even when chosen.
  next.backgroundKeys = choice.enabled && !next.chord.Empty();
  next.osc = choice.osc;
  if (!choice.oscAddress.empty()) next.oscAddress = choice.oscAddress;
  // A port of 0 or 70000 is ignored and the former one stays.
  if (choice.oscPort >= 1 && choice.oscPort <= 65535) next.oscPort = choice.oscPort;
  // Keys held through the old chord would never see their releases.
  if (next.chord != before.chord || !next.backgroundKeys) OnInputReleaseAll(InputSource::BackgroundKeys);
  inputSettings = next;
  SaveInputSettings(SettingsOrNone(services.settings), next);
  if (services.externalInput != nullptr) services.externalInput->Apply(next);
}

void MainWindow::OnDropFiles(const std::vector<std::string>& paths) {
  BeginInput();
  // Only the first of several dropped files is opened.
  if (!paths.empty()) commands.OpenPath(paths.front());
  EndInput();
}

void MainWindow::OnSoundListSelectionChanged() {
  BeginInput();
  controller.OnSoundListSelection();
  EndInput();
}

void MainWindow::ToggleColorEditor() {
  if (!panel) return;
  if (panel->IsColorEditorVisible()) {
    panel->HideColorEditor();
  } else {
    // Brought up to date before the editor is shown, so that it opens with the present colours.
    controller.RefreshColorSliders();
    panel->ShowColorEditor();
  }
}

void MainWindow::RandomizeColorScheme() {
  if (!panel) return;
  ColorScheme& scheme = panel->GetScheme();
  scheme.RandomScheme();
  // baseColor is left alone here, so it may no longer match the scheme.
  panel->ApplyColors(scheme.Colors());
}

void MainWindow::RandomBaseColor() {
  if (!panel) return;
  const unsigned b = static_cast<unsigned>(std::rand() % 256);
  const unsigned g = static_cast<unsigned>(std::rand() % 256);
  const unsigned r = static_cast<unsigned>(std::rand() % 256);
  // Red is the lowest byte: r 0x12, g 0x34 and b 0x56 give 0x563412.
  panel->ApplyBaseColor(r | (g << 8) | (b << 16));
}

void MainWindow::PickBaseColor() {
  if (!panel) return;
  // A cancel leaves everything as it was, even when the scheme no longer
  // comes from baseColor (after a random scheme, a paste or an opened setup).
  std::uint32_t picked = 0;
  // Picking the same colour again counts as a cancel: no redraw, and the setup is not marked as
  // modified.
  if (!panel->GetScheme().PickColor(picked) || picked == baseColor) return;
  panel->ApplyBaseColor(picked);
  baseColor = picked;
  services.windowHost.RedrawAll();
  setup.modified = true;
}

// This and the four menu openers below do nothing until the panel exists.
void MainWindow::SaveUndo() {
  if (panel) panel->GetCommandBar().SaveUndo();
}
void MainWindow::OpenFileMenu() {
  if (panel) panel->GetCommandBar().OpenFileMenu();
}
void MainWindow::OpenEditMenu() {
  if (panel) panel->GetCommandBar().OpenEditMenu();
}
void MainWindow::OpenFunctionMenu() {
  if (panel) panel->GetCommandBar().OpenFunctionMenu();
}
void MainWindow::OpenColorMenu() {
  if (panel) panel->GetCommandBar().OpenColorMenu();
}
void MainWindow::GiveFocusToWindow() { services.windowHost.SetFocusToWindow(); }
const Modifiers& MainWindow::GetModifiers() const { return services.widgetHost.GetModifiers(); }

}  // namespace tessarine
