// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/QuestionDialog.h"

class QMessageBox;

namespace tessarine {

// SAVECHANGESDLG and OKCANCELDLG: caption "NOTE:", the program icon at the
// top left, the message, and the buttons laid out in dialog units. Enter and
// Space press the button with the focus; Escape is Cancel. The yes-or-no
// question is a message box captioned "NOTE!", No first in focus and on Escape.
class QtQuestionDialog : public QuestionDialog {
 public:
  enum class Kind { SaveChanges, OkCancel };

  explicit QtQuestionDialog(QWidget* parent = nullptr) : owner(parent) {}
  int SaveChanges(const std::string& message) override;
  int OkCancel(const std::string& message) override;
  int YesNo(const std::string& message) override;

  // The dialog, ready to exec(): its result() is the answer once it closes.
  static std::unique_ptr<QDialog> Build(Kind kind, const QString& message, QWidget* parent);
  // The yes-or-no box, ready to exec(): it answers QMessageBox::Yes or No.
  static std::unique_ptr<QMessageBox> BuildYesNo(const QString& message, QWidget* parent);

 private:
  int Ask(Kind kind, const std::string& message);
  QPointer<QWidget> owner;
};

}  // namespace tessarine
