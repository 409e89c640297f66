// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window core with every service it reaches replaced by a scripted,
// in-memory stand-in, and a scratch folder for setup and sound files.
#include <stdlib.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "audio/wav/WavFixture.h"
#include "fakes/EngineFakes.h"
#include "fakes/FakeEditControl.h"
#include "fakes/FakeListBoxControl.h"
#include "fakes/FakeWidgetHost.h"
#include "fakes/PlatformFakes.h"
#include "panel/PanelHost.h"
#include "platform/AboutDialog.h"
#include "platform/SoundOutputDialog.h"
#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"
#include "platform/ListBoxControl.h"
#include "platform/LocalPaths.h"
#include "platform/MainWindowHost.h"
#include "platform/PopupMenu.h"
#include "platform/TickSource.h"
#include "platform/TimeSource.h"

namespace tessarine::fakes {

// The real window's part: widget and panel host, and the top-level window.
class FakeWindow : public FakeWidgetHost, public PanelHost, public MainWindowHost {
 public:
  // The caller owns the control. list only borrows the one created last, so it is valid no longer
  // than its owner keeps that control.
  std::unique_ptr<ListBoxControl> CreateListBoxControl(int id, const Rect& rect) override {
    auto l = std::make_unique<FakeListBoxControl>(id, rect);
    list = l.get();
    return l;
  }
  void RemoveTabStop(EditControl&) override {}

  void SetTitle(const std::string& t) override { title = t; }
  // Counts each call, even when the window already has the focus. Nothing in this class takes the
  // focus away again; Start or the test clears windowFocused.
  void SetFocusToWindow() override {
    windowFocused = true;
    ++focusCalls;
  }
  bool WindowHasFocus() const override { return windowFocused; }
  void RedrawAll() override { ++redraws; }
  // Destroys nothing: the request is counted and passed to onClose, which WindowRig::Start
  // connects to the core's OnClose. With no callback set, only the count changes.
  void RequestClose() override {
    ++closeRequests;
    if (onClose) onClose();
  }
  void CursorClientPosition(int& x, int& y) const override {
    x = cursorX;
    y = cursorY;
  }
  void SetBusy(bool busy) override { busyLog.push_back(busy); }
  // A field can hold a selection only while the window itself lacks the focus, so fieldSelection
  // has no effect when windowFocused is true.
  bool FocusedFieldHasSelection() const override { return !windowFocused && fieldSelection; }
  // Only counts and reports success; the rig's clipboard is left untouched, and the same goes for
  // pasting.
  bool CopyFromFocusedField() override {
    ++fieldCopies;
    return true;
  }
  bool PasteIntoFocusedField() override {
    ++fieldPastes;
    return true;
  }

