// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtColorDialog.h"

#include <QColorDialog>
#include <algorithm>

#include "platform/Canvas.h"

namespace tessarine {
namespace {

// Runs a modal colour dialog, copying the caller's custom colours into Qt's application-wide slots
// before it opens and back once it closes.
QColor ToQColor(std::uint32_t c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

std::uint32_t FromQColor(const QColor& c) {
  return MakeColorRef(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
}

}  // namespace

bool QtColorDialog::Choose(std::uint32_t initial, std::array<std::uint32_t, 16>& customColors,
                           std::uint32_t& chosen) {
  // The smaller of Qt's slot count and the array's 16 bounds both loops, so neither side is
  // indexed past its end.
  const int count = std::min<int>(QColorDialog::customCount(), static_cast<int>(customColors.size()));
  for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, ToQColor(customColors[i]));
  QColorDialog dialog(ToQColor(initial), owner.data());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Done on cancel too, so custom colours edited before cancelling still reach the caller.
  for (int i = 0; i < count; ++i) customColors[i] = FromQColor(QColorDialog::customColor(i));
  // After a cancel selectedColor() is invalid, so chosen keeps the value the caller gave it.
  if (accepted) chosen = FromQColor(dialog.selectedColor());
  return accepted;
}

}  // namespace tessarine
