// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/ColorDialog.h"

namespace tessarine {

// Qt's colour dialog, its sixteen custom colours taken from and given back
// to the caller.
class QtColorDialog : public ColorDialog {
 public:
  explicit QtColorDialog(QWidget* parent = nullptr) : owner(parent) {}
  bool Choose(std::uint32_t initial, std::array<std::uint32_t, 16>& customColors,
              std::uint32_t& chosen) override;

 private:
  QPointer<QWidget> owner;
};

}  // namespace tessarine
