// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// The program's two question dialogs, captioned "NOTE:", modal to the main
// window. GUI thread.
class QuestionDialog {
 public:
  // Results of SaveChanges ("Save", "Cancel", "Don't Save").
  static constexpr int kSave = 1;
  static constexpr int kCancel = 0;
  static constexpr int kDontSave = 2;
  // Results of OkCancel ("OK", "Cancel"); Cancel is kCancel.
  static constexpr int kOk = 1;

  virtual ~QuestionDialog() = default;
  // Escape and closing the dialog answer kCancel.
  virtual int SaveChanges(const std::string& message) = 0;
  virtual int OkCancel(const std::string& message) = 0;
};

}  // namespace tessarine
