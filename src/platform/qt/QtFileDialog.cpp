// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

namespace tessarine {

namespace {

// Runs Qt's file dialog for an open or save request and turns the pick into a result. ChooseOpen
// and ChooseSave differ only in the flag they give Run, which creates the dialog, lets Configure
// fill it, blocks in exec and passes the exit code to ResultOf. The accept override keeps the
// dialog open while the chosen name's folder is missing.
class FolderCheckingDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty()) {
      const QFileInfo info(chosen.first());
      // A typed folder name only changes the folder, which QFileDialog does itself.
      if (!info.isDir() && !info.absoluteDir().exists()) {
        QMessageBox::warning(this, windowTitle(),
                             tr("%1\nThe folder does not exist.\nCheck the name and try again.")
                                 .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
        // Leaving without the base accept keeps the dialog open for another try.
        return;
      }
    }
    QFileDialog::accept();
  }
};

// Qt reads the patterns from the brackets of a filter, so "Sounds" with "*.wav" becomes "Sounds
// (*.wav)", while a text that already holds "(*.wav)" stays as it is.
QString FilterOf(const FileDialogRequest& request) {
  const QString text = QString::fromStdString(request.filterText);
  const QString pattern = QString::fromStdString(request.filterPattern);
  if (pattern.isEmpty() || text.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))) return text;
  return text + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

// Listing a kernel pseudo file system can stop the dialog for good (reading
// some of its files never returns), so the dialog never opens in one.
bool InPseudoFileSystem(const QString& folder) {
  // Made absolute and cleaned first, so that /tmp/../proc is recognised as /proc.
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // The added slash keeps a folder such as /device from counting as /dev.
  for (const QLatin1String root : {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev")})
    if (path == root || path.startsWith(root + QLatin1Char('/'))) return true;
  return false;
}

}  // namespace

QFileDialog* QtFileDialog::Create(QWidget* parent) { return new FolderCheckingDialog(parent); }

void QtFileDialog::Configure(QFileDialog& dialog, const FileDialogRequest& request, bool save) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.askOverwrite);
  dialog.setWindowTitle(QString::fromStdString(request.title));
  dialog.setNameFilter(FilterOf(request));
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Only the folder must exist; a missing file is the caller's to report.
  dialog.setFileMode(QFileDialog::AnyFile);
  QString initial = QString::fromStdString(request.initialName);
  const bool initialInPseudo = !initial.isEmpty() && InPseudoFileSystem(QFileInfo(initial).absolutePath());
  dialog.setDirectory(initialInPseudo || InPseudoFileSystem(QDir::currentPath()) ? QDir::home() : QDir::current());
  // Only the bare name is kept, so that selectFile does not lead back there: /proc/a.wav is
  // offered as a.wav in the home folder.
  if (initialInPseudo) initial = QFileInfo(initial).fileName();
  if (!initial.isEmpty()) dialog.selectFile(initial);
}

FileDialogResult QtFileDialog::ResultOf(QFileDialog& dialog, int code) {
  FileDialogResult result;
  const QStringList chosen = dialog.selectedFiles();
  // Cancelling, or no name at all, gives the result as it was default-made.
  if (code != QDialog::Accepted || chosen.isEmpty()) return result;
  const QFileInfo info(chosen.first());
  result.outcome = FileDialogResult::Outcome::Chosen;
  result.path = QDir::toNativeSeparators(info.absoluteFilePath()).toStdString();
  result.fileName = info.fileName().toStdString();
  return result;
}

FileDialogResult QtFileDialog::Run(const FileDialogRequest& request, bool save) {
  // If the parent has been destroyed, owner is null and the dialog opens without one.
  std::unique_ptr<QFileDialog> dialog(Create(owner.data()));
  Configure(*dialog, request, save);
  return ResultOf(*dialog, dialog->exec());
}

FileDialogResult QtFileDialog::ChooseOpen(const FileDialogRequest& request) { return Run(request, false); }
FileDialogResult QtFileDialog::ChooseSave(const FileDialogRequest& request) { return Run(request, true); }

}  // namespace tessarine
