// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtEditField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <algorithm>
#include <cstdlib>

#include "platform/SystemColors.h"
#include "platform/qt/QtCursors.h"
#include "shell/QtWindowClient.h"
#include "widgets/MWnd.h"

namespace tessarine {
namespace {

// A single-line text field that draws its own caret and reports edits to an owner. Typing, losing
// the focus and a left press reach the window client as events carrying the field's id; the first
// two are told to the owner beforehand. A field without an owner reports none of them. The caret's
// timer and flag are reset by each text, cursor or focus change, and painting reads them after the
// base class has drawn the text.
QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

constexpr int kFieldFontTenths = 70;

// The application's style with a caret of no width: the field draws its own.
class NoCaretStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

// Tenths of a point to pixels at 96 per 72 points; the 360 is half the divisor, so it rounds to
// the nearest. 70 gives 7080 / 720 = 9. The sign is dropped, and 0 still yields 1 pixel.
int QtEditField::PixelSizeForTenths(int tenths) { return std::max((std::abs(tenths) * 96 + 360) / 720, 1); }

QtEditField::QtEditField(QWidget* parent, QtWindowClient* windowClient, int controlId, ColorRef newTextColor,
                         ColorRef newBackColor, Qt::Alignment alignment, EditControlOwner* fieldOwner)
    : QLineEdit(parent), client(windowClient), id(controlId), owner(fieldOwner) {
  setFrame(false);
  setAlignment(alignment | Qt::AlignVCenter);
  setTextMargins(0, 0, 0, 0);
  setContentsMargins(0, 0, 0, 0);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSizeForTenths(kFieldFontTenths));
  setFont(font);
  setCursor(QtCursors::Named("TEXTCUR"));
  // Here a colour of 0 selects the system default; SetColors itself takes 0 as it is.
  SetColors(newTextColor != 0 ? newTextColor : kSystemHighlightColor,
            newBackColor != 0 ? newBackColor : kSystemButtonFaceColor);
  connect(this, &QLineEdit::textEdited, this, &QtEditField::OnTextEdited);
  auto* style = new NoCaretStyle;
  // setStyle does not take ownership, so the field becomes the style's parent and deletes it.
  style->setParent(this);
  setStyle(style);
  connect(&caretTimer, &QTimer::timeout, this, [this] {
    caretOn = !caretOn;
    update();
  });
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] { RestartCaret(); });
  // Deleting forward changes the text without moving the cursor, so both signals are needed.
  connect(this, &QLineEdit::textChanged, this, [this] { RestartCaret(); });
}

void QtEditField::RestartCaret() {
  caretOn = true;
  // The flash time covers a whole on and off cycle: 1000 ms toggles the caret every 500. At 0 or
  // below it stays lit without blinking.
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0)
    caretTimer.start(flash / 2);
  else
    caretTimer.stop();
  update();
}

void QtEditField::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!hasFocus() || !caretOn || hasSelectedText() || isReadOnly()) return;
  const QRect at = cursorRect();
  QPainter painter(this);
  painter.fillRect(QRect(at.center().x(), at.top(), 1, at.height()), ToQColor(textColor));
}

void QtEditField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  RestartCaret();
}

void QtEditField::SetText(const std::string& text) {
  // setText never emits textEdited, so the owner does not take this for typing.
  setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
}

// Characters outside Latin-1 are lost in this conversion.
std::string QtEditField::GetText() const { return text().toLatin1().toStdString(); }

void QtEditField::SetColors(ColorRef newTextColor, ColorRef newBackColor) {
  textColor = newTextColor;
  backColor = newBackColor;
  QPalette p = palette();
  p.setColor(QPalette::Text, ToQColor(newTextColor));
  p.setColor(QPalette::Base, ToQColor(newBackColor));
  p.setColor(QPalette::Window, ToQColor(newBackColor));
  // Selected text shows inverted, as on the old fields.
  p.setColor(QPalette::Highlight, ToQColor(newTextColor));
  p.setColor(QPalette::HighlightedText, ToQColor(newBackColor));
  setPalette(p);
}

void QtEditField::SetRedraw(bool enabled) {
  setUpdatesEnabled(enabled);
  if (enabled) update();
}

void QtEditField::OnTextEdited(const QString& text) {
  if (!owner) return;
  // The owner has the new text before the window hears of the change.
  owner->OnEditChange(text.toLatin1().toStdString());
  if (client) client->RouteMouse(EventEditChange, 0, 0, id);
}

void QtEditField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  caretTimer.stop();
  update();
  // A popup menu holds the keyboard only while it is open; the field keeps
  // its focus underneath.
  if (event->reason() == Qt::PopupFocusReason) return;
  // Reached only when the focus really leaves, so opening a context menu keeps the selection and
  // ends no edit.
  deselect();
  if (!owner) return;
  owner->OnEditKillFocus();
  if (client) client->RouteMouse(EventEditDone, 0, 0, id);
}

void QtEditField::mousePressEvent(QMouseEvent* event) {
  if (owner && client && event->button() == Qt::LeftButton) client->RouteMouse(EventChildClick, 0, 0, id);
  QLineEdit::mousePressEvent(event);
}

}  // namespace tessarine
