// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/CommandBar.h"

#include "colors/ColorScheme.h"
#include "document/SetupCommands.h"
#include "engine/SoundEngine.h"
#include "panel/ControlPanel.h"
#include "panel/ControllerHost.h"
#include "panel/MicrophoneCommand.h"
#include "panel/SetupController.h"
#include "panel/SoundOutputCommand.h"
#include "platform/AboutDialog.h"
#include "platform/MainWindowHost.h"
#include "recorder/Performance.h"
#include "setup/Preferences.h"
#include "setup/Setup.h"
#include "timer/HighResTimer.h"

namespace tessarine {

namespace {

// Builds the program's menus as plain item lists, fits them to the current state and carries out
// the command chosen. A button's id reaches OnCommand, which opens the menu below that button;
// ShowMenu adapts a fresh list, lets the menu tracker run it and sends the choice back through
// OnCommand, at once or later through RunDeferredCommand. Wire has to come before AttachSetup,
// which passes the wired parts on to the key clipboard. Until a setup is attached, no menu is
// shown and commands are ignored.
MenuItem Item(int id, const char* text) { return MenuItem{id, text, false, false, false}; }
MenuItem Separator() { return MenuItem{0, "", true, false, false}; }

// Null when the menu lacks the id, which makes the three setters below do nothing; that is why
// AdaptMenu can run the same steps on every menu. Separators are passed over because they carry id
// 0. The pointer leads into the vector and holds only while no items are added or removed.
MenuItem* Find(std::vector<MenuItem>& items, int id) {
  for (auto& item : items)
    if (!item.separator && item.id == id) return &item;
  return nullptr;
}

void SetGrayed(std::vector<MenuItem>& items, int id, bool grayed) {
  if (MenuItem* item = Find(items, id)) item->grayed = grayed;
}
void SetChecked(std::vector<MenuItem>& items, int id, bool checked) {
  if (MenuItem* item = Find(items, id)) item->checked = checked;
}
void SetText(std::vector<MenuItem>& items, int id, const char* text) {
  if (MenuItem* item = Find(items, id)) item->text = text;
}

}  // namespace

// Gives a new list on each call, so changes made for one showing do not last into the next. An
// unknown menu gives an empty list, which ShowMenu refuses to show.
std::vector<MenuItem> MenuResource(int menu) {
  using namespace command_id;
  switch (menu) {
    case menu_id::kFileMenu:
      return {Item(kOpenSetup, "Open Setup...\tCtrl+O"), Item(kImportSounds, "Import Sounds...\tCtrl+I"),
              Separator(), Item(kSaveSetup, "Save Setup...\tCtrl+S"), Item(kSaveSetupAs, "Save Setup As..."),
              Separator(), Item(kChangeColor, "&Change Color\tF12"), Item(kAbout, "About Tessarine..."),
              Separator(), Item(kExit, "Exit\tCtrl+Q")};
    case menu_id::kEditMenu:
      return {Item(kUndo, "&Undo\tCtrl+Z"), Separator(), Item(kCopy, "&Copy\tCtrl+C"),
              Item(kPaste, "&Paste\tCtrl+V")};
    case menu_id::kFunctionMenu: {
      std::vector<MenuItem> items = {Item(kRecord, "Record\tCtrl+R"),
                                     Item(kPlayRecording, "Play Recording\tCtrl+P"),
                                     Item(kUseHighResTimer, "Use High-Res Timer"),
                                     Separator(),
                                     Item(kQuickFade, "Quick Fade In/Out"),
                                     Separator(),
                                     Item(kKillAllSounds, "Kill All Sounds\tCtrl+K"),
                                     Separator(),
                                     Item(kSoundOutput, "Sound Output..."),
                                     Item(kMidiInput, "MIDI Input..."),
                                     Item(kStartAtOnce, "Start Sounds at Once"),
                                     Item(kMicrophone, "Microphone..."),
                                     Item(kBackgroundKeys, "Background Keys...")};
      // Only a starting value: AdaptMenu sets the tick from the setup before the menu is shown.
      SetChecked(items, kQuickFade, true);
      return items;
    }
    case menu_id::kColorMenu: {
      std::vector<MenuItem> items = {Item(kCopyColors, "Copy Colors\tCtrl+C"),
                                     Item(command_id::kPasteColors, "Paste Colors\tCtrl+V"), Separator(),
                                     Item(kSetAsDefault, "Set As Default")};
      // Has to start grayed: AdaptMenu only ever lifts this when there are colours to paste, and
      // never sets it.
      SetGrayed(items, command_id::kPasteColors, true);
      return items;
    }
    default:
      return {};
  }
}

// The three buttons share one y and sit at fixed offsets from the bar's x: a bar at x = 10 has
// them at 10, 52 and 95.
CommandBar::CommandBar(const std::string& barName, int barX, int barY, WidgetHost* barHost)
    : name(barName), x(barX), y(barY), host(barHost) {
  fileMenuButton.CreateBitmapButton(command_bar_id::kFileMenuButton, "", x, y, host, "FILEUP", "FILEDN");
  fileMenuButton.SetCursorByName("FCUR");
  editMenuButton.CreateBitmapButton(command_bar_id::kEditMenuButton, "", x + 42, y, host, "EDITUP", "EDITDN");
  editMenuButton.SetCursorByName("ECUR");
  functionMenuButton.CreateBitmapButton(command_bar_id::kFunctionMenuButton, "", x + 85, y, host, "FUNCUP",
                                        "FUNCDN");
  functionMenuButton.SetCursorByName("MCUR");
  // The bar's own rectangle is the smallest one around all three buttons, taken after they are
  // created because it reads their rectangles.
  rect = Union(Union(fileMenuButton.GetRect(), editMenuButton.GetRect()), functionMenuButton.GetRect());
}

CommandBar::~CommandBar() = default;

void CommandBar::Wire(const CommandBarWiring& wiring) { w = wiring; }

// Keeps a pointer, not a copy, so the setup must outlive its use here. The key clipboard gets the
// parts as they are wired at this moment; after another Wire, it sees the new ones only once a
// setup is attached again.
void CommandBar::AttachSetup(Setup& newSetup) {
  setup = &newSetup;
  KeySetupClipboardWiring k;
  k.setup = setup;
  k.clipboard = w.clipboard;
  k.notes = w.notes;
  k.engine = w.engine;
  k.controller = w.controller;
  k.soundList = w.panel ? &w.panel->GetSoundList() : nullptr;
  keyClipboard.Wire(k);
}

void CommandBar::SetMenuButtonColors(ColorRef text, ColorRef back) {
  fileMenuButton.SetColors(text, back);
  editMenuButton.SetColors(text, back);
  functionMenuButton.SetColors(text, back);
}

void CommandBar::DropMenuUnder(const MToggleButton& button, int menu) {
  const Rect r = button.GetRect();
  ShowMenu(menu, r.left, r.bottom);
}

void CommandBar::OpenFileMenu() { DropMenuUnder(fileMenuButton, menu_id::kFileMenu); }
void CommandBar::OpenEditMenu() { DropMenuUnder(editMenuButton, menu_id::kEditMenu); }
void CommandBar::OpenFunctionMenu() { DropMenuUnder(functionMenuButton, menu_id::kFunctionMenu); }

// This menu belongs to no button, so it opens at the mouse pointer, or at 0, 0 when there is no
// window host.
void CommandBar::OpenColorMenu() {
  int px = 0, py = 0;
  if (w.windowHost) w.windowHost->CursorClientPosition(px, py);
  ShowMenu(menu_id::kColorMenu, px, py);
}

// Needs an attached setup, which ShowMenu checks first. Items the menu does not hold are skipped
// by the setters, so one pass serves all menus.
void CommandBar::AdaptMenu(std::vector<MenuItem>& items) {
  using namespace command_id;
  // Only what the menu holds is asked about: the clipboard queries may wait
  // for another program.
  if (Find(items, kPaste)) SetGrayed(items, kPaste, !CanPasteKeySetup());
  SetGrayed(items, kSaveSetup, !setup->modified);
  // One item serves both directions: with nothing to undo it is a grayed Undo, in the undo state
  // it is Undo, and in any other state it reads Redo.
  switch (UndoState()) {
    case undo_state::kNothing:
      SetText(items, kUndo, "Undo\tCtrl+Z");
      SetGrayed(items, kUndo, true);
      break;
    case undo_state::kUndo:
      SetText(items, kUndo, "Undo\tCtrl+Z");
      break;
    default:
      SetText(items, kUndo, "Redo\tCtrl+Z");
      break;
  }
  // Recording and playing shut each other out in the menu: while one runs, its own item turns into
  // the stop command and the other is grayed.
  if (w.performance && w.performance->recording) {
    SetText(items, kRecord, "Stop Recording\tCtrl+R");
    SetGrayed(items, kPlayRecording, true);
  }
  if (w.performance && w.performance->playing) {
    SetText(items, kPlayRecording, "Stop Playing\tCtrl+P");
    SetGrayed(items, kRecord, true);
  }
  SetChecked(items, kQuickFade, setup->quickFade != 0);
  if (Find(items, command_id::kPasteColors) && w.panel && w.panel->GetScheme().PasteAvailable() != kPasteNothing)
    SetGrayed(items, command_id::kPasteColors, false);
  SetChecked(items, kUseHighResTimer, setup->highResTimer);
  // The tick follows the engine's present state, not the stored preference; without an engine it
  // is off.
  SetChecked(items, kStartAtOnce, w.engine != nullptr && w.engine->StartsAtOnce());
}

// True means that the menu was shown, even if nothing was chosen. False means that there was no
// setup, no menu tracker or no items; the buttons are released in that case too, so none stays
// down without a menu.
bool CommandBar::ShowMenu(int menu, int menuX, int menuY) {
  std::vector<MenuItem> items = MenuResource(menu);
  if (setup == nullptr || w.menus == nullptr || items.empty()) {
    fileMenuButton.SetOn(false);
    editMenuButton.SetOn(false);
    functionMenuButton.SetOn(false);
    return false;
  }
  AdaptMenu(items);
  const int chosen = w.menus->Track(items, menuX, menuY);
  // Released before the command runs, so that a button does not stay down while a command is busy,
  // for instance with a dialog.
  fileMenuButton.SetOn(false);
  editMenuButton.SetOn(false);
  functionMenuButton.SetOn(false);
  // A grayed item cannot be chosen; a menu implementation that reports one
  // anyway is not obeyed.
  const MenuItem* item = chosen != 0 ? Find(items, chosen) : nullptr;
  if (item != nullptr && !item->grayed) {
    // There is a single slot: a second choice made before RunDeferredCommand replaces the first.
    if (deferMenuCommands)
      deferredCommand = chosen;
    else
      OnCommand(chosen);
  }
  return true;
}

// Both fields are reset before the command runs. A menu opened by that command then acts at once,
// and a nested call finds no command to run twice. Deferring has to be switched on again for a
// later menu.
void CommandBar::RunDeferredCommand() {
  deferMenuCommands = false;
  const int id = deferredCommand;
  deferredCommand = 0;
  if (id != 0) OnCommand(id);
}

// A setup without a file path has nowhere to be saved yet, so it takes the Save As way.
void CommandBar::Save() {
  if (!setup->filePath.empty())
    w.commands->SaveSetup();
  else
    w.commands->SaveSetupAs();
}

// Stopping returns early and leaves the modified mark as it is; only a start sets it.
void CommandBar::ToggleRecording() {
  if (w.performance->recording) {
    w.performance->StopRecording();
    return;
  }
  w.performance->StartRecording();
  // The recording replaces the setup's performance from its first event on:
  // closing without the save question would lose both.
  setup->modified = true;
}

void CommandBar::TogglePlaying() {
  if (w.performance->playing)
    w.performance->StopPlaying();
  else
    w.performance->StartPlaying();
}

void CommandBar::ToggleHighResTimer() {
  HighResTimer* timer = w.timer;
  // The timer is switched from within the callback, with the value the preferences hand over. The
  // lambda holds a copy of the timer pointer, which may be null, and not the bar itself.
  w.preferences->ToggleHighResTimer(*setup, [timer](bool on) {
    if (timer) timer->SetUseTsc(on);
  });
}

void CommandBar::ToggleStartAtOnce() {
  // The new state is the opposite of what the engine reports. It goes to the engine first and is
  // then stored, so both get the same value.
  const bool on = !w.engine->StartsAtOnce();
  w.engine->SetStartAtOnce(on);
  w.preferences->StoreStartAtOnce(on);
}

void CommandBar::PasteColors() {
  ColorScheme& scheme = w.panel->GetScheme();
  scheme.PasteColors();
  // Re-applied whether or not the text held colours.
  w.panel->ApplyColors(scheme.Colors());
}

// The one entry for button ids and menu commands alike. An id it does not know is ignored, and so
// is everything before a setup is attached.
void CommandBar::OnCommand(int id) {
  using namespace command_id;
  if (setup == nullptr) return;
  switch (id) {
    case command_bar_id::kFileMenuButton:
      OpenFileMenu();
      break;
    case command_bar_id::kEditMenuButton:
      OpenEditMenu();
      break;
    case command_bar_id::kFunctionMenuButton:
      OpenFunctionMenu();
      break;
    case kOpenSetup:
      // The open goes ahead only when the save question returns true; otherwise the present setup
      // stays.
      if (w.commands->PromptSaveBeforeOpen()) w.commands->OpenSetup("");
      break;
    case kImportSounds:
      w.commands->ChooseSoundFolder();
      break;
    case kSaveSetup:
      Save();
      break;
    case kSaveSetupAs:
      w.commands->SaveSetupAs();
      break;
    case kChangeColor:
      w.window->ToggleColorEditor();
      break;
    case kAbout:
      if (w.about) w.about->Show();
      break;
    case kExit:
      w.windowHost->RequestClose();
      break;
    case kUndo:
      UndoCommand();
      break;
    case kCopy:
      CopyCommand();
      break;
    case kPaste:
      PasteCommand();
      break;
    case kRecord:
      ToggleRecording();
      break;
    case kPlayRecording:
      TogglePlaying();
      break;
    case kUseHighResTimer:
      ToggleHighResTimer();
      break;
    case kQuickFade:
      // Any value but 0 counts as on, so 2 becomes 0, and the next toggle gives 1.
      setup->quickFade = setup->quickFade == 0 ? 1 : 0;
      break;
    case kKillAllSounds:
      w.controller->KillAll();
      break;
    case kSoundOutput:
      if (w.soundInfo && w.soundDialog) RunSoundOutputCommand(*w.soundInfo, *w.soundDialog, *w.preferences, *w.notes);
      break;
    case kMidiInput:
      w.window->EditMidiInput();
      break;
    case kStartAtOnce:
      ToggleStartAtOnce();
      break;
    case kMicrophone:
      if (w.microphone && w.microphoneDialog) RunMicrophoneCommand(*w.microphone, *w.microphoneDialog, *w.preferences);
      break;
    case kBackgroundKeys:
      w.window->EditBackgroundKeys();
      break;
    case kCopyColors:
      w.panel->GetScheme().CopyColors();
      break;
    case command_id::kPasteColors:
      PasteColors();
      break;
    case kSetAsDefault:
      w.preferences->SetAsDefault(w.panel->GetScheme().ToText());
      break;
    default:
      break;
  }
}

// The first match wins: the colours while the colour editor is visible, then the text selected in
// the focused field, then the key setup. A focused field without a selection therefore does not
// hold back copying the key setup.
void CommandBar::CopyCommand() {
  if (setup == nullptr) return;
  if (w.panel->IsColorEditorVisible()) {
    OnCommand(command_id::kCopyColors);
    return;
  }
  if (w.windowHost->FocusedFieldHasSelection()) {
    w.windowHost->CopyFromFocusedField();
    return;
  }
  keyClipboard.CopyKeySetup();
}

// The colour editor comes first here as well, but the order of the other two differs from copying:
// the focused field gets the paste only when no key setup can be pasted.
void CommandBar::PasteCommand() {
  if (setup == nullptr) return;
  if (w.panel->IsColorEditorVisible()) {
    OnCommand(command_id::kPasteColors);
    return;
  }
  // AdaptMenu grays Paste on the same answer, so this branch mainly serves calls that do not come
  // from the menu.
  if (!CanPasteKeySetup()) {
    w.windowHost->PasteIntoFocusedField();
    return;
  }
  keyClipboard.PasteKeySetup();
}

}  // namespace tessarine
