// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtNotes.h"

#include <QMessageBox>

#include "platform/qt/QtDialogFrame.h"

namespace tessarine {

std::unique_ptr<QMessageBox> QtNotes::Build(const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("NOTE!"), text,
                                           QMessageBox::Ok, nullptr);
  box->setTextFormat(Qt::PlainText);
  FitMessageBoxFrame(*box);
  return box;
}

void QtNotes::ShowNote(const std::string& text) { Build(QString::fromStdString(text))->exec(); }

}  // namespace tessarine
