// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <memory>

#include "platform/Notes.h"

class QMessageBox;

namespace tessarine {

// Notes as a message box captioned "NOTE!" with one OK button and no owner,
// in a dialog's frame wide enough for its caption.
class QtNotes : public Notes {
 public:
  void ShowNote(const std::string& text) override;
  // The box, ready to exec().
  static std::unique_ptr<QMessageBox> Build(const QString& text);
};

}  // namespace tessarine
