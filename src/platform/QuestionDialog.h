// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// The program's two question dialogs, captioned "NOTE:", and the yes-or-no
// question of a message box captioned "NOTE!"; all modal to the main window.
// GUI thread.
class QuestionDialog {
 public:
  // Results of SaveChanges ("Save", "Cancel", "Don't Save").
  static constexpr int kSave = 1;
  static constexpr int kCancel = 0;
  static constexpr int kDontSave = 2;
  // Results of OkCancel ("OK", "Cancel"); Cancel is kCancel.
  static constexpr int kOk = 1;
  // Results of YesNo ("Yes", "No").
  static constexpr int kYes = 1;
  static constexpr int kNo = 0;

  virtual ~QuestionDialog() = default;
  // Escape and closing the dialog answer kCancel.
  virtual int SaveChanges(const std::string& message) = 0;
  virtual int OkCancel(const std::string& message) = 0;
  // Escape and closing the box answer kNo.
  virtual int YesNo(const std::string& message) = 0;
};

}  // namespace tessarine
