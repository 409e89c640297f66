// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtMainWindow.h"

#include <QTimer>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include "platform/Resources.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtCursors.h"
#include "shell/QtEditField.h"
#include "shell/QtKeyTranslator.h"
#include "shell/QtListBox.h"

namespace tessarine {
namespace {

// Runs the fixed-size main window and stands between Qt and a client pointer that may be null, in
// which case input is dropped and painting gives black. Keys are caught by an application-wide
// event filter, so they reach the client before a focused child field sees them; mouse, paint,
// drop and close events come through the ordinary Qt overrides. Child controls are Qt children of
// the window, handed out behind handles that tolerate the widget having gone. The caption is put
// together again from four separate strings whenever one of them is set.
constexpr const char* kTitle = "Tessarine9";

// The core's handles on the child controls. Qt parents own the widgets, so a
// handle that outlives the window (or the window that outlives a handle)
// never deletes twice.
class EditHandle : public EditControl {
 public:
  explicit EditHandle(QtEditField* editField) : field(editField) {}
  // QPointer turns null when the parent window destroys the field first, and deleting null does
  // nothing. If the handle goes first, the delete also takes the field off its parent.
  ~EditHandle() override { delete field.data(); }
  void SetText(const std::string& text) override {
    if (field) field->SetText(text);
  }
  std::string GetText() const override { return field ? field->GetText() : std::string(); }
  void Show() override {
    if (field) field->Show();
  }
  void Hide() override {
    if (field) field->Hide();
  }
  void SetColors(ColorRef textColor, ColorRef backColor) override {
    if (field) field->SetColors(textColor, backColor);
  }
  void SetRedraw(bool enabled) override {
    if (field) field->SetRedraw(enabled);
  }
  // For RemoveTabStop, which needs the widget itself; null once the widget is gone.
  QtEditField* Field() const { return field.data(); }

 private:
  QPointer<QtEditField> field;
};

// Same ownership as EditHandle. Once the widget is gone, changes are ignored and the getters
// answer as for an empty list without selection: count 0, empty text, selection -1.
class ListHandle : public ListBoxControl {
 public:
  explicit ListHandle(QtListBox* listBox) : list(listBox) {}
  ~ListHandle() override { delete list.data(); }
  void ResetContent() override {
    if (list) list->ResetContent();
  }
  void InsertEntry(int index, const std::string& text) override {
    if (list) list->InsertEntry(index, text);
  }
  int Count() const override { return list ? list->Count() : 0; }
  std::string Text(int index) const override { return list ? list->Text(index) : std::string(); }
  void SetSelection(int index) override {
    if (list) list->SetSelection(index);
  }
  int GetSelection() const override { return list ? list->GetSelection() : -1; }
  void SetColors(ColorRef textColor, ColorRef backColor, ColorRef selectedTextColor,
                 ColorRef selectedBackColor) override {
    if (list) list->SetColors(textColor, backColor, selectedTextColor, selectedBackColor);
  }
  void Show() override {
    if (list) list->Show();
  }
  void Hide() override {
    if (list) list->Hide();
  }
  void SetFocus() override {
    if (list) list->SetFocus();
  }
  bool HasFocus() const override { return list && list->HasFocus(); }

