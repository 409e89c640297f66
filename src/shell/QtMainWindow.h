// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPoint>
#include <QWidget>
#include <memory>

class QLineEdit;

#include "panel/PanelHost.h"
#include "platform/MainWindowHost.h"
#include "platform/WidgetHost.h"
#include "platform/qt/QtModifiers.h"
#include "shell/QtKeyTranslator.h"
#include "shell/QtWindowClient.h"

namespace tessarine {

// The program's one top-level window: a fixed 598 x 282 client area of
// drawn widgets plus the true child fields and the sound list. It paints,
// routes mouse, key and drop events to the window core and is the host the
// core and its panel draw and build in. GUI thread.
class QtMainWindow : public QWidget, public WidgetHost, public PanelHost, public MainWindowHost {
 public:
  static constexpr int kClientWidth = 598;
  static constexpr int kClientHeight = 282;

  QtMainWindow();
  ~QtMainWindow() override;

  // The core that hears the events; set before the core is created, since
  // its creation builds the child controls that report to it.
  void SetClient(QtWindowClient* windowClient) { client = windowClient; }
  // Centres the window's frame on its screen's available area.
  void CenterOnScreen();

  // WidgetHost
  void InvalidateRect(const Rect& r, bool erase) override;
  std::unique_ptr<Canvas> AcquireCanvas() override { return nullptr; }
  void SetCursor(const CursorImage& cursor) override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  const Modifiers& GetModifiers() const override { return modifiers; }
  std::unique_ptr<EditControl> CreateEditControl(int id, ColorRef textColor, ColorRef backColor,
                                                 const Rect& rect, std::string_view alignment,
                                                 EditControlOwner* owner) override;
  // PanelHost
  std::unique_ptr<ListBoxControl> CreateListBoxControl(int id, const Rect& rect) override;
  void RemoveTabStop(EditControl& field) override;
  // MainWindowHost
  void SetTitle(const std::string& newTitle) override;
  void SetFocusToWindow() override;
  bool WindowHasFocus() const override;
  void RedrawAll() override;
  void RequestClose() override;
  void CursorClientPosition(int& x, int& y) const override;
  void SetBusy(bool nowBusy) override;
  bool FocusedFieldHasSelection() const override;
  bool CopyFromFocusedField() override;
  bool PasteIntoFocusedField() override;

  bool Destroyed() const { return closed; }

  // A word on the sound output, shown after the title where a performer sees
  // it without being stopped: kept while the output is lost, and for
  // kSoundBackNoteMs once it is back.
  static constexpr int kSoundBackNoteMs = 4000;
  void ShowSoundNote(bool lost, const std::string& text);
  // The name the sound server gave this copy, shown after the title when it
  // tells it apart from another copy; empty for none.
  void SetClientName(const std::string& name);
  // Which copy of the program this is, after the title ("copy 2"); empty for the first.
  void SetCopyNote(const std::string& text);
  // The title the window core last set, without the notes after it.
  std::string SetupTitle() const { return title.toLocal8Bit().toStdString(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QLineEdit* FocusedField() const;
  bool OfferKey(QWidget* target, QEvent* event);
  void Mouse(MouseMessage message, QMouseEvent* event);

  void ApplyTitle();

  QtWindowClient* client = nullptr;
  QtModifiers modifiers;
  QString title;
  QString soundNote;
  QString clientName;
  QString copyNote;
  QtKeyTranslator translator;
  QPoint lastMouse;
  int busy = 0;
  bool closed = false;  // for good; not "destroyed", which is QObject's signal
};

}  // namespace tessarine
