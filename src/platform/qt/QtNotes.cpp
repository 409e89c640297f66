// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtNotes.h"

#include <QMessageBox>

#include "platform/qt/QtDialogFrame.h"

namespace tessarine {

// Shows a note in a parentless NoteBox; ShowNote blocks in exec until it closes, then destroys the
// box.
std::unique_ptr<QMessageBox> QtNotes::Build(const QString& text) {
  return NoteBox(text, QMessageBox::Ok, nullptr);
}

void QtNotes::ShowNote(const std::string& text) { Build(QString::fromStdString(text))->exec(); }

}  // namespace tessarine