 private:
  QPointer<QtListBox> list;
};

// QRect takes a position and a size here, not two corners.
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Gives a null icon when the picture is missing or has no area; the constructor then leaves the
// default icon in place.
QIcon WindowIcon() {
  const ColorImage* picture = FindColorImage("APPICON");
  if (!picture || picture->width <= 0 || picture->height <= 0) return {};
  QImage image(picture->width, picture->height, QImage::Format_RGB32);
  for (int y = 0; y < picture->height; ++y) {
    // Each row is fetched through scanLine because QImage sets its own row stride, while the
    // source pixels are packed: at width 32, pixel x=3, y=2 is element 2 * 32 + 3 = 67.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture->width; ++x)
      line[x] = 0xFF000000u | picture->pixels[static_cast<size_t>(y) * picture->width + x];
  }
  return QIcon(QPixmap::fromImage(image));
}

// The match is exact and case-sensitive; any other word, an empty one included, means left.
Qt::Alignment AlignmentFor(std::string_view alignment) {
  if (alignment == "center") return Qt::AlignHCenter;
  if (alignment == "right") return Qt::AlignRight;
  return Qt::AlignLeft;
}

}  // namespace

QtMainWindow::QtMainWindow() {
  // Caption, system menu and minimise only: the client area is fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  title = QString::fromLatin1(kTitle);
  ApplyTitle();
  const QIcon icon = WindowIcon();
  if (!icon.isNull()) setWindowIcon(icon);
  // The background picture covers the client area; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // With both attributes set, Qt clears nothing, so paintEvent has to fill the whole exposed area
  // itself, even without a client.
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt reports moves only while a button is down, and the client would miss
  // plain hovering.
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(QtCursors::Named("WINDOWCUR"));
  // Installed on the application, not the window, because keys for a child field are delivered to
  // that field and not to this object.
  qApp->installEventFilter(this);
}

QtMainWindow::~QtMainWindow() {
  qApp->removeEventFilter(this);
  // One restore is enough however deep the nesting, since SetBusy sets the override cursor only on
  // the first level.
  if (busy > 0) QApplication::restoreOverrideCursor();
}

void QtMainWindow::CenterOnScreen() {
  QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!where) return;
  QRect frame = frameGeometry();
  frame.moveCenter(where->availableGeometry().center());
  move(frame.topLeft());
}

// The flag has no effect here. The repaint is queued, not done at once, and Qt merges several
// areas into one paint event.
void QtMainWindow::InvalidateRect(const Rect& r, bool) {
  if (!r.IsEmpty()) update(ToQRect(r));
}

void QtMainWindow::SetCursor(const CursorImage& cursor) { setCursor(QtCursors::For(cursor)); }

// Qt can grab the mouse only for a visible widget.
void QtMainWindow::CaptureMouse() {
  if (isVisible()) grabMouse();
}

