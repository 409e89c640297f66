// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/MicrophoneDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QTimer;

namespace tessarine {

// "Microphone...": play into a virtual microphone, pass a real one through,
// the two volumes, whether the speakers carry on, and what the microphone
// is doing. Each change takes effect at once.
class QtMicrophoneDialog : public MicrophoneDialog {
 public:
  explicit QtMicrophoneDialog(QWidget* parent = nullptr) : owner(parent) {}
  bool Edit(MicrophoneChoice& choice, MicrophoneControl& control) override;

  // The dialog's widgets, built, filled and wired to `control`; tests drive
  // them without exec().
  struct Form {
    std::unique_ptr<QDialog> dialog;
    QCheckBox* on = nullptr;
    QComboBox* source = nullptr;
    QSlider* passVolume = nullptr;
    QCheckBox* passMuted = nullptr;
    QSlider* soundsVolume = nullptr;
    QCheckBox* hearHere = nullptr;
    QLabel* status = nullptr;
    QTimer* refresh = nullptr;
  };
  static Form Build(const MicrophoneChoice& choice, MicrophoneControl& control, QWidget* parent);
  static MicrophoneChoice Read(const Form& form);
  // The status line's words.
  static std::string StatusText(const MicrophoneChoice& choice, const MicrophoneStatus& status);

 private:
  QPointer<QWidget> owner;
};

}  // namespace tessarine
