// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiInputDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tessarine {

// "MIDI Input...": the source, the channel and the note of key 0, with a
// "Learn" button that takes the next note played. A line below says what
// the input is doing: waiting for the note to learn, or why nothing can
// arrive; another, how many messages were lost, once any were.
class QtMidiInputDialog : public MidiInputDialog {
 public:
  explicit QtMidiInputDialog(QWidget* parent = nullptr) : owner(parent) {}
  bool Edit(MidiSettings& choice, const MidiInputState& state, MidiLearn& learn) override;

  // The dialog's widgets, built and filled; tests drive them without exec().
  struct Form {
    std::unique_ptr<QDialog> dialog;
    QComboBox* source = nullptr;
    QComboBox* channel = nullptr;
    QSpinBox* baseNote = nullptr;
    QPushButton* learn = nullptr;
    QLabel* status = nullptr;
    QLabel* dropped = nullptr;
  };
  static Form Build(const MidiSettings& choice, const MidiInputState& state, MidiLearn& learn, QWidget* parent);
  static MidiSettings Read(const Form& form);

 private:
  QPointer<QWidget> owner;
};

}  // namespace tessarine