void QtMainWindow::ReleaseMouse() {
  // Checked so that a grab held by another widget is not ended from here.
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

std::unique_ptr<EditControl> QtMainWindow::CreateEditControl(int id, ColorRef textColor, ColorRef backColor,
                                                             const Rect& rect, std::string_view alignment,
                                                             EditControlOwner* owner) {
  auto* field = new QtEditField(this, client, id, textColor, backColor, AlignmentFor(alignment), owner);
  field->setGeometry(ToQRect(rect));
  // A field with no area cannot be reached with Tab.
  field->setFocusPolicy(rect.Width() >= 1 && rect.Height() >= 1 ? Qt::StrongFocus : Qt::ClickFocus);
  // A child added to a window that is already visible stays hidden until it is shown.
  field->show();
  return std::make_unique<EditHandle>(field);
}

std::unique_ptr<ListBoxControl> QtMainWindow::CreateListBoxControl(int id, const Rect& rect) {
  // The list keeps the client pointer it gets here and has no setter for it, so a list created
  // while client is null never reports clicks or selections.
  auto* list = new QtListBox(this, client, id);
  list->setGeometry(ToQRect(rect));
  list->show();
  return std::make_unique<ListHandle>(list);
}

// Accepts either the handle from CreateEditControl or a field passed directly; anything else is
// left alone. The field can still be focused with a click.
void QtMainWindow::RemoveTabStop(EditControl& field) {
  QWidget* widget = nullptr;
  if (auto* handle = dynamic_cast<EditHandle*>(&field))
    widget = handle->Field();
  else
    widget = dynamic_cast<QtEditField*>(&field);
  if (widget) widget->setFocusPolicy(Qt::ClickFocus);
}

void QtMainWindow::SetTitle(const std::string& newTitle) {
  // Titles arrive in the local 8-bit encoding, unlike the notes and the client name, which are
  // read as UTF-8.
  title = QString::fromLocal8Bit(newTitle.data(), static_cast<int>(newTitle.size()));
  ApplyTitle();
}

// A note about lost sound stays until another replaces it; the other kind clears itself after
// kSoundBackNoteMs.
void QtMainWindow::ShowSoundNote(bool lost, const std::string& text) {
  soundNote = QString::fromStdString(text);
  ApplyTitle();
  if (lost) return;
  // Earlier timers are not cancelled, so each remembers its own text: if B replaces A, A's timer
  // finds B and leaves it. Passing this as context drops the timer when the window is destroyed.
  const QString shown = soundNote;
  QTimer::singleShot(kSoundBackNoteMs, this, [this, shown] {
    if (soundNote != shown) return;  // a newer word stands
    soundNote.clear();
    ApplyTitle();
  });
}

void QtMainWindow::SetCopyNote(const std::string& text) {
  copyNote = QString::fromStdString(text);
  ApplyTitle();
}

void QtMainWindow::SetClientName(const std::string& name) {
  const QString shown = QString::fromStdString(name);
  if (shown == clientName) return;
  clientName = shown;
  ApplyTitle();
}

// Empty parts leave no brackets or dash behind: title "Tessarine9" with copy note "2" and nothing
// else gives "Tessarine9  [2]".
void QtMainWindow::ApplyTitle() {
  QString shown = title;
  if (!copyNote.isEmpty()) shown += QStringLiteral("  [") + copyNote + QLatin1Char(']');
  if (!clientName.isEmpty()) shown += QStringLiteral("  [") + clientName + QLatin1Char(']');
  if (!soundNote.isEmpty()) shown += QStringLiteral("  \u2014  ") + soundNote;
  setWindowTitle(shown);
}

void QtMainWindow::SetFocusToWindow() { setFocus(Qt::OtherFocusReason); }

bool QtMainWindow::WindowHasFocus() const { return hasFocus(); }

void QtMainWindow::RedrawAll() { update(); }

void QtMainWindow::RequestClose() { close(); }

// Answers with the point of the last mouse event that went through Mouse(), not with where the
// pointer is now.
void QtMainWindow::CursorClientPosition(int& x, int& y) const {
  x = lastMouse.x();
  y = lastMouse.y();
}

// Calls nest: on, on, off, off sets the cursor at the first and restores it at the last. A surplus
// off is ignored, so the count never goes below zero.
void QtMainWindow::SetBusy(bool nowBusy) {
  if (nowBusy) {
    if (busy++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (busy > 0 && --busy == 0) {
    QApplication::restoreOverrideCursor();
  }
}

QLineEdit* QtMainWindow::FocusedField() const {
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // The focus widget is application-wide; a field in a dialog has that dialog as its window and is
  // not taken.
  return field && field->window() == this ? field : nullptr;
}

bool QtMainWindow::FocusedFieldHasSelection() const {
  const QLineEdit* field = FocusedField();
  return field && field->hasSelectedText();
}

// True means that a field had the focus, not that text was copied; without a selection the
// clipboard stays as it was.
bool QtMainWindow::CopyFromFocusedField() {
  QLineEdit* field = FocusedField();
  if (!field) return false;
  field->copy();
  return true;
}

bool QtMainWindow::PasteIntoFocusedField() {
  QLineEdit* field = FocusedField();
  if (!field) return false;
  // The field would ask the clipboard itself, waiting on a silent owner.
  if (QtClipboard::OwnerAnswers()) field->paste();
  // True even when the paste was skipped, because a field did have the focus.
  return true;
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == this &&
      (type == QEvent::WindowDeactivate || type == QEvent::FocusOut || type == QEvent::WindowBlocked)) {
    // Only deactivation forgets the held keys. When the focus merely moves to a child field, this
    // filter still sees the releases, and the translator needs its record to match them.
    if (type == QEvent::WindowDeactivate) translator.ForgetHeldKeys();
    // Another window, a modal dialog (blocking this one before it is even
    // active), a menu or a child field has the keyboard now: the releases of
    // the keys held here will not come here.
    if (client) client->OnKeyboardLost();
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // A key event also passes this filter on its way to the native QWindow, which is no QWidget, so
  // that delivery is skipped.
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target || target->window() != this) return false;
  // Only the first delivery, to the focus widget: an event a child ignores is
  // passed on to its parents, and those deliveries must not count again.
  QWidget* focus = QApplication::focusWidget();
  // With no focus widget, Qt sends keys to the window itself.
  if (target != (focus ? focus : this)) return false;
  return OfferKey(target, event);
}

// True ends the event here; false lets it go on to the focus widget.
bool QtMainWindow::OfferKey(QWidget* target, QEvent* event) {
  const auto& key = *static_cast<QKeyEvent*>(event);
  const std::optional<KeyMessage> message = translator.Translate(key);
  // A child field still gets the repeat release, as it would without the filter.
  if (!message) return target == this;  // an X11 repeat release: the key is still down
  if (!client) return false;
  // The core asks for Alt and Ctrl while it handles the key: it gets them as
  // they were when the key went down or up, not as they are by now.
  struct KeyEventScope {
    QtModifiers& target;
    std::optional<Qt::KeyboardModifiers> before;
    // Puts back the earlier state instead of clearing it, so a key handled while another is still
    // being handled leaves the outer one its modifiers.
    ~KeyEventScope() { target.SetKeyEventState(before); }
  } scope{modifiers, modifiers.KeyEventState()};
  modifiers.SetKeyEventState(key.modifiers());
  return client->PreTranslateKey(*message);
}

void QtMainWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!client) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  QtCanvas canvas(painter, event->region());
  client->Paint(canvas);
}

