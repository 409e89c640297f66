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

namespace tessarine::window_test {

// The real window's part: widget and panel host, and the top-level window.
class FakeWindow : public WidgetHost, public PanelHost, public MainWindowHost {
 public:
  void InvalidateRect(const Rect&, bool) override { ++invalidations; }
  // There is no surface to draw on, so a caller gets null and has to cope with that.
  std::unique_ptr<Canvas> AcquireCanvas() override { return nullptr; }
  // Keeps the address, not the image: the cursor passed in must still exist when a test reads it.
  void SetCursor(const CursorImage& c) override { cursor = &c; }
  void CaptureMouse() override {}
  void ReleaseMouse() override {}
  const Modifiers& GetModifiers() const override { return modifiers; }
  std::unique_ptr<EditControl> CreateEditControl(int id, ColorRef, ColorRef, const Rect& rect, std::string_view,
                                                 EditControlOwner* owner) override {
    auto edit = std::make_unique<FakeEditControl>(id, rect, owner);
    // The caller owns the control; this raw pointer dangles once the caller destroys it. A second
    // control with the same id replaces the first here.
    edits[id] = edit.get();
    return edit;
  }
  std::unique_ptr<ListBoxControl> CreateListBoxControl(int, const Rect&) override {
    auto l = std::make_unique<fakes::FakeListBoxControl>();
    list = l.get();
    return l;
  }
  void RemoveTabStop(EditControl&) override {}

  void SetTitle(const std::string& t) override { title = t; }
  void SetFocusToWindow() override {
    windowFocused = true;
    ++focusCalls;
  }
  bool WindowHasFocus() const override { return windowFocused; }
  void RedrawAll() override { ++redraws; }
  // Runs onClose inside the call, so the close decision is made before this returns. Nothing is
  // destroyed here.
  void RequestClose() override {
    ++closeRequests;
    if (onClose) onClose();
  }
  void CursorClientPosition(int& x, int& y) const override {
    x = cursorX;
    y = cursorY;
  }
  void SetBusy(bool busy) override { busyLog.push_back(busy); }
  // A field can hold the focus only while the window itself does not, so fieldSelection counts for
  // nothing when windowFocused is true.
  bool FocusedFieldHasSelection() const override { return !windowFocused && fieldSelection; }
  bool CopyFromFocusedField() override {
    ++fieldCopies;
    return true;
  }
  bool PasteIntoFocusedField() override {
    ++fieldPastes;
    return true;
  }

  FakeModifiers modifiers;
  std::map<int, FakeEditControl*> edits;
  fakes::FakeListBoxControl* list = nullptr;
  const CursorImage* cursor = nullptr;
  int invalidations = 0;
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

// A clipboard in a map; it can refuse to be taken.
class FakeClipboard : public Clipboard {
 public:
  bool Set(const std::vector<Item>& items, const std::string* t) override {
    // Refusing comes before clearing: a failed Set leaves the earlier contents in place.
    if (!available) return false;
    formats.clear();
    text.reset();
    // If a format occurs twice, the later item wins. A null t leaves the clipboard without text,
    // since the old text was dropped above.
    for (const auto& i : items) formats[i.format] = i.bytes;
    if (t) text = *t;
    return true;
  }
  bool HasFormat(std::string_view f) override { return formats.count(std::string(f)) != 0; }
  bool HasText() override { return text.has_value(); }
  bool ReadFormat(std::string_view f, std::vector<std::uint8_t>& bytes) override {
    auto it = formats.find(std::string(f));
    // With readable false a format is still listed by HasFormat but cannot be read, and bytes
    // stays untouched. ReadText does not look at readable.
    if (it == formats.end() || !readable) return false;
    bytes = it->second;
    return true;
  }
  bool ReadText(std::string& t) override {
    if (!text) return false;
    t = *text;
    return true;
  }

