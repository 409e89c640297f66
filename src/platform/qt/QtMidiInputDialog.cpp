// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtMidiInputDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QString>

namespace tessarine {

namespace {

// Builds the MIDI input dialog and reads source, channel and base note back out of it. Build fills
// the widgets and ties the Learn button to a MidiLearn: checking it asks for a note, and the
// note's arrival fills the spin box and unchecks the button. Edit runs the dialog, ends any
// learning still open and writes the caller's choice only on OK.
constexpr const char* kAllSources = "All hardware sources";
constexpr const char* kNoSource = "None (MIDI off)";
// The data behind the kNoSource item: this is what Read returns as the source when it is picked,
// not the label.
constexpr const char* kNoneValue = "none";

// C-1 is note 0, so the default 36 reads C2.
QString NoteName(int note) {
  // Note 61 takes names[61 % 12 = 1] and the octave 61 / 12 - 1 = 4, which reads C#4.
  static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return QStringLiteral("%1%2").arg(QString::fromLatin1(names[note % 12])).arg(note / 12 - 1);
}

}  // namespace

QtMidiInputDialog::Form QtMidiInputDialog::Build(const MidiSettings& choice, const MidiInputState& state,
                                                 MidiLearn& learn, QWidget* parent) {
  const std::vector<std::string>& sources = state.sources;
  Form form;
  form.dialog = std::make_unique<QDialog>(parent);
  QDialog* dialog = form.dialog.get();
  dialog->setWindowTitle(QStringLiteral("MIDI Input"));

  form.source = new QComboBox(dialog);
  form.source->addItem(QString::fromLatin1(kAllSources), QString());
  form.source->addItem(QString::fromLatin1(kNoSource), QString::fromLatin1(kNoneValue));
  for (const std::string& s : sources) form.source->addItem(QString::fromStdString(s), QString::fromStdString(s));
  int index = form.source->findData(QString::fromStdString(choice.source));
  if (index < 0) {
    // A stored source not present now stays chosen, for when it is plugged in.
    form.source->addItem(QString::fromStdString(choice.source), QString::fromStdString(choice.source));
    index = form.source->count() - 1;
  }
  form.source->setCurrentIndex(index);

  form.channel = new QComboBox(dialog);
  form.channel->addItem(QStringLiteral("All"), 0);
  for (int c = 1; c <= 16; ++c) form.channel->addItem(QString::number(c), c);
  // Row and channel number agree because "All" is row 0 and channels 1 to 16 follow in order; a
  // number outside that falls back to "All".
  form.channel->setCurrentIndex(choice.channel >= 0 && choice.channel <= 16 ? choice.channel : 0);

  form.baseNote = new QSpinBox(dialog);
  // The range comes before the value: a new spin box ends at 99, so a note such as 120 set first
  // would be cut.
  form.baseNote->setRange(0, 127);
  form.baseNote->setValue(choice.baseNote);
  auto* noteName = new QLabel(NoteName(choice.baseNote), dialog);
  QObject::connect(form.baseNote, &QSpinBox::valueChanged, noteName,
                   [noteName](int note) { noteName->setText(NoteName(note)); });
  form.learn = new QPushButton(QStringLiteral("Learn"), dialog);
  form.learn->setCheckable(true);
  form.learn->setToolTip(QStringLiteral("Play the note that key ` (the first key) shall have"));
  form.status = new QLabel(dialog);
  form.status->setWordWrap(true);
  // Kept for the Learn button, which puts this text back when learning ends.
  const QString idle =
      state.problem.empty() ? QString() : QStringLiteral("no MIDI input: ") + QString::fromStdString(state.problem);
  form.status->setText(idle);
  form.dropped = new QLabel(dialog);
  if (state.dropped > 0)
    form.dropped->setText(QStringLiteral("MIDI messages lost (more came at once than could be taken in): %1")
                              .arg(static_cast<qulonglong>(state.dropped)));
  form.dropped->setVisible(state.dropped > 0);

  QSpinBox* spin = form.baseNote;
  QPushButton* button = form.learn;
  QLabel* status = form.status;
  QObject::connect(button, &QPushButton::toggled, dialog, [spin, button, status, idle, &learn](bool on) {
    status->setText(on ? QStringLiteral("waiting for a note...") : idle);
    if (!on) {
      // This also runs after a note was learned, since unchecking the button there fires toggled:
      // CancelLearn is then called from within the StartLearn callback.
      learn.CancelLearn();
      return;
    }
    learn.StartLearn([spin, button](int note) {
      // Setting the spin box also updates the note name, through valueChanged above.
      spin->setValue(note);
      button->setChecked(false);
    });
  });

  auto* noteRow = new QHBoxLayout;
  noteRow->addWidget(form.baseNote);
  noteRow->addWidget(noteName);
  noteRow->addWidget(form.learn);
  auto* layout = new QFormLayout(dialog);
  layout->addRow(QStringLiteral("Source:"), form.source);
  layout->addRow(QStringLiteral("Channel:"), form.channel);
  layout->addRow(QStringLiteral("Note of key `:"), noteRow);
  layout->addRow(form.status);
  layout->addRow(form.dropped);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addRow(buttons);
  return form;
}

MidiSettings QtMidiInputDialog::Read(const Form& form) {
  MidiSettings choice;
  choice.source = form.source->currentData().toString().toStdString();
  choice.channel = form.channel->currentData().toInt();
  choice.baseNote = form.baseNote->value();
  return choice;
}

bool QtMidiInputDialog::Edit(MidiSettings& choice, const MidiInputState& state, MidiLearn& learn) {
  Form form = Build(choice, state, learn, owner.data());
  const bool accepted = form.dialog->exec() == QDialog::Accepted;
  // Done on OK and Cancel alike, and before form goes: the learn callback holds plain pointers to
  // the spin box and the button, which would dangle if a note came later.
  learn.CancelLearn();
  if (accepted) choice = Read(form);
  return accepted;
}

}  // namespace tessarine
