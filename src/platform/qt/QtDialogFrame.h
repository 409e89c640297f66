// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace tessarine {

// The frame of the program's notes and questions: a title and a close button,
// no minimise or maximise, which a modal box has no use for. Window managers
// take that as they will (openbox draws its buttons whatever is asked, hence
// WidthForCaption).
void UseDialogFrame(QWidget& dialog);

// The narrowest window in which a window manager's title bar shows caption
// whole beside its icon and up to five buttons.
int WidthForCaption(const QString& caption);

// UseDialogFrame, and a message box at least WidthForCaption of its caption
// wide (a message box sizes itself to its text, so a short note is otherwise
// narrower than its title).
void FitMessageBoxFrame(QMessageBox& box);

// The program's message box: captioned "NOTE!", no icon, the text as plain
// text, with these buttons, in the frame FitMessageBoxFrame gives it.
std::unique_ptr<QMessageBox> NoteBox(const QString& text, QMessageBox::StandardButtons buttons, QWidget* parent);

}  // namespace tessarine
