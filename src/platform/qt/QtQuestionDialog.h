// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/QuestionDialog.h"

namespace tessarine {

// SAVECHANGESDLG and OKCANCELDLG: caption "NOTE:", the program icon at the
// top left, the message, and the buttons laid out in dialog units.
class QtQuestionDialog : public QuestionDialog {
 public:
  enum class Kind { SaveChanges, OkCancel };

  explicit QtQuestionDialog(QWidget* owner = nullptr) : owner_(owner) {}
  int SaveChanges(const std::string& message) override;
  int OkCancel(const std::string& message) override;

  // The dialog, ready to exec(): its result() is the answer once it closes.
  static std::unique_ptr<QDialog> Build(Kind kind, const QString& message, QWidget* owner);

 private:
  int Ask(Kind kind, const std::string& message);
  QPointer<QWidget> owner_;
};

}  // namespace tessarine
