// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtMicrophoneDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine {

namespace {

// Builds the microphone dialog and keeps a MicrophoneControl in step with it while it is open. A
// change in a widget runs apply, which reads the inputs, hands them to control.Apply, enables or
// greys the widgets and rewrites the status line; a timer rewrites that line alone. Edit blocks in
// exec and copies the widgets into the caller's choice only on OK. On Cancel that choice is
// unchanged, but what control was given meanwhile is not taken back here.
constexpr int kRefreshMs = 500;

QSlider* VolumeSlider(int value, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // The range comes before the value: a new slider ends at 99, so a 100 set first would be cut to
  // 99.
  slider->setRange(0, 100);
  slider->setValue(value);
  slider->setMinimumWidth(160);
  return slider;
}

// The choice the widgets show: read at every change while the dialog is
// open, by when Build has handed its Form out, and once more at OK.
MicrophoneChoice ReadWidgets(const QCheckBox* on, const QComboBox* source, const QSlider* passVolume,
                             const QCheckBox* passMuted, const QSlider* soundsVolume, const QCheckBox* hearHere) {
  MicrophoneChoice c;
  c.on = on->isChecked();
  // The item's data, not its label, so the word "none" is not taken for the name of a source.
  c.source = source->currentData().toString().toStdString();
  c.passVolume = passVolume->value();
  c.passMuted = passMuted->isChecked();
  c.soundsVolume = soundsVolume->value();
  c.hearHere = hearHere->isChecked();
  return c;
}

}  // namespace

QtMicrophoneDialog::Form QtMicrophoneDialog::Build(const MicrophoneChoice& choice, MicrophoneControl& control,
                                                   QWidget* parent) {
  // The widgets are children of the dialog, so the plain pointers in the form are good only as
  // long as form.dialog lives.
  Form form;
  form.dialog = std::make_unique<QDialog>(parent);
  QDialog* dialog = form.dialog.get();
  dialog->setWindowTitle(QStringLiteral("Microphone"));

  form.on = new QCheckBox(QStringLiteral("Play into a virtual microphone"), dialog);
  form.on->setChecked(choice.on);
  auto* named = new QLabel(QStringLiteral("Programs list it as \"Tessarine Microphone\" among their inputs."), dialog);

  form.source = new QComboBox(dialog);
  form.source->addItem(QStringLiteral("none"), QString());
  // The sources are asked for once; one that appears while the dialog is open is not added to the
  // list.
  for (const std::string& s : control.Sources())
    form.source->addItem(QString::fromStdString(s), QString::fromStdString(s));
  int index = form.source->findData(QString::fromStdString(choice.source));
  if (index < 0) {
    // A stored source not there now stays chosen: it is passed through once it is.
    form.source->addItem(QString::fromStdString(choice.source), QString::fromStdString(choice.source));
    index = form.source->count() - 1;
  }
  form.source->setCurrentIndex(index);
  form.passVolume = VolumeSlider(choice.passVolume, dialog);
  form.passMuted = new QCheckBox(QStringLiteral("Mute"), dialog);
  form.passMuted->setChecked(choice.passMuted);
  form.soundsVolume = VolumeSlider(choice.soundsVolume, dialog);
  form.hearHere = new QCheckBox(QStringLiteral("Hear the sounds here too"), dialog);
  form.hearHere->setChecked(choice.hearHere);
  form.status = new QLabel(dialog);
  form.status->setWordWrap(true);
  form.status->setMinimumWidth(320);

  auto* passRow = new QHBoxLayout;
  passRow->addWidget(form.passVolume);
  passRow->addWidget(form.passMuted);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Pass my microphone through:"), form.source);
  fields->addRow(QStringLiteral("Its volume:"), passRow);
  fields->addRow(QStringLiteral("Sounds into the microphone:"), form.soundsVolume);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(form.on);
  layout->addWidget(named);
  layout->addLayout(fields);
  layout->addWidget(form.hearHere);
  layout->addWidget(form.status);
  layout->addWidget(buttons);

  // Every change is heard at once; the status follows.
  QCheckBox* on = form.on;
  QComboBox* source = form.source;
  QSlider* passVolume = form.passVolume;
  QCheckBox* passMuted = form.passMuted;
  QSlider* soundsVolume = form.soundsVolume;
  QCheckBox* hearHere = form.hearHere;
  QLabel* status = form.status;
  // The lambdas copy the widget pointers rather than refer to form, a local that is handed to the
  // caller; the widgets themselves stay where they are.
  auto read = [=] { return ReadWidgets(on, source, passVolume, passMuted, soundsVolume, hearHere); };
  // control is held by reference here and in apply, so it must outlive the dialog.
  auto showStatus = [&control, status, read] {
    status->setText(QString::fromStdString(StatusText(read(), control.Status())));
  };
  auto enable = [=] {
    // The first check box is left out of the list below, or it could not be ticked again once off.
    const bool live = on->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(source), static_cast<QWidget*>(passVolume), static_cast<QWidget*>(passMuted),
          static_cast<QWidget*>(soundsVolume), static_cast<QWidget*>(hearHere)})
      w->setEnabled(live);
  };
  auto apply = [&control, read, showStatus, enable] {
    // The choice is applied before the status is asked for, so that the line can already tell of
    // its effect.
    control.Apply(read());
    enable();
    showStatus();
  };
  // Wired only now that the widgets hold their first values, so that filling them in does not call
  // control.Apply.
  QObject::connect(form.on, &QCheckBox::toggled, dialog, apply);
  QObject::connect(form.source, &QComboBox::currentIndexChanged, dialog, apply);
  QObject::connect(form.passVolume, &QSlider::valueChanged, dialog, apply);
  QObject::connect(form.passMuted, &QCheckBox::toggled, dialog, apply);
  QObject::connect(form.soundsVolume, &QSlider::valueChanged, dialog, apply);
  QObject::connect(form.hearHere, &QCheckBox::toggled, dialog, apply);
  form.refresh = new QTimer(dialog);
  // The status can change without a widget being touched, hence the timer; it leaves the choice
  // alone.
  QObject::connect(form.refresh, &QTimer::timeout, dialog, showStatus);
  form.refresh->start(kRefreshMs);
  // No signal has fired yet, so the first greying and the first status are done by hand.
  enable();
  showStatus();
  return form;
}

MicrophoneChoice QtMicrophoneDialog::Read(const Form& form) {
  return ReadWidgets(form.on, form.source, form.passVolume, form.passMuted, form.soundsVolume, form.hearHere);
}

// The first case that fits wins: off, then no microphone with its reason, then the parts joined by
// "; ". With where "A", no recordingWords, recording false and passThrough "B" it reads "A;
// nothing records from it; B." Given recordingWords replace the words chosen by the recording
// flag.
std::string QtMicrophoneDialog::StatusText(const MicrophoneChoice& choice, const MicrophoneStatus& status) {
  if (!choice.on) return "Off: no virtual microphone.";
  if (status.where.empty())
    return "No virtual microphone: " + (status.why.empty() ? std::string("not made yet") : status.why) + ".";
  std::string text = status.where + "; ";
  if (!status.recordingWords.empty())
    text += status.recordingWords;
  else
    text += status.recording ? "being recorded" : "nothing records from it";
  if (!status.passThrough.empty()) text += "; " + status.passThrough;
  return text + ".";
}

bool QtMicrophoneDialog::Edit(MicrophoneChoice& choice, MicrophoneControl& control) {
  Form form = Build(choice, control, owner.data());
  if (form.dialog->exec() != QDialog::Accepted) return false;
  choice = Read(form);
  return true;
}

}  // namespace tessarine
