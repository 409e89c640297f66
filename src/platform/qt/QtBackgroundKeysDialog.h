// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/BackgroundKeysDialog.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTimer;

namespace tessarine {

// "Background Keys...": play the keys while another window has the focus,
// with the chord to hold; what could not be bound and why; the remote
// control's name; OSC on an address and port. What it tells is read again
// twice a second, so a desktop's late answer shows while it is open.
class QtBackgroundKeysDialog : public BackgroundKeysDialog {
 public:
  explicit QtBackgroundKeysDialog(QWidget* parent = nullptr) : owner(parent) {}
  bool Edit(BackgroundKeysChoice& choice, const std::function<BackgroundKeysReport()>& report) override;

  static constexpr int kRefreshMs = 500;

  // The dialog's widgets, built and filled; tests drive them without exec().
  struct Form {
    std::unique_ptr<QDialog> dialog;
    QCheckBox* enabled = nullptr;
    QCheckBox* ctrl = nullptr;
    QCheckBox* alt = nullptr;
    QCheckBox* shift = nullptr;
    QCheckBox* super = nullptr;
    QLabel* killKey = nullptr;
    QLabel* method = nullptr;
    QLabel* unavailable = nullptr;
    QListWidget* problems = nullptr;
    QLabel* remote = nullptr;
    QCheckBox* osc = nullptr;
    QLineEdit* oscAddress = nullptr;
    QSpinBox* oscPort = nullptr;
    QLabel* oscStatus = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QTimer* refresh = nullptr;
  };
  static Form Build(const BackgroundKeysChoice& choice, const std::function<BackgroundKeysReport()>& report,
                    QWidget* parent);
  static BackgroundKeysChoice Read(const Form& form);
  // Shows what report says now.
  static void Show(const Form& form, const BackgroundKeysReport& report);

 private:
  QPointer<QWidget> owner;
};

}  // namespace tessarine
