// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include "platform/FileDialog.h"

namespace tessarine {

// The open and save dialogs: Qt's own file dialog (the same everywhere, and
// one that can refuse a name whose folder does not exist before it closes).
class QtFileDialog : public FileDialog {
 public:
  explicit QtFileDialog(QWidget* parent = nullptr) : owner(parent) {}
  FileDialogResult ChooseOpen(const FileDialogRequest& request) override;
  FileDialogResult ChooseSave(const FileDialogRequest& request) override;

  // Applies a request to a dialog: title, filter, default suffix, mode,
  // initial name, overwrite question.
  static void Configure(QFileDialog& dialog, const FileDialogRequest& request, bool save);
  // The result of a dialog that has closed with the given code.
  static FileDialogResult ResultOf(QFileDialog& dialog, int code);
  // A dialog that keeps itself open while the chosen name's folder is missing.
  static QFileDialog* Create(QWidget* parent);

 private:
  FileDialogResult Run(const FileDialogRequest& request, bool save);
  QPointer<QWidget> owner;
};

}  // namespace tessarine