  FakeListBoxControl* list = nullptr;
  std::string title = "Tessarine9";
  bool windowFocused = false;
  int focusCalls = 0;
  int redraws = 0;
  int closeRequests = 0;
  std::function<void()> onClose;
  int cursorX = 0;
  int cursorY = 0;
  std::vector<bool> busyLog;
  bool fieldSelection = false;
  int fieldCopies = 0;
  int fieldPastes = 0;
};

// The local file system's paths; programs are never started.
class LocalShell : public FakeShell {
 public:
  // Goes straight to the disk, so entries in the inherited canonical map have no effect here.
  bool CanonicalPath(const std::string& path, std::string& full) override {
    return LocalPaths::CanonicalPath(path, full);
  }
  // A scripted link wins over the disk. One scripted with an empty target yields NoTarget and is
  // not looked up on disk.
  ShortcutResolution ResolveShortcut(const std::string& path, std::string& target) override {
    if (shortcuts.count(path)) return FakeShell::ResolveShortcut(path, target);
    return LocalPaths::ResolveShortcut(path, target);
  }
};

// A scratch folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the six X's in place, so this must be a writable array. It returns the same
    // pointer, and path takes a copy before the array goes out of scope.
    char name[] = "/tmp/tessarine-window-XXXXXX";
    path = mkdtemp(name);
  }
  ~ScratchFolder() {
    // With an error code, remove_all reports file system errors here instead of throwing them out
    // of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string Sub(const std::string& relative) const { return path + "/" + relative; }
  std::string MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(Sub(relative));
    return Sub(relative);
  }
  // A short sound file.
  void WriteWav(const std::string& relative) const {
    // 441 samples of the constant value 1000; in one channel at 44100 a second they last 10 ms.
    const auto bytes = test::Pcm16File(std::vector<std::int16_t>(441, 1000), 1, 44100);
    WriteBytes(relative, bytes);
  }
  // Replaces an existing file but creates no folders, so call MakeFolder first for a path below
  // the scratch folder.
  void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(Sub(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string path;
};

struct WindowRig {
  FakeWindow window;
  RecordingNotes notes;
  ScriptedQuestionDialog questions;
  ScriptedFileDialog files;
  ScriptedColorDialog colorDialog;
  MapClipboard clipboard;
  MapSettingsStore settings;
  LocalShell shell;
  FakeMenus menus;
  FakeAbout about;
  FakeSoundOutput soundOutput;
  FakeTicks ticks;
  FakeTime time;
  FakeSoundDevice device;
  ScratchFolder scratch;
  // Read by Services, so this and startAtOnce must be set before Start; false hands the core a
  // null device.
  bool withDevice = true;
  bool startAtOnce = false;
  std::unique_ptr<MainWindow> main;

  MainWindowServices Services() {
    MainWindowServices s{.widgetHost = window,
                         .windowHost = window,
                         .notes = notes,
                         .questions = questions,
                         .fileDialogs = files,
                         .shell = shell};
    s.colorDialog = &colorDialog;
    s.clipboard = &clipboard;
    s.settings = &settings;
    s.menus = &menus;
    s.about = &about;
    // One object plays both parts, so what the dialog was shown and what was put into effect are
    // found in the same place.
    s.soundInfo = &soundOutput;
    s.soundDialog = &soundOutput;
    s.ticks = &ticks;
    s.timeSource = &time;
    s.device = withDevice ? &device : nullptr;
    s.startAtOnce = startAtOnce;
    // An installed copy with no system-wide entry: the window registers it.
    scratch.MakeFolder("tess arine/bin");
    scratch.WriteBytes("tess arine/bin/tessarine", {0x7f, 'E', 'L', 'F'});
    s.programPath = scratch.Sub("tess arine/bin/tessarine");
    // Sub only builds names; neither the data folder nor the system folder is created here.
    s.dataHome = scratch.Sub("data");
    s.systemDataDirs = {scratch.Sub("system")};
    return s;
  }

  // A new window core, the previous one (if any) destroyed first, as a
  // restart of the program with the same settings store.
  void Start(const std::vector<std::string>& args = {}) {
    main.reset();
    window.windowFocused = false;
    main = std::make_unique<MainWindow>(Services());
    // Set before Create, so a close request made during creation already reaches the new core.
    window.onClose = [this] { closeAllowed = main->OnClose(); };
    main->Create(args);
  }

  // These four need a Start first, since main is null until then. What they return belongs to the
  // current core and must not be kept across another Start.
  Setup& setup() { return main->GetSetup(); }
  SoundEngine& engine() { return main->GetEngine(); }
  ControlPanel& panel() { return *main->GetPanel(); }
  CommandBar& bar() { return *main->GetCommandBar(); }

  // A sound folder with n short sounds "s1.wav".."sn.wav".
  std::string MakeKit(const std::string& relative, int n) {
    // Returns the full path, while the files are written by their path relative to the scratch
    // folder. MakeKit("kit", 2) makes kit/s1.wav and kit/s2.wav; n = 0 leaves just the folder.
    const std::string folder = scratch.MakeFolder(relative);
    for (int i = 1; i <= n; ++i) scratch.WriteWav(relative + "/s" + std::to_string(i) + ".wav");
    return folder;
  }

  // A key whose character is the one at its place on a US keyboard, unless
  // characterKey says otherwise.
  void Key(KeyMessageKind kind, int vk, bool repeat = false, bool ctrl = false, int characterKey = 0) {
    KeyMessage m;
    m.kind = kind;
    m.virtualKey = vk;
    m.characterKey = characterKey != 0 ? characterKey : vk;
    m.repeat = repeat;
    m.ctrl = ctrl;
    // The result is dropped, so a test judges a key by its effects.
    main->PreTranslateKey(m);
  }
  void Command(int id) { bar().OnCommand(id); }

  // Times the key's voice was started.
  int Plays(int key) {
    // The unchecked cast relies on the voices coming from the rig's FakeSoundDevice. -1 means the
    // key has no voice, 0 that it has one that was never started.
    auto* buffer = static_cast<FakeBuffer*>(engine().Voice(key));
    return buffer ? buffer->state->plays : -1;
  }

  // The core's answer to the latest close request; Start does not reset it.
  bool closeAllowed = false;
};

}  // namespace tessarine::fakes
