// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace tessarine {

class ColorApplier;
class FileDialog;
class MainWindowHost;
class Notes;
class Performance;
class QuestionDialog;
class Setup;
class Shell;
class SoundEngine;
class SoundListPort;

namespace setup_message {
inline constexpr std::string_view kProblemOpening = "Problem Opening File";
inline constexpr std::string_view kProblemSaving = "Problem Saving File";
inline constexpr std::string_view kSaveFailed = "problem.";
inline constexpr std::string_view kPathNotFound = "Path not found.";
inline constexpr std::string_view kGetPathFailed = "GetPath failed!";
inline constexpr std::string_view kLocateFolderStart = "Problem locating sound directory:\n";
inline constexpr std::string_view kLocateFolderEnd = "\nDo you want to try and find it?";
inline constexpr std::string_view kUntitled = "Untitled";
}  // namespace setup_message

inline constexpr std::string_view kSetupDialogFilter = "Setup files (*.tsn)";
inline constexpr std::string_view kSetupPattern = "*.tsn";
inline constexpr std::string_view kWaveDialogFilter = "Wave files (*.wav)";
inline constexpr std::string_view kWavePattern = "*.wav";

// What the document commands reach. All must be set except colors (the
// colours a setup file brings are then only stored in the setup) and
// refreshAll (then nothing is refreshed after an open).
struct SetupCommandsWiring {
  Setup* setup = nullptr;
  SoundEngine* engine = nullptr;
  SoundListPort* soundList = nullptr;
  Performance* performance = nullptr;
  Notes* notes = nullptr;
  QuestionDialog* questions = nullptr;
  FileDialog* fileDialogs = nullptr;
  Shell* shell = nullptr;
  MainWindowHost* window = nullptr;
  ColorApplier* colors = nullptr;
  // Fills the key grid numbers and every control from the setup.
  std::function<void()> refreshAll;
};

// The document commands: open, save, save as, the two save-changes prompts,
// choosing and loading the sound folder, paths from the command line or a
// drop, and the window title. Until wired every operation does nothing (the
// prompts then let the caller go on). GUI thread.
class SetupCommands {
 public:
  void Wire(const SetupCommandsWiring& wiring);
  bool IsWired() const { return w.setup != nullptr; }

  // An empty path asks for the file.
  void OpenSetup(const std::string& path);
  void SaveSetup();
  void SaveSetupAs();
  // True when the caller may go on: nothing to save, saved, or not wanted.
  bool PromptSaveChanges();
  // The prompt of the Open command.
  bool PromptSaveBeforeOpen();
  // "Import Sounds": the folder of the chosen sound file becomes the sound folder.
  bool ChooseSoundFolder();
  bool LoadSoundFolder(const std::string& path);
  bool ReloadSoundFolder();
  // A path from the command line or a dropped file; shortcuts are followed.
  void OpenPath(const std::string& path);
  bool ResolveShortcut(const std::string& path, std::string& target);
  bool CanonicalPath(const std::string& path, std::string& full);
  void UpdateTitle();

  // The title text for a setup and folder name.
  static std::string TitleText(const std::string& fileTitle, const std::string& soundFolderTitle);

 private:
  void Note(std::string_view text);
  // Reads path and, when it could be read, makes it the setup's file (named
  // chosenName until the read, when given) and loads its sound folder.
  void OpenSetupFile(const std::string& path, const std::string* chosenName);
  // Runs a sound-folder load under the busy cursor.
  bool Busy(const std::function<bool()>& load);

  SetupCommandsWiring w;
};

}  // namespace tessarine
