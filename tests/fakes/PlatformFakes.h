// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted, in-memory stand-ins for the platform services, for tests that
// drive the program's logic without a display.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/AboutDialog.h"
#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"
#include "platform/FileDialog.h"
#include "platform/MicrophoneDialog.h"
#include "platform/Modifiers.h"
#include "platform/Notes.h"
#include "platform/PopupMenu.h"
#include "platform/QuestionDialog.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/SoundOutputDialog.h"
#include "platform/TickSource.h"
#include "platform/TimeSource.h"

// Every stand-in of the tests lives in this one namespace, one per interface.
namespace tessarine::fakes {

// Modifier keys and the mouse button as the test sets them.
class FakeModifiers : public Modifiers {
 public:
  bool IsAltDown() const override { return alt; }
  bool IsCtrlDown() const override { return ctrl; }
  bool IsLeftButtonDown() const override { return leftButton; }
  bool alt = false;
  bool ctrl = false;
  bool leftButton = false;
};

// Collects the notes instead of showing them.
class RecordingNotes : public Notes {
 public:
  void ShowNote(const std::string& text) override { notes.push_back(text); }
  std::vector<std::string> notes;
};

// Answers each question with the next scripted result; asking more questions
// than were scripted answers Cancel (No) and counts as unexpected.
class ScriptedQuestionDialog : public QuestionDialog {
 public:
  struct Asked {
    bool saveChanges;  // false: OkCancel or YesNo
    std::string message;
    bool yesNo = false;
  };
  void Script(int result) { answers.push_back(result); }
  int SaveChanges(const std::string& message) override { return Ask(true, message); }
  int OkCancel(const std::string& message) override { return Ask(false, message); }
  int YesNo(const std::string& message) override { return Ask(false, message, true); }

  std::deque<int> answers;
  std::vector<Asked> asked;
  int unexpected = 0;

 private:
  int Ask(bool saveChanges, const std::string& message, bool yesNo = false) {
    asked.push_back({saveChanges, message, yesNo});
    if (answers.empty()) {
      ++unexpected;
      return kCancel;
    }
    int result = answers.front();
    answers.pop_front();
    return result;
  }
};

// Hands out scripted results and keeps every request; unscripted requests
// are cancelled and counted as unexpected.
class ScriptedFileDialog : public FileDialog {
 public:
  struct Asked {
    bool save;
    FileDialogRequest request;
  };
  void ScriptChosen(const std::string& path, const std::string& fileName) {
    results.push_back({FileDialogResult::Outcome::Chosen, path, fileName});
  }
  void ScriptCancelled() { results.push_back({FileDialogResult::Outcome::Cancelled, {}, {}}); }
  void ScriptFailed() { results.push_back({FileDialogResult::Outcome::Failed, {}, {}}); }

  FileDialogResult ChooseOpen(const FileDialogRequest& request) override { return Ask(false, request); }
  FileDialogResult ChooseSave(const FileDialogRequest& request) override { return Ask(true, request); }

  std::deque<FileDialogResult> results;
  std::vector<Asked> asked;
  int unexpected = 0;

 private:
  FileDialogResult Ask(bool save, const FileDialogRequest& request) {
    asked.push_back({save, request});
    if (results.empty()) {
      ++unexpected;
      return {};
    }
    FileDialogResult result = results.front();
    results.pop_front();
    return result;
  }
};

// A settings store in a map; writes can be made to fail silently, as a
// read-only store does.
class MapSettingsStore : public SettingsStore {
 public:
  void WriteSetting(const std::string& key, const std::string& valueName,
                    const std::string& text) override {
    ++writes;
    if (!writable) return;
    values[{key, valueName}] = text;
  }
  std::string ReadSetting(const std::string& key, const std::string& valueName) override {
    auto it = values.find({key, valueName});
    return it == values.end() ? std::string() : it->second;
  }

  // The program's own key, where its preferences are kept.
  void Set(std::string_view valueName, const std::string& text) { values[{kProgramKey, std::string(valueName)}] = text; }
  std::string Get(std::string_view valueName) const {
    auto it = values.find({kProgramKey, std::string(valueName)});
    return it == values.end() ? std::string() : it->second;
  }
  static constexpr const char* kProgramKey = "Tessarine\\data\\8";

