// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtFileDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// The last field is the overwrite question, so a save request asks before replacing a file and an
// open request does not.
FileDialogRequest SetupRequest(const char* title, bool save, const std::string& initial = {}) {
  return {title, "Setup files (*.tsn)", "*.tsn", initial, "tsn", save};
}

class QtFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::EnsureQtApp();
    ASSERT_TRUE(dir.isValid());
  }
  // Types name into the open dialog and presses its accept button.
  static void TypeAndAccept(QWidget* w, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // This object name belongs to Qt's own widget dialog; a native dialog has no such child, so
    // the helper needs Create to return the widget kind.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();  // public in QDialog, virtual
  }
  QTemporaryDir dir;
};

TEST_F(QtFileDialogTest, RequestsSetTitleFilterSuffixModeAndOverwriteQuestion) {
  struct Case {
    FileDialogRequest request;
    bool save;
    QString filter;
  };
  // A filter name that already shows its pattern is used as it is. The last case lacks one, so
  // "Pictures" becomes "Pictures (*.png)".
  for (const Case& c : {Case{SetupRequest("Open Setup", false), false, "Setup files (*.tsn)"},
                        Case{SetupRequest("Save Setup", true), true, "Setup files (*.tsn)"},
                        Case{{"Import Sounds", "Wave files (*.wav)", "*.wav", "", "wav", false}, false,
                             "Wave files (*.wav)"},
                        Case{{"Other", "Pictures", "*.png", "", "png", false}, false, "Pictures (*.png)"}}) {
    std::unique_ptr<QFileDialog> dialog(QtFileDialog::Create(nullptr));
    QtFileDialog::Configure(*dialog, c.request, c.save);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.request.title);
    EXPECT_EQ(dialog->nameFilters(), QStringList{c.filter});
    EXPECT_EQ(dialog->defaultSuffix().toStdString(), c.request.defaultExtension);
    EXPECT_EQ(dialog->acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Qt's option has the opposite sense: it is set when the question is not wanted.
    EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !c.request.askOverwrite);
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
  }
}

TEST_F(QtFileDialogTest, TheInitialFullPathOpensItsFolderWithItsName) {
  // The file is never created, so the path has to be split into folder and name without relying on
  // the file being there.
  const QString existing = dir.filePath("old song.tsn");
  std::unique_ptr<QFileDialog> dialog(QtFileDialog::Create(nullptr));
  QtFileDialog::Configure(*dialog, SetupRequest("Save Setup", true, existing.toStdString()), true);
  // Both sides are made canonical because the temporary folder may be reached through a link.
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
  EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "old song.tsn");
}

TEST_F(QtFileDialogTest, AnInitialNameInAKernelFileSystemOpensTheHomeFolder) {
  // The folder is replaced by the home folder because of where it lies, even if it exists as
  // /sys/kernel normally does. The file name is still kept.
  for (const char* initial : {"/proc/nope.tsn", "/sys/kernel/x.tsn", "/dev/shm/y.tsn"}) {
    SCOPED_TRACE(initial);
    std::unique_ptr<QFileDialog> dialog(QtFileDialog::Create(nullptr));
    QtFileDialog::Configure(*dialog, SetupRequest("Save Setup", true, initial), true);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::home().canonicalPath());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QFileInfo(initial).fileName());
  }
}

TEST_F(QtFileDialogTest, ATypedNameGetsTheDefaultExtensionAndComesBackWhole) {
  QtFileDialog dialogs;
  const QString typed = dir.filePath("new song");
  // The answer has to be arranged first: ChooseSave does not return until its dialog is closed.
  fakes::WhenModalOpens([&](QWidget* w) { TypeAndAccept(w, typed); });
  FileDialogResult result = dialogs.ChooseSave(SetupRequest("Save Setup", true));
  EXPECT_EQ(result.outcome, FileDialogResult::Outcome::Chosen);
  // The extension is added to the full path and shows up in fileName too, which holds the last
  // part alone.
  EXPECT_EQ(result.path, (typed + ".tsn").toStdString());
  EXPECT_EQ(result.fileName, "new song.tsn");
}

TEST_F(QtFileDialogTest, AMissingFolderKeepsTheDialogOpenAndCancelReportsCancelled) {
  QtFileDialog dialogs;
  bool stayedOpen = false;
  QString warning;
  // The handlers are nested because accept() does not return while the warning box is open. The
  // inner one must therefore be in place before the name is typed.
  fakes::WhenModalOpens([&](QWidget* w) {
    // The refusal's warning box opens inside accept(); answer it first.
    fakes::WhenModalOpens([&](QWidget* box) {
      if (auto* m = qobject_cast<QMessageBox*>(box)) {
        warning = m->text();
        m->accept();
      }
    });
    TypeAndAccept(w, dir.filePath("nowhere/song.tsn"));
    // This is read after the refusal and before reject(), which closes the dialog and lets
    // ChooseOpen return.
    stayedOpen = w->isVisible();
    qobject_cast<QDialog*>(w)->reject();
  });
  FileDialogResult result = dialogs.ChooseOpen(SetupRequest("Open Setup", false));
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(warning.contains("does not exist")) << warning.toStdString();
  EXPECT_EQ(result.outcome, FileDialogResult::Outcome::Cancelled);
  EXPECT_TRUE(result.path.empty());
}

TEST_F(QtFileDialogTest, OpenAcceptsANameThatDoesNotExistYetInAnExistingFolder) {
  QtFileDialog dialogs;
  // A missing folder is refused, as the test above shows, but a missing file in an existing folder
  // is returned as chosen. Callers must therefore expect that opening the chosen path can fail.
  fakes::WhenModalOpens([&](QWidget* w) { TypeAndAccept(w, dir.filePath("missing.tsn")); });
  FileDialogResult result = dialogs.ChooseOpen(SetupRequest("Open Setup", false));
  EXPECT_EQ(result.outcome, FileDialogResult::Outcome::Chosen);
  EXPECT_EQ(result.fileName, "missing.tsn");
}

}  // namespace
}  // namespace tessarine
