// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtProgramIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace tessarine {

// Finds an icon by trying several places in turn, ending with one the style supplies.
QIcon ProgramIcon() {
  QIcon icon = QApplication::windowIcon();
  // An icon can be non-null and still offer no sizes, so both are tested.
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
  icon = QIcon::fromTheme(QStringLiteral("tessarine"));
  if (!icon.isNull()) return icon;
  // For a program in /usr/bin this looks under /usr/share/icons.
  const QString installed = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../share/icons/hicolor/128x128/apps/tessarine.png"));
  if (QFileInfo::exists(installed)) return QIcon(installed);
  return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

}  // namespace tessarine
