// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted, in-memory stand-ins for the platform services, for tests that
// drive the program's logic without a display.
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileDialog.h"
#include "platform/Notes.h"
#include "platform/QuestionDialog.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/SoundOutputDialog.h"

namespace tessarine::fakes {

// Collects the notes instead of showing them.
class RecordingNotes : public Notes {
 public:
  void ShowNote(const std::string& text) override { notes.push_back(text); }
  std::vector<std::string> notes;
};

// Answers each question with the next scripted result; asking more questions
// than were scripted answers Cancel and counts as unexpected.
class ScriptedQuestionDialog : public QuestionDialog {
 public:
  struct Asked {
    bool saveChanges;  // false: OkCancel
    std::string message;
  };
  void Script(int result) { answers.push_back(result); }
  int SaveChanges(const std::string& message) override { return Ask(true, message); }
  int OkCancel(const std::string& message) override { return Ask(false, message); }

  std::deque<int> answers;
  std::vector<Asked> asked;
  int unexpected = 0;

 private:
  int Ask(bool saveChanges, const std::string& message) {
    asked.push_back({saveChanges, message});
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

// Offers two APIs and answers with `answer` (or cancels), remembering what it was shown.
class FakeSoundOutput : public SoundOutputInfo, public SoundOutputDialog {
 public:
  std::vector<SoundApiEntry> Apis() override { return apis; }
  SoundOutputStatus Status() override { return status; }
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
};

}  // namespace tessarine::fakes