  std::map<std::pair<std::string, std::string>, std::string> values;
  bool writable = true;
  int writes = 0;
};

// A shell with a scripted file system of paths and links, scripted answers
// for web pages and a log of the programs it was asked to start.
class FakeShell : public Shell {
 public:
  bool CanonicalPath(const std::string& path, std::string& full) override {
    auto it = canonical.find(path);
    if (it == canonical.end()) return false;
    full = it->second;
    return true;
  }
  ShortcutResolution ResolveShortcut(const std::string& path, std::string& target) override {
    auto it = shortcuts.find(path);
    if (it == shortcuts.end()) return ShortcutResolution::NotReadable;
    if (it->second.empty()) return ShortcutResolution::NoTarget;
    target = it->second;
    return ShortcutResolution::Resolved;
  }
  int OpenUrl(const std::string& url) override {
    openedUrls.push_back(url);
    return openUrlResult;
  }
  bool BrowserCommandLine(std::string& commandLine) override {
    if (!hasBrowser) return false;
    commandLine = browserCommandLine;
    return true;
  }
  int RunCommandLine(const std::string& commandLine) override {
    commandLines.push_back(commandLine);
    return runResult;
  }
  bool StartProgram(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return startResult;
  }

  std::map<std::string, std::string> canonical;  // path -> full path
  std::map<std::string, std::string> shortcuts;  // link -> target ("" = no target)
  int openUrlResult = 42;
  bool hasBrowser = false;
  std::string browserCommandLine;
  int runResult = 42;
  bool startResult = true;

  std::vector<std::string> openedUrls;
  std::vector<std::string> commandLines;
  std::vector<std::vector<std::string>> started;
};

// Offers two APIs and answers with `answer` (or cancels), remembering what it
// was shown; puts a choice into effect with `useResult` (and `useWhy`).
class FakeSoundOutput : public SoundOutputInfo, public SoundOutputDialog {
 public:
  std::vector<SoundApiEntry> Apis() override { return apis; }
  SoundOutputStatus Status() override { return status; }
  bool Use(const SoundOutputChoice& choice, std::string* why) override {
    used.push_back(choice);
    if (!useResult) *why = useWhy;
    return useResult;
  }
  bool Ask(const std::vector<SoundApiEntry>& shownApis, const SoundOutputStatus& now,
           SoundOutputChoice& choice) override {
    ++asked;
    shownCount = shownApis.size();
    shownStatus = now;
    shownChoice = choice;
    if (!accept) return false;
    choice = answer;
    return true;
  }
  std::vector<SoundApiEntry> apis{{"jack", "JACK", {"system"}, false, {}},
                                  {"pulse", "PulseAudio", {"Default Device", "Null Output"}, true, {}}};
  SoundOutputStatus status{"JACK", 48000, 128, 256, 3, false, ""};
  bool accept = true;
  SoundOutputChoice answer;
  int asked = 0;
  std::size_t shownCount = 0;
  SoundOutputStatus shownStatus;
  SoundOutputChoice shownChoice;
  bool useResult = true;
  std::string useWhy;
  std::vector<SoundOutputChoice> used;
};

// A clipboard in a map; it can refuse to be taken, or to give a format back.
class MapClipboard : public Clipboard {
 public:
  bool Set(const std::vector<Item>& items, const std::string* t) override {
    if (!available) return false;
    formats.clear();
    text.reset();
    for (const auto& i : items) formats[i.format] = i.bytes;
    if (t) text = *t;
    return true;
  }
  bool HasFormat(std::string_view f) override { return formats.find(f) != formats.end(); }
  bool HasText() override { return text.has_value(); }
  bool ReadFormat(std::string_view f, std::vector<std::uint8_t>& bytes) override {
    auto it = formats.find(f);
    if (it == formats.end() || !readable) return false;
    bytes = it->second;
    return true;
  }
  bool ReadText(std::string& t) override {
    if (!text) return false;
    t = *text;
    return true;
  }

