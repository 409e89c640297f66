// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSoundOutputDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessarine {

namespace {

// Lets the user pick a sound API, a device and a block size, and hands the pick back only when the
// form is accepted. Each combo box entry shows a caption but carries the real value as its data,
// which is what Choice reads. The constructor fills the lists from the current choice; FillDevices
// then runs again at each change of API to rebuild the device list and to enable or disable the
// block size. The status text is made once, when the form is built, and does not follow the output
// while the form is open.
const std::uint32_t kBlockSizes[] = {64, 128, 256, 512, 1024, 2048};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Figures that are missing are left out or said to be unknown: a zero rate or block size adds
// nothing to the first line, and a negative latency is not known. Latency also needs a rate, since
// frames are divided by it: 480 frames at 48000 Hz give 10.0 ms.
QString SoundOutputStatusText(const SoundOutputStatus& now) {
  QStringList lines;
  QString playing = "Now: " + Q(now.description);
  if (now.rate != 0) playing += QString(", %1 Hz").arg(now.rate);
  if (now.frames != 0) playing += QString(", %1 frames a block").arg(now.frames);
  lines << playing;
  if (now.failed) lines << "The sound output has stopped; the program plays on silently and tries again.";
  if (!now.clientName.empty()) lines << "Client name on the server: " + Q(now.clientName);
  // The sound system's own figure for the program's stream, from the mix to
  // the device (on JACK the playback ports' latency), so it is said as such.
  if (now.latencyFrames >= 0 && now.rate != 0)
    lines << QString("Output latency the sound system reports for this stream: %1 ms (%2 frames)")
                 .arg(1000.0 * double(now.latencyFrames) / now.rate, 0, 'f', 1)
                 .arg(now.latencyFrames);
  else
    lines << "Output latency the sound system reports for this stream: not known";
  // Zero is a real count here; only a negative one means that nothing is counted.
  lines << (now.xruns >= 0 ? QString("Underruns so far: %1").arg(now.xruns) : QString("Underruns so far: not counted"));
  return lines.join('\n');
}

QtSoundOutputForm::QtSoundOutputForm(const std::vector<SoundApiEntry>& entries, const SoundOutputStatus& now,
                                     const SoundOutputChoice& choice, QWidget* owner)
    : QDialog(owner), apis(entries) {
  setWindowTitle("Sound Output");
  auto* form = new QFormLayout;
  api = new QComboBox(this);
  api->setObjectName("api");
  api->addItem("The best one there", QString());
  for (const SoundApiEntry& a : apis) api->addItem(Q(a.caption), Q(a.name));
  const int apiIndex = api->findData(Q(choice.api));
  // An API that is not in the list gives -1 and falls back to the first entry.
  api->setCurrentIndex(apiIndex < 0 ? 0 : apiIndex);
  device = new QComboBox(this);
  device->setObjectName("device");
  frames = new QComboBox(this);
  frames->setObjectName("frames");
  frames->addItem("Default", 0u);
  for (std::uint32_t n : kBlockSizes) frames->addItem(QString::number(n), n);
  int framesIndex = frames->findData(choice.frames);
  // A size outside the fixed list, such as 480, gets an entry of its own, so that pressing OK
  // without touching the field returns it unchanged.
  if (framesIndex < 0) {
    frames->addItem(QString::number(choice.frames), choice.frames);
    framesIndex = frames->count() - 1;
  }
  frames->setCurrentIndex(framesIndex);
  FillDevices(choice.device);
  // Connected only after the first fill: the setCurrentIndex on api above would otherwise reach
  // FillDevices while device and frames are still null. A change of API passes no device on, as
  // the old name belongs to the old API.
  connect(api, &QComboBox::currentIndexChanged, this, [this] { FillDevices(""); });
  form->addRow("Sound API:", api);
  form->addRow("Device:", device);
  form->addRow("Block size:", frames);

  auto* status = new QLabel(SoundOutputStatusText(now), this);
  status->setObjectName("status");
  auto* hint = new QLabel(
      "OK plays through the choice at once, the keys sounding on, and keeps it for the next start. Options on "
      "the command line override it at a start. "
      "JACK and PipeWire may run another block size than the one asked for.",
      this);
  hint->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(status);
  layout->addWidget(hint);
  layout->addWidget(buttons);
}

void QtSoundOutputForm::FillDevices(const std::string& selected) {
  device->clear();
  device->addItem("Default", QString());
  const std::string name = api->currentData().toString().toStdString();
  bool honours = true;  // the program's own choice takes the size as a request
  for (const SoundApiEntry& a : apis) {
    if (a.name != name) continue;
    // There may be fewer labels than devices; one without a label shows its name. The data is the
    // device name in both cases, so labels can change without affecting Choice.
    for (std::size_t i = 0; i < a.devices.size(); ++i)
      device->addItem(Q(i < a.deviceLabels.size() ? a.deviceLabels[i] : a.devices[i]), Q(a.devices[i]));
    honours = a.honoursFrames;
  }
  // A device that is no longer listed falls back to "Default".
  const int at = device->findData(Q(selected));
  device->setCurrentIndex(at < 0 ? 0 : at);
  // With "Default" alone in the list there is nothing to choose.
  device->setEnabled(device->count() > 1);
  frames->setEnabled(honours);
}

SoundOutputChoice QtSoundOutputForm::Choice() const {
  SoundOutputChoice c;
  c.api = api->currentData().toString().toStdString();
  c.device = device->currentData().toString().toStdString();
  // A disabled field still holds its last selection. It is reported as 0, so a 256 picked under
  // one API is not asked of another that ignores the size.
  c.frames = frames->isEnabled() ? frames->currentData().toUInt() : 0;
  return c;
}

bool QtSoundOutputDialog::Ask(const std::vector<SoundApiEntry>& apis, const SoundOutputStatus& now,
                              SoundOutputChoice& choice) {
  QtSoundOutputForm form(apis, now, choice, owner.data());
  if (form.exec() != QDialog::Accepted) return false;
  choice = form.Choice();
  return true;
}

}  // namespace tessarine
