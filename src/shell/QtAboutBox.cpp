// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtAboutBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>

#include "panel/ControlPanel.h"
#include "platform/Resources.h"
#include "platform/qt/QtCursors.h"
#include "platform/qt/QtDialogFrame.h"

namespace tessarine {

namespace {

// Red sits in the lowest byte: 0xFF0000 gives pure blue, 0x0000FF pure red.
QColor FromColorRef(std::uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Returns a null image when there is no picture, a side is not positive or there are fewer pixels
// than width times height. The constructor and paintEvent take null as the sign to use the
// placeholder. The size_t cast keeps the product from overflowing int.
QImage PictureOf(const ColorImage* image) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() < static_cast<size_t>(image->width) * image->height)
    return {};
  QImage picture(image->width, image->height, QImage::Format_RGB32);
  for (int y = 0; y < image->height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < image->width; ++x)
      line[x] = 0xFF000000u | image->pixels[static_cast<size_t>(y) * image->width + x];
  }
  return picture;
}

void PaintPlaceholder(QPainter& painter, const QRect& area) {
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0, QColor(24, 32, 64));
  sky.setColorAt(1, QColor(64, 24, 72));
  painter.fillRect(area, sky);
  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPointSize(24);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(area.adjusted(16, 16, -16, -90), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Tessarine"));
  // The painter's font is the bold title font by now, so both size and weight must be set back.
  QFont line = painter.font();
  line.setPointSize(9);
  line.setBold(false);
  painter.setFont(line);
  painter.drawText(area.adjusted(18, 110, -16, -10), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("version " TESSARINE_WINDOW_VERSION "\nA sound board played from the PC keyboard"));
}

}  // namespace

QtAboutBox::QtAboutBox(QWidget* owner, Shell& shell)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      box(shell),
      picture(PictureOf(FindColorImage(AboutBox::kPictureName))),
      handCursor(QtCursors::Named(AboutBox::kLinkCursor)),
      noCursor(QtCursors::Named(AboutBox::kOtherCursor)) {
  setModal(true);
  setFixedSize(picture.isNull() ? QSize(AboutBox::kPictureWidth, AboutBox::kPictureHeight) : picture.size());
  // Without tracking, Qt sends move events only while a button is held, and hovering over the link
  // would go unnoticed.
  setMouseTracking(true);
  hoverTimer.setSingleShot(false);
  // Uses the position the mouse handlers last recorded, so each of them must update lastPos.
  connect(&hoverTimer, &QTimer::timeout, this, [this] { box.OnHoverTimer(lastPos.x(), lastPos.y()); });
  warn = [this](const std::string& text) { BuildWarning(this, QString::fromStdString(text))->exec(); };
  // Init is handed this dialog, so the warning function and hover timer its callbacks rely on are
  // set up before it.
  linkText = QString::fromStdString(box.Init(*this));
  setCursor(noCursor);
  grabRetry.setSingleShot(true);
  // Each failed shot uses up one try and starts the next, so the retries end by themselves. With 3
  // tries left, the timer fires at most three times. A hidden box stops them at once.
  connect(&grabRetry, &QTimer::timeout, this, [this] {
    if (!isVisible()) return;
    if (GrabPointer()) return;
    if (--grabTriesLeft > 0) grabRetry.start(kGrabRetryMs);
  });
}

std::unique_ptr<QMessageBox> QtAboutBox::BuildWarning(QWidget* owner, const QString& text) {
  auto warning =
      std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Tessarine"), text, QMessageBox::Ok, owner);
  // Keeps Qt from taking markup in the text as formatting.
  warning->setTextFormat(Qt::PlainText);
  // The address it names can be selected and copied.
  warning->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  FitMessageBoxFrame(*warning);
  return warning;
}

