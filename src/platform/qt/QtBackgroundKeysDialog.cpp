// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtBackgroundKeysDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine {

namespace {

// Builds and runs a modal form that edits a BackgroundKeysChoice beside a live status report. Edit
// calls Build to fill the widgets, runs the dialog and, on OK, has Read turn them back into a
// choice. Meanwhile a timer feeds fresh reports to Show, which writes the status labels and the
// problem list but not the input fields, so typing is not disturbed. Form holds plain pointers to
// widgets the dialog owns, so they are valid only while form.dialog lives.
QString Text(const std::string& text) { return QString::fromStdString(text); }

QLabel* WrappedLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// Seeds the widgets from choice and writes nothing back. An empty report function is accepted: the
// status widgets then stay blank and the timer is made but not started.
QtBackgroundKeysDialog::Form QtBackgroundKeysDialog::Build(const BackgroundKeysChoice& choice,
                                                           const std::function<BackgroundKeysReport()>& report,
                                                           QWidget* parent) {
  Form form;
  form.dialog = std::make_unique<QDialog>(parent);
  QDialog* dialog = form.dialog.get();
  dialog->setWindowTitle(QStringLiteral("Background Keys"));
  auto* layout = new QVBoxLayout(dialog);

  form.enabled = new QCheckBox(
      QStringLiteral("Play the keys while another window has the focus, while this chord is held:"), dialog);
  form.enabled->setChecked(choice.enabled);
  layout->addWidget(form.enabled);
  auto* chord = new QHBoxLayout;
  form.ctrl = new QCheckBox(QStringLiteral("Ctrl"), dialog);
  form.alt = new QCheckBox(QStringLiteral("Alt"), dialog);
  form.shift = new QCheckBox(QStringLiteral("Shift"), dialog);
  form.super = new QCheckBox(QStringLiteral("Super"), dialog);
  form.ctrl->setChecked(choice.ctrl);
  form.alt->setChecked(choice.alt);
  form.shift->setChecked(choice.shift);
  form.super->setChecked(choice.super);
  for (QCheckBox* box : {form.ctrl, form.alt, form.shift, form.super}) chord->addWidget(box);
  chord->addStretch();
  layout->addLayout(chord);
  form.killKey = WrappedLabel(dialog);
  layout->addWidget(form.killKey);
  form.method = WrappedLabel(dialog);
  layout->addWidget(form.method);
  form.unavailable = WrappedLabel(dialog);
  layout->addWidget(form.unavailable);
  layout->addWidget(new QLabel(QStringLiteral("What could not be bound, and why:"), dialog));
  form.problems = new QListWidget(dialog);
  form.problems->setMinimumHeight(80);
  layout->addWidget(form.problems);
  form.remote = WrappedLabel(dialog);
  layout->addWidget(form.remote);

  auto* osc = new QHBoxLayout;
  form.osc = new QCheckBox(QStringLiteral("Take OSC messages on address"), dialog);
  form.osc->setChecked(choice.osc);
  form.oscAddress = new QLineEdit(QString::fromStdString(choice.oscAddress), dialog);
  form.oscPort = new QSpinBox(dialog);
  form.oscPort->setRange(1, 65535);
  // A port below 1, such as 0, shows as 1, and OK then stores that 1.
  form.oscPort->setValue(choice.oscPort >= 1 ? choice.oscPort : 1);
  osc->addWidget(form.osc);
  osc->addWidget(form.oscAddress);
  osc->addWidget(new QLabel(QStringLiteral("port"), dialog));
  osc->addWidget(form.oscPort);
  layout->addLayout(osc);
  form.oscStatus = WrappedLabel(dialog);
  layout->addWidget(form.oscStatus);

  form.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(form.buttons);

  // Plain keys are never taken from other programs: the chord needs a modifier.
  QPushButton* ok = form.buttons->button(QDialogButtonBox::Ok);
  // Local copies of the pointers, because the lambda outlives this function's form, which is
  // handed to the caller.
  QCheckBox* enabled = form.enabled;
  QCheckBox* boxes[] = {form.ctrl, form.alt, form.shift, form.super};
  // With enabled ticked and all four modifiers clear, OK is greyed; ticking Shift or clearing
  // enabled brings it back.
  auto check = [ok, enabled, boxes] {
    bool any = false;
    for (QCheckBox* box : boxes) any = any || box->isChecked();
    ok->setEnabled(!enabled->isChecked() || any);
  };
  for (QCheckBox* box : {form.enabled, form.ctrl, form.alt, form.shift, form.super})
    QObject::connect(box, &QCheckBox::toggled, dialog, check);
  // The setChecked calls above ran before the connections existed, so the starting state has to be
  // checked by hand.
  check();

  form.refresh = new QTimer(dialog);
  form.refresh->setInterval(kRefreshMs);
  if (report) {
    // Fills the status at once; otherwise it would stay blank until the first timeout.
    Show(form, report());
    // The widgets live as long as the dialog that owns them and the timer.
    QLabel* killKey = form.killKey;
    QLabel* method = form.method;
    QLabel* unavailable = form.unavailable;
    QListWidget* problems = form.problems;
    QLabel* remote = form.remote;
    QLabel* oscStatus = form.oscStatus;
    // The lambda keeps its own copy of report, but whatever that function refers to must last
    // until the dialog is gone.
    QObject::connect(form.refresh, &QTimer::timeout, dialog,
                     [killKey, method, unavailable, problems, remote, oscStatus, report] {
                       // A partial Form carrying just what Show uses. Its dialog stays null, so
                       // destroying it on each tick deletes nothing. A widget newly used in Show
                       // must be captured and set here too.
                       Form view;
                       view.killKey = killKey;
                       view.method = method;
                       view.unavailable = unavailable;
                       view.problems = problems;
                       view.remote = remote;
                       view.oscStatus = oscStatus;
                       Show(view, report());
                     });
    form.refresh->start();
  }
  return form;
}

void QtBackgroundKeysDialog::Show(const Form& form, const BackgroundKeysReport& report) {
  form.killKey->setText(QStringLiteral("Chord + %1: Kill All Sounds").arg(Text(report.killKey)));
  form.method->setText(report.method.empty() ? QString() : QStringLiteral("Taken through %1.").arg(Text(report.method)));
  // A hidden label takes no room in the layout, so an empty text leaves no gap.
  form.method->setVisible(!report.method.empty());
  form.unavailable->setText(Text(report.unavailable));
  form.unavailable->setVisible(!report.unavailable.empty());
  QStringList lines;
  for (const std::string& line : report.problems) lines.push_back(Text(line));
  QStringList now;
  for (int i = 0; i < form.problems->count(); ++i) now.push_back(form.problems->item(i)->text());
  // Refilling the list drops its selection and scroll position, so an unchanged report leaves it
  // alone. The comparison includes order: the same lines rearranged count as a change.
  if (now != lines) {
    form.problems->clear();
    form.problems->addItems(lines);
  }
  form.remote->setText(report.remote.empty() ? QString()
                                             : QStringLiteral("Remote control: %1.").arg(Text(report.remote)));
  form.oscStatus->setText(report.osc.empty() ? QString() : QStringLiteral("OSC: %1.").arg(Text(report.osc)));
}

// Starts from a default choice, so a field without a widget here comes back at its default, not at
// the value Build was given.
BackgroundKeysChoice QtBackgroundKeysDialog::Read(const Form& form) {
  BackgroundKeysChoice choice;
  choice.enabled = form.enabled->isChecked();
  choice.ctrl = form.ctrl->isChecked();
  choice.alt = form.alt->isChecked();
  choice.shift = form.shift->isChecked();
  choice.super = form.super->isChecked();
  choice.osc = form.osc->isChecked();
  choice.oscAddress = form.oscAddress->text().trimmed().toStdString();
  choice.oscPort = form.oscPort->value();
  return choice;
}

// Blocks until the dialog closes; on Cancel it returns false with choice untouched.
bool QtBackgroundKeysDialog::Edit(BackgroundKeysChoice& choice, const std::function<BackgroundKeysReport()>& report) {
  Form form = Build(choice, report, owner.data());
  if (form.dialog->exec() != QDialog::Accepted) return false;
  // Accepting merely hides the dialog, so its widgets can still be read until form goes out of
  // scope.
  choice = Read(form);
  return true;
}

}  // namespace tessarine
