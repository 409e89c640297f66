// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtQuestionDialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/DialogUnits.h"
#include "platform/qt/QtDialogFrame.h"
#include "platform/qt/QtProgramIcon.h"

namespace tessarine {

namespace {

// Puts questions to the user as modal dialogs and returns the answer as an integer code. Build
// lays out a fixed-size dialog whose measures pass through Units from dialog units to pixels, and
// AddButton ties each button to the result code that ends the dialog. The yes-or-no question goes
// another way, through a message box whose standard buttons YesNo turns into kYes or kNo. Both
// take their parent from owner at the moment of asking, so a parent destroyed in the meantime is
// passed as null.
QRect Units(int x, int y, int width, int height) {
  return QRect(DialogUnits::ToPixelsX(x), DialogUnits::ToPixelsY(y), DialogUnits::ToPixelsX(width),
               DialogUnits::ToPixelsY(height));
}

struct ButtonSpec {
  const char* text;
  int result;
  QRect geometry;
  bool isDefault;
};

void AddButton(QDialog& dialog, const ButtonSpec& spec) {
  auto* button = new QPushButton(QString::fromUtf8(spec.text), &dialog);
  button->setGeometry(spec.geometry);
  // Every button auto-default: the one with the focus is what Enter presses,
  // and the default one takes Enter back when the focus leaves the buttons.
  button->setAutoDefault(true);
  button->setDefault(spec.isDefault);
  // Copied out because spec is a temporary that is gone by the time of the click. The dialog can
  // be captured by reference: it is the connection's context, so the connection ends with it.
  const int result = spec.result;
  QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, result] { dialog.done(result); });
}

}  // namespace

std::unique_ptr<QDialog> QtQuestionDialog::Build(Kind kind, const QString& message, QWidget* parent) {
  const bool save = kind == Kind::SaveChanges;
  auto dialog = std::make_unique<QDialog>(parent);
  UseDialogFrame(*dialog);
  dialog->setWindowTitle(QStringLiteral("NOTE:"));
  dialog->setModal(true);
  // Only the size of this rectangle is used; its position is dropped.
  const QRect frame = save ? Units(0, 0, 228, 73) : Units(0, 0, 186, 79);
  dialog->setFixedSize(frame.size());

  auto* icon = new QLabel(dialog.get());
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  // The corner scales with the dialog units, but the label stays 32 pixels square to match the
  // pixmap.
  icon->setGeometry(QRect(Units(3, 3, 0, 0).topLeft(), QSize(32, 32)));

  auto* text = new QLabel(message, dialog.get());
  text->setObjectName(QStringLiteral("message"));
  // Without this QLabel guesses the format, and a message holding something like <b> would be
  // shown as markup.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setGeometry(save ? Units(32, 7, 183, 44) : Units(32, 7, 146, 49));

  // QDialog::reject (Escape, closing the window) ends with 0: Cancel.
  if (save) {
    AddButton(*dialog, {"Save", kSave, Units(7, 56, 50, 14), true});
    AddButton(*dialog, {"Cancel", kCancel, Units(68, 56, 50, 14), false});
    AddButton(*dialog, {"Don't Save", kDontSave, Units(171, 56, 50, 14), false});
  } else {
    AddButton(*dialog, {"OK", kOk, Units(7, 62, 50, 14), true});
    AddButton(*dialog, {"Cancel", kCancel, Units(129, 62, 50, 14), false});
  }
  return dialog;
}

std::unique_ptr<QMessageBox> QtQuestionDialog::BuildYesNo(const QString& message, QWidget* parent) {
  auto box = NoteBox(message, QMessageBox::Yes | QMessageBox::No, parent);
  // What leaves everything as it was is what a hasty Enter or Escape gives.
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

int QtQuestionDialog::YesNo(const std::string& message) {
  auto box = BuildYesNo(QString::fromStdString(message), owner.data());
  // Whatever is not an explicit Yes counts as No.
  return box->exec() == QMessageBox::Yes ? kYes : kNo;
}

int QtQuestionDialog::Ask(Kind kind, const std::string& message) {
  auto dialog = Build(kind, QString::fromStdString(message), owner.data());
  const int result = dialog->exec();
  return result == kSave || result == kDontSave ? result : kCancel;
}

int QtQuestionDialog::SaveChanges(const std::string& message) { return Ask(Kind::SaveChanges, message); }
int QtQuestionDialog::OkCancel(const std::string& message) { return Ask(Kind::OkCancel, message); }

}  // namespace tessarine