  std::map<std::string, std::vector<std::uint8_t>> formats;
  std::optional<std::string> text;
  bool available = true;
  bool readable = true;
};

// Shows nothing; answers each menu with the next scripted choice (none
// when unscripted) and keeps what was shown.
class FakeMenus : public PopupMenus {
 public:
  struct Shown {
    std::vector<MenuItem> items;
    int x;
    int y;
  };
  int Track(const std::vector<MenuItem>& items, int x, int y) override {
    shown.push_back({items, x, y});
    // Runs after the menu is recorded and before the choices are looked at, so the callback can
    // call Find on this menu and still queue the answer to it.
    if (onTrack) onTrack();
    if (choices.empty()) return 0;
    const int c = choices.front();
    choices.pop_front();
    return c;
  }
  // Looks in the menu shown last, so Track must have run at least once. The result points into
  // shown and is lost when that is cleared.
  const MenuItem* Find(int id) const {
    for (const auto& i : shown.back().items)
      if (!i.separator && i.id == id) return &i;
    return nullptr;
  }
  std::vector<Shown> shown;
  std::deque<int> choices;
  std::function<void()> onTrack;
};

class FakeColorDialog : public ColorDialog {
 public:
  bool Choose(std::uint32_t, std::array<std::uint32_t, 16>&, std::uint32_t& chosen) override {
    ++opened;
    // A cancelled dialog leaves chosen as the caller had it.
    if (!accept) return false;
    chosen = answer;
    return true;
  }
  bool accept = true;
  std::uint32_t answer = 0;
  int opened = 0;
};

class FakeAbout : public AboutDialog {
 public:
  void Show() override { ++shown; }
  int shown = 0;
};

class FakeTicks : public TickSource {
 public:
  TickCaps Caps() const override { return {}; }
  // No thread is started: the sink is kept, and ticks reach it when a test calls DeliverUpTo or
  // the sink itself.
  bool Start(std::uint32_t periodMs, TickSink& s) override {
    period = periodMs;
    sink = &s;
    ++starts;
    return true;
  }
  // Counts only; sink, needed and scheduled keep their values.
  void Stop() override { ++stops; }
  void SetTicksNeeded(bool n) override { needed = n; }
  std::int64_t TickNow() const override { return now; }
  void ScheduleTick(std::int64_t tick) override { scheduled = tick; }
  // Counting (now set to 0 or more): delivers the ticks the window asks for
  // up to `limit`, as the tick thread would; returns how many it delivered.
  int DeliverUpTo(std::int64_t limit) {
    int delivered = 0;
    // Each pass reads needed and scheduled again, since OnTick may change them. A tick in the past
    // is due at now + 1: with now 0, scheduled left at 0 and limit 3, ticks 1, 2 and 3 are
    // delivered; with scheduled left at 10 and limit 12, ticks 10, 11 and 12.
    while (needed && sink != nullptr && scheduled != kNoTick && std::max(scheduled, now + 1) <= limit) {
      // Set before OnTick, so TickNow gives the sink the tick being delivered.
      now = std::max(scheduled, now + 1);
      sink->OnTick();
      ++delivered;
    }
    // Time passes even when no tick was due, so the next call counts from limit.
    if (now < limit) now = limit;
    return delivered;
  }
  std::uint32_t period = 0;
  TickSink* sink = nullptr;
  int starts = 0;
  int stops = 0;
  bool needed = false;
  std::int64_t now = -1;      // -1: a source that does not count
  std::int64_t scheduled = 0;  // every tick until told otherwise
};

// No time-stamp counter; a microsecond counter the test moves.
class FakeTime : public TimeSource {
 public:
  bool HasTsc() override { return false; }
  std::int64_t ReadTsc() override { return 0; }
  // At this frequency 1500 in counter reads as 1.5 ms.
  std::int64_t CounterFrequency() override { return 1000000; }
  std::int64_t ReadCounter() override { return counter; }
  bool RaisePriority() override { return false; }
  void RestorePriority() override {}
  std::int64_t counter = 0;
};

// The local file system's paths; programs are never started.
class LocalShell : public fakes::FakeShell {
 public:
  bool CanonicalPath(const std::string& path, std::string& full) override {
    return LocalPaths::CanonicalPath(path, full);
  }
  ShortcutResolution ResolveShortcut(const std::string& path, std::string& target) override {
    // Scripted shortcuts come first; a path without a script is resolved on the real file system.
    if (shortcuts.count(path)) return FakeShell::ResolveShortcut(path, target);
    return LocalPaths::ResolveShortcut(path, target);
  }
};

// A scratch folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp writes the unique name over the six X's, so this must be a writable array and not a
    // literal.
    char name[] = "/tmp/tessarine-window-XXXXXX";
    path = mkdtemp(name);
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The error_code form reports a failed removal through ec instead of throwing from the
    // destructor.
    std::filesystem::remove_all(path, ec);
  }
  std::string Sub(const std::string& relative) const { return path + "/" + relative; }
  std::string MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(Sub(relative));
    return Sub(relative);
  }
  // A short sound file.
  void WriteWav(const std::string& relative) const {
    // 441 equal samples at 44100 Hz last 10 ms.
    const auto bytes = test::Pcm16File(std::vector<std::int16_t>(441, 1000), 1, 44100);
    WriteBytes(relative, bytes);
  }
  void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    // Replaces an existing file but makes no folders: the parent must exist, or nothing is
    // written.
    std::ofstream out(Sub(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string path;
};

// The fakes are declared before main, so main is destroyed first and its service pointers stay
// valid until then. Those pointers and the onClose capture refer to this object, so a rig must
// stay where it was built.
struct WindowRig {
  FakeWindow window;
  fakes::RecordingNotes notes;
  fakes::ScriptedQuestionDialog questions;
  fakes::ScriptedFileDialog files;
  FakeColorDialog colorDialog;
  FakeClipboard clipboard;
  fakes::MapSettingsStore settings;
  LocalShell shell;
  FakeMenus menus;
  FakeAbout about;
  fakes::FakeSoundOutput soundOutput;
  FakeTicks ticks;
  FakeTime time;
  test::FakeSoundDevice device;
  ScratchFolder scratch;
  // This and startAtOnce are read by Services, so a change takes effect at the next Start.
  bool withDevice = true;
  bool startAtOnce = false;
  std::unique_ptr<MainWindow> main;

  MainWindowServices Services() {
    MainWindowServices s;
    s.widgetHost = &window;
    s.windowHost = &window;
    s.notes = &notes;
    s.questions = &questions;
    s.fileDialogs = &files;
    s.colorDialog = &colorDialog;
    s.clipboard = &clipboard;
    s.settings = &settings;
    s.shell = &shell;
    s.menus = &menus;
    s.about = &about;
    s.soundInfo = &soundOutput;
    s.soundDialog = &soundOutput;
    s.ticks = &ticks;
    s.timeSource = &time;
    s.device = withDevice ? &device : nullptr;
    s.startAtOnce = startAtOnce;
    // An installed copy with no system-wide entry: the window registers it.
    scratch.MakeFolder("tess arine/bin");
    // Needs the folder made just above. Services runs on every Start, so the program file is
    // written anew while files under "data" survive a restart.
    scratch.WriteBytes("tess arine/bin/tessarine", {0x7f, 'E', 'L', 'F'});
    s.programPath = scratch.Sub("tess arine/bin/tessarine");
    s.dataHome = scratch.Sub("data");
    s.systemDataDirs = {scratch.Sub("system")};
    return s;
  }

  // A new window core, the previous one (if any) destroyed first, as a
  // restart of the program with the same settings store.
  bool Start(const std::vector<std::string>& args = {}) {
    // Assigning the new core directly would build it while the old one still lived, with both
    // using the same fakes.
    main.reset();
    // Focus starts afresh, but counters, logs and settings carry over; compare counts with their
    // values before a restart.
    window.windowFocused = false;
    main = std::make_unique<MainWindow>(Services());
    // Set before Create, so a close request made during creation is answered too. It reads main
    // when called, and so reaches the current core.
    window.onClose = [this] { closeAllowed = main->OnClose(); };
    return main->Create(args);
  }

  // This and the accessors below need Start first; main is null until then.
  Setup& setup() { return main->GetSetup(); }
  SoundEngine& engine() { return main->GetEngine(); }
  ControlPanel& panel() { return *main->GetPanel(); }
  CommandBar& bar() { return *main->GetCommandBar(); }

  // A sound folder with n short sounds "s1.wav".."sn.wav".
  std::string MakeKit(const std::string& relative, int n) {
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
    // 0 means "same as vk", so a character key of 0 cannot be sent.
    m.characterKey = characterKey != 0 ? characterKey : vk;
    m.repeat = repeat;
    m.ctrl = ctrl;
    main->PreTranslateKey(m);
  }
  void Command(int id) { bar().OnCommand(id); }

  // Times the key's voice was started.
  int Plays(int key) {
    auto* buffer = static_cast<test::FakeBuffer*>(engine().Voice(key));
    // -1 means the key has no voice, 0 a voice never started. The cast holds only for voices made
    // by the fake device.
    return buffer ? buffer->state->plays : -1;
  }

  // The answer to the latest close request; Start does not reset it.
  bool closeAllowed = false;
};

}  // namespace tessarine::window_test
