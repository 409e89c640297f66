// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// What a file dialog is asked to show. The folder part of the chosen name
// must always exist; a name typed without extension gets defaultExtension.
struct FileDialogRequest {
  std::string title;
  std::string filterText;     // "Setup files (*.tsn)"
  std::string filterPattern;  // "*.tsn"
  std::string initialName;    // empty, a file name or a full path
  std::string defaultExtension;  // "tsn", without the dot
  bool askOverwrite = false;  // save dialogs: ask before replacing a file
};

struct FileDialogResult {
  enum class Outcome { Chosen, Cancelled, Failed };
  Outcome outcome = Outcome::Cancelled;
  std::string path;      // full path of the chosen file
  std::string fileName;  // its last component, with extension
};

// The open and save file dialogs, modal to the main window. GUI thread.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  virtual FileDialogResult ChooseOpen(const FileDialogRequest& request) = 0;
  virtual FileDialogResult ChooseSave(const FileDialogRequest& request) = 0;
};

}  // namespace tessarine
