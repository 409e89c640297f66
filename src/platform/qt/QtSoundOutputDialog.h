// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/SoundOutputDialog.h"

class QComboBox;
class QLabel;

namespace tessarine {

// "Sound Output...": the API, its device and the block size to play through
// from now on and from the next start, beside the running output's own figures.
class QtSoundOutputForm : public QDialog {
 public:
  QtSoundOutputForm(const std::vector<SoundApiEntry>& entries, const SoundOutputStatus& now,
                    const SoundOutputChoice& choice, QWidget* owner);
  // What the fields say now.
  SoundOutputChoice Choice() const;

 private:
  void FillDevices(const std::string& selected);
  std::vector<SoundApiEntry> apis;
  QComboBox* api = nullptr;
  QComboBox* device = nullptr;
  QComboBox* frames = nullptr;
};

// The status lines the form shows, one string each (kept apart for tests).
QString SoundOutputStatusText(const SoundOutputStatus& now);

class QtSoundOutputDialog : public SoundOutputDialog {
 public:
  explicit QtSoundOutputDialog(QWidget* parent) : owner(parent) {}
  bool Ask(const std::vector<SoundApiEntry>& apis, const SoundOutputStatus& now, SoundOutputChoice& choice) override;

 private:
  QPointer<QWidget> owner;
};

}  // namespace tessarine