void QtMainWindow::Mouse(MouseMessage message, QMouseEvent* event) {
  // Stored before the client is called, so CursorClientPosition already gives this event's point
  // while OnMouse runs.
  lastMouse = event->position().toPoint();
  if (client) client->OnMouse(message, lastMouse.x(), lastMouse.y());
}

void QtMainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The focus moves first, so a field being edited loses it before the client acts on the click.
    SetFocusToWindow();
    Mouse(MouseMessage::LeftDown, event);
  } else if (event->button() == Qt::RightButton) {
    Mouse(MouseMessage::RightDown, event);
  }
}

// A right double click's second press means nothing to the window: routed,
// it would reset a control twice and the undo record would lose the value
// from before the first reset.
void QtMainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press, so a left double click reaches the client as down,
  // up, double click, up.
  if (event->button() == Qt::LeftButton) Mouse(MouseMessage::LeftDoubleClick, event);
}

void QtMainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Mouse(MouseMessage::LeftUp, event);
}

void QtMainWindow::mouseMoveEvent(QMouseEvent* event) { Mouse(MouseMessage::Move, event); }

void QtMainWindow::closeEvent(QCloseEvent* event) {
  // A second close is accepted without asking the client again, so OnDestroy runs at most once.
  if (closed) return event->accept();
  if (client && !client->OnClose()) return event->ignore();
  // Set before OnDestroy, so a close requested from inside it does not start the sequence again.
  closed = true;
  if (client) client->OnDestroy();
  event->accept();
}

namespace {

bool HasLocalFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

}  // namespace

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag not accepted on entry brings no move or drop events, so web links and plain text are
  // turned away here.
  if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void QtMainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void QtMainWindow::dropEvent(QDropEvent* event) {
  if (!HasLocalFile(event->mimeData())) return;
  // With a web link followed by files a and b, the link is skipped, a is opened and the loop ends.
  // The path is passed on in the file system's encoding.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    // Only the first file is opened; the others are left alone.
    if (client) client->OnDropFiles({QFile::encodeName(url.toLocalFile()).toStdString()});
    return;
  }
}

}  // namespace tessarine
