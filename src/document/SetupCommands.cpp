// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/SetupCommands.h"

#include "document/SoundFolder.h"
#include "platform/FileDialog.h"
#include "platform/MainWindowHost.h"
#include "platform/Notes.h"
#include "platform/QuestionDialog.h"
#include "platform/Shell.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"

namespace tessarine {

namespace {

// Carries out the document commands on the setup, engine and dialogs given to Wire, which must
// come first. OpenSetup and OpenPath meet in OpenSetupFile, which reads the file, finds its sound
// folder or asks for one, then refreshes controls and title. SaveSetup turns to SaveSetupAs while
// the setup has no path. The two prompts go by the setup's modified flag, before and after saving,
// as the save commands return nothing.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Walks back from the end to the last separator of either kind: "/songs/a.tsn" gives "a.tsn", and
// a path ending in a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return path.substr(start);
}

std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Only the last dot counts, so "a.b.tsn" becomes "a.b"; a name whose only dot comes first, like
  // ".tsn", is kept whole rather than emptied.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The last three characters, compared exactly.
bool EndsWith(const std::string& path, std::string_view tail) {
  // The size test must come first: for a path shorter than the tail the unsigned subtraction would
  // wrap around.
  return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

FileDialogRequest SetupRequest(std::string_view title, const std::string& initialName, bool save) {
  FileDialogRequest r;
  r.title = std::string(title);
  r.filterText = std::string(kSetupDialogFilter);
  r.filterPattern = std::string(kSetupPattern);
  r.initialName = initialName;
  r.defaultExtension = "tsn";
  r.askOverwrite = save;
  return r;
}

}  // namespace

// The wiring is copied but the objects behind its pointers are not, so they must outlive the use
// of the commands.
void SetupCommands::Wire(const SetupCommandsWiring& wiring) { w = wiring; }

void SetupCommands::Note(std::string_view text) {
  if (w.notes) w.notes->ShowNote(std::string(text));
}

bool SetupCommands::Busy(const std::function<bool()>& load) {
  if (w.window) w.window->SetBusy(true);
  const bool ok = load();
  if (w.window) w.window->SetBusy(false);
  return ok;
}

std::string SetupCommands::TitleText(const std::string& fileTitle, const std::string& soundFolderTitle) {
  return fileTitle + "  using:  " + soundFolderTitle;
}

void SetupCommands::UpdateTitle() {
  // Names taken from the disk may be bytes of another code page: shown as a
  // stored path is read, never as broken characters.
  if (IsWired() && w.window)
    w.window->SetTitle(FolderBytesToUtf8(TitleText(w.setup->fileTitle, w.setup->soundFolderTitle)));
}

void SetupCommands::OpenSetup(const std::string& requested) {
  if (!IsWired()) return;
  if (!requested.empty()) {
    OpenSetupFile(requested, nullptr);
    return;
  }
  const FileDialogResult r = w.fileDialogs->ChooseOpen(SetupRequest("Open Setup", "", false));
  // Cancelling is silent; only a dialog that failed is told about. Either way the current setup
  // stays as it is.
  if (r.outcome != FileDialogResult::Outcome::Chosen) {
    if (r.outcome == FileDialogResult::Outcome::Failed) Note(setup_message::kProblemOpening);
    return;
  }
  OpenSetupFile(r.path, &r.fileName);
}

void SetupCommands::OpenSetupFile(const std::string& path, const std::string* chosenName) {
  Setup& s = *w.setup;
  // A file that cannot be read, is damaged or no setup at all has been told
  // about, and a newer one the user did not want forced open was declined:
  // either left everything as it was, the names and the modified flag too.
  // The next Save must not write this setup over the file the user may be
  // trying to recover.
  if (!ReadSetupFile(path, s, *w.performance, *w.notes, w.colors, w.questions)) return;
  // Set before the folder is looked for, since a relative sound folder is tried beside the setup
  // file first: with "/songs/a.tsn", a stored "drums" is tried as "/songs/drums".
  s.filePath = path;
  if (chosenName) s.fileTitle = *chosenName;
  // Loading a folder marks the setup modified, and LocateSoundFolder clears the mark again when it
  // succeeds, so a setup just opened does not ask to be saved.
  const bool found = Busy([&] { return LocateSoundFolder(s, *w.engine, *w.soundList, *w.notes); });
  if (found) {
    UpdateTitle();
  } else {
    const std::string question = std::string(setup_message::kLocateFolderStart) +
                                 FolderBytesToUtf8(s.soundFolder) + std::string(setup_message::kLocateFolderEnd);
    if (w.questions->OkCancel(question) == QuestionDialog::kOk) {
      // Marked before the dialog opens, so the setup counts as changed even if the user then
      // cancels the choice.
      s.modified = true;
      ChooseSoundFolder();
    }
  }
  if (w.refreshAll) w.refreshAll();
  // The final title comes from the path whichever way the file was opened, replacing the dialog's
  // name: "/songs/a.tsn" is shown as "a".
  s.fileTitle = WithoutExtension(FileNameOf(path));
  UpdateTitle();
}

void SetupCommands::SaveSetup() {
  if (!IsWired()) return;
  if (w.setup->filePath.empty()) {
    SaveSetupAs();
    return;
  }
  WriteSetupFile(w.setup->filePath, *w.setup, *w.performance, *w.notes, setup_message::kSaveFailed);
}

void SetupCommands::SaveSetupAs() {
  if (!IsWired()) return;
  Setup& s = *w.setup;
  // The current path is offered as the initial name; it is empty for a setup that has never had a
  // file.
  const FileDialogResult r = w.fileDialogs->ChooseSave(SetupRequest("Save Setup", s.filePath, true));
  if (r.outcome != FileDialogResult::Outcome::Chosen) {
    if (r.outcome == FileDialogResult::Outcome::Failed) Note(setup_message::kProblemSaving);
    return;
  }
  s.filePath = r.path;
  s.fileTitle = r.fileName;
  // A file that cannot be written is told about as Save does; the title
  // follows the names either way, since a later Save writes there.
  WriteSetupFile(s.filePath, s, *w.performance, *w.notes, setup_message::kSaveFailed);
  UpdateTitle();
}

bool SetupCommands::PromptSaveChanges() {
  if (!IsWired() || !w.setup->modified) return true;
  const int answer = w.questions->SaveChanges("Save changes to \"" + w.setup->fileTitle + "\"?");
  if (answer == QuestionDialog::kCancel) return false;
  if (answer == QuestionDialog::kDontSave) return true;
  SaveSetup();
  // SaveSetup returns no result, so the flag decides: after a cancelled Save dialog it is still
  // set, and the caller must not go on.
  return !w.setup->modified;
}

bool SetupCommands::PromptSaveBeforeOpen() {
  if (!IsWired() || !w.setup->modified) return true;
  // Judged by the title, not the path: a setup without a title goes through the Save dialog even
  // if it has a path.
  const bool untitled = w.setup->fileTitle.empty();
  const std::string name = untitled ? std::string(setup_message::kUntitled) : w.setup->fileTitle;
  const int answer = w.questions->SaveChanges("Save changes to\n\"" + name + "\"?");
  if (answer == QuestionDialog::kCancel) return false;
  if (answer == QuestionDialog::kDontSave) return true;
  if (untitled)
    SaveSetupAs();
  else
    SaveSetup();
  return !w.setup->modified;
}

bool SetupCommands::ChooseSoundFolder() {
  if (!IsWired()) return false;
  FileDialogRequest request;
  request.title = "Import Sounds";
  request.filterText = std::string(kWaveDialogFilter);
  request.filterPattern = std::string(kWavePattern);
  request.defaultExtension = "wav";
  const FileDialogResult r = w.fileDialogs->ChooseOpen(request);
  if (r.outcome != FileDialogResult::Outcome::Chosen) return false;
  // Stored before the load because ReloadSoundFolder takes its path from the setup. The title is
  // set here too, as loading a folder does not touch it.
  w.setup->soundFolder = FolderOfFile(r.path);
  w.setup->soundFolderTitle = FolderTitle(w.setup->soundFolder);
  UpdateTitle();
  return ReloadSoundFolder();
}

bool SetupCommands::LoadSoundFolder(const std::string& path) {
  if (!IsWired()) return false;
  return Busy([&] { return tessarine::LoadSoundFolder(*w.setup, *w.engine, *w.soundList, *w.notes, path); });
}

bool SetupCommands::ReloadSoundFolder() {
  if (!IsWired()) return false;
  return Busy([&] { return tessarine::ReloadSoundFolder(*w.setup, *w.engine, *w.soundList, *w.notes); });
}

bool SetupCommands::ResolveShortcut(const std::string& path, std::string& target) {
  if (!IsWired()) return false;
  // A shortcut without a target is told about, while one that cannot be read is passed over
  // silently. Only a resolved one returns true.
  switch (w.shell->ResolveShortcut(path, target)) {
    case ShortcutResolution::Resolved:
      return true;
    case ShortcutResolution::NoTarget:
      Note(setup_message::kGetPathFailed);
      return false;
    case ShortcutResolution::NotReadable:
      break;
  }
  return false;
}

bool SetupCommands::CanonicalPath(const std::string& path, std::string& full) {
  if (!IsWired()) return false;
  if (w.shell->CanonicalPath(path, full)) return true;
  Note(setup_message::kPathNotFound);
  return false;
}

void SetupCommands::OpenPath(const std::string& given) {
  // Asked before the path is examined, so cancelling leaves the current setup alone.
  if (!IsWired() || !PromptSaveChanges()) return;
  std::string path = given;
  // The shortcut is followed before the ending is tested, so the test below applies to its target:
  // "a.lnk" leading to "/songs/a.tsn" is opened, one leading to a sound file is ignored without a
  // note.
  if (EndsWith(path, "LNK") || EndsWith(path, "lnk")) {
    std::string target;
    if (!ResolveShortcut(path, target)) return;
    path = target;
  }
  if (!EndsWith(path, "tsn") && !EndsWith(path, "TSN")) return;
  std::string full;
  // A path that cannot be resolved stops here, with CanonicalPath having shown the note, and the
  // open setup is kept.
  if (!CanonicalPath(path, full)) return;
  OpenSetupFile(full, nullptr);
}

}  // namespace tessarine