QtAboutBox::~QtAboutBox() {
  hoverTimer.stop();
  grabRetry.stop();
  // Releases the mouse only if this box still holds it, so another widget's grab is left alone.
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

QRect QtAboutBox::LinkRect() const {
  const AboutRect r = AboutBox::LinkRect();
  return QRect(r.x, r.y, r.width, r.height);
}

void QtAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TakeMouse();
}

// Starts a fresh round: a pending retry is dropped and the count refilled before the first
// attempt, which is made at once.
void QtAboutBox::TakeMouse() {
  grabRetry.stop();
  grabTriesLeft = kGrabTries;
  if (!GrabPointer()) grabRetry.start(kGrabRetryMs);
}

// Takes the mouse on two levels, Qt's own and the window system's, and reports the second. On
// false the caller tries again later.
bool QtAboutBox::GrabPointer() {
  if (!isVisible()) return false;
  // Before the box is on the screen the system refuses the grab.
  QWindow* window = windowHandle();
  if (window == nullptr || !window->isExposed()) return false;
  grabMouse();  // the widget side: events go to the box
  // When set, this function stands in for the window system's grab.
  if (grabPointer) return grabPointer();
  return window->setMouseGrabEnabled(true);
}

void QtAboutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture.isNull())
    PaintPlaceholder(painter, rect());
  else
    painter.drawImage(0, 0, picture);
  QFont font = painter.font();
  font.setPointSize(8);
  // Underline and colour are read at every paint, so a hover change only has to request a repaint.
  font.setUnderline(underlined);
  painter.setFont(font);
  painter.setPen(FromColorRef(box.Link().TextColor()));
  painter.drawText(LinkRect(), Qt::AlignLeft | Qt::AlignTop, linkText);
}

void QtAboutBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  lastPos = at;
  // True closes the box. Otherwise the mouse is taken again, since ShowWarning lets go of it.
  if (box.OnLeftButtonDown(at.x(), at.y())) {
    accept();
    return;
  }
  if (isVisible()) TakeMouse();  // a warning box may have taken the mouse
}

void QtAboutBox::mouseMoveEvent(QMouseEvent* event) {
  lastPos = event->position().toPoint();
  const std::string_view name = box.OnMouseMove(lastPos.x(), lastPos.y());
  setCursor(name == AboutBox::kLinkCursor ? handCursor : noCursor);
}

// Every key closes the box as accepted, including Escape, which QDialog itself would treat as a
// rejection.
void QtAboutBox::keyPressEvent(QKeyEvent*) { accept(); }

void QtAboutBox::SetUnderlinedFont(bool underline) {
  underlined = underline;
  update(LinkRect());
}

// Widens the repainted area downwards only; the link's own rectangle stays as it is.
void QtAboutBox::Invalidate(int extraBottom) { update(LinkRect().adjusted(0, 0, 0, extraBottom)); }

void QtAboutBox::SetTooltipText(const std::string& text) { tooltip = QString::fromStdString(text); }

// The timer's number is ignored because the box has just one. The tooltip appears as the timer
// starts, with the text last given to SetTooltipText, and Qt hides it once the pointer leaves the
// link's rectangle.
void QtAboutBox::StartHoverTimer(int, int periodMs) {
  hoverTimer.start(periodMs);
  if (isVisible()) QToolTip::showText(mapToGlobal(lastPos), tooltip, this, LinkRect());
}

void QtAboutBox::StopHoverTimer(int) {
  hoverTimer.stop();
  QToolTip::hideText();
}

void QtAboutBox::Beep() { QApplication::beep(); }

void QtAboutBox::ShowWarning(const std::string& text) {
  // While this box holds the mouse, clicks would come here and not reach the warning's button. The
  // next left press that does not close the box takes it back.
  if (QWidget::mouseGrabber() == this) releaseMouse();
  warn(text);
}

void ShowAboutBox(QWidget* owner, Shell& shell) {
  QtAboutBox box(owner, shell);
  // Blocks until the box closes, so the box can live on the stack and shell need only outlast this
  // call.
  box.exec();
}

}  // namespace tessarine
