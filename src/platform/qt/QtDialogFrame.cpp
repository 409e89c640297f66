// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtDialogFrame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace tessarine {

namespace {

// A title bar's icon, five buttons and the gaps between them, as the common
// themes draw them, with room to spare: openbox's default theme showed
// "NOTE!" whole from 172 pixels.
constexpr int kTitleBarFurniture = 160;
constexpr int kMinimumWidth = 200;

}  // namespace

void UseDialogFrame(QWidget& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
}

int WidthForCaption(const QString& caption) {
  // Title bars mostly draw their caption bold, somewhat larger than the text.
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.2);
  return std::max(kMinimumWidth, QFontMetrics(font).horizontalAdvance(caption) + kTitleBarFurniture);
}

void FitMessageBoxFrame(QMessageBox& box) {
  UseDialogFrame(box);
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  // The box fixes its own size from its layout; a spacer across the whole
  // grid is what it honours.
  const int width = WidthForCaption(box.windowTitle());
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

std::unique_ptr<QMessageBox> NoteBox(const QString& text, QMessageBox::StandardButtons buttons, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("NOTE!"), text, buttons, parent);
  box->setTextFormat(Qt::PlainText);
  FitMessageBoxFrame(*box);
  return box;
}

}  // namespace tessarine