  std::map<std::string, std::vector<std::uint8_t>, std::less<>> formats;
  std::optional<std::string> text;
  bool available = true;
  bool readable = true;
};

// Answers the colour dialog with `answer` (or cancels), keeping what it was
// shown; a test may play the user editing the first custom colour.
class ScriptedColorDialog : public ColorDialog {
 public:
  bool Choose(std::uint32_t initial, std::array<std::uint32_t, 16>& custom, std::uint32_t& chosen) override {
    ++opened;
    seenInitial = initial;
    seenCustom = custom;
    if (userEditsFirstCustom) custom[0] = *userEditsFirstCustom;
    if (!accept) return false;
    chosen = answer;
    return true;
  }
  bool accept = true;
  std::uint32_t answer = 0;
  int opened = 0;
  std::uint32_t seenInitial = 0;
  std::array<std::uint32_t, 16> seenCustom{};
  std::optional<std::uint32_t> userEditsFirstCustom;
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
    if (onTrack) onTrack();
    if (choices.empty()) return 0;
    const int c = choices.front();
    choices.pop_front();
    return c;
  }
  const MenuItem* Find(int id) const {
    for (const auto& i : shown.back().items)
      if (!i.separator && i.id == id) return &i;
    return nullptr;
  }
  std::vector<Shown> shown;
  std::deque<int> choices;
  std::function<void()> onTrack;
};

class FakeAbout : public AboutDialog {
 public:
  void Show() override { ++shown; }
  int shown = 0;
};

// Ticks when the test says: one at a time (Tick), or, counting (now set to
// 0 or more), the ticks the window schedules up to a limit (DeliverUpTo).
// Keeps a log of what it was asked.
class FakeTicks : public TickSource {
 public:
  TickCaps Caps() const override { return caps; }
  bool Start(std::uint32_t periodMs, TickSink& s) override {
    period = periodMs;
    sink = &s;
    ++starts;
    log.push_back("start");
    return true;
  }
  void Stop() override {
    ++stops;
    sink = nullptr;
    log.push_back("stop");
  }
  void SetTicksNeeded(bool n) override {
    needed = n;
    log.push_back(n ? "needed" : "idle");
  }
  std::int64_t TickNow() const override { return now; }
  void ScheduleTick(std::int64_t tick) override { scheduled = tick; }
  void Tick() {
    if (sink) sink->OnTick();
  }
  // Delivers the ticks the window asks for up to `limit`, as the tick thread
  // would; returns how many it delivered.
  int DeliverUpTo(std::int64_t limit) {
    int delivered = 0;
    while (needed && sink != nullptr && scheduled != kNoTick && std::max(scheduled, now + 1) <= limit) {
      now = std::max(scheduled, now + 1);
      sink->OnTick();
      ++delivered;
    }
    if (now < limit) now = limit;
    return delivered;
  }
  TickCaps caps;
  std::uint32_t period = 0;
  TickSink* sink = nullptr;
  int starts = 0;
  int stops = 0;
  bool needed = false;
  std::int64_t now = -1;      // -1: a source that does not count
  std::int64_t scheduled = 0;  // every tick until told otherwise
  std::vector<std::string> log;
};

// Scripted counters: by default no time-stamp counter and a microsecond
// counter the test moves. With hasTsc the time-stamp counter returns queued
// readings (then its last value again); counterStep advances the counter on
// every read.
class FakeTime : public TimeSource {
 public:
  bool HasTsc() override { return hasTsc; }
  std::int64_t ReadTsc() override {
    if (!tscReads.empty()) {
      tsc = tscReads.front();
      tscReads.pop_front();
    }
    return tsc;
  }
  std::int64_t CounterFrequency() override { return frequency; }
  std::int64_t ReadCounter() override { return counter += counterStep; }
  bool RaisePriority() override {
    log.push_back("raise");
    return false;
  }
  void RestorePriority() override { log.push_back("restore"); }

  bool hasTsc = false;
  std::deque<std::int64_t> tscReads;
  std::int64_t tsc = 0;
  std::int64_t frequency = 1000000;  // microseconds
  std::int64_t counter = 0;
  std::int64_t counterStep = 0;
  std::vector<std::string> log;
};

// The microphone's control: keeps what was applied, in order; `sources` and
// `status` are what it answers.
class RecordingMicrophoneControl final : public MicrophoneControl {
 public:
  std::vector<std::string> Sources() override { return sources; }
  MicrophoneChoice Current() override { return now; }
  void Apply(const MicrophoneChoice& choice) override {
    now = choice;
    applied.push_back(choice);
  }
  MicrophoneStatus Status() override { return status; }
  std::vector<std::string> sources{"desk"};
  MicrophoneStatus status;
  MicrophoneChoice now;
  std::vector<MicrophoneChoice> applied;
};

}  // namespace tessarine::fakes
