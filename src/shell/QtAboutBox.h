// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "about/AboutBox.h"
#include "platform/AboutDialog.h"
#include "platform/Shell.h"

class QMessageBox;

namespace tessarine {

// The About box on Qt: a borderless modal dialog showing "ABOUTBMP" with the
// product page's link area over it. It holds the mouse, so a click outside
// it closes it too.
class QtAboutBox : public QDialog, private HyperlinkHost {
 public:
  QtAboutBox(QWidget* owner, Shell& shell);
  ~QtAboutBox() override;

  // The warning a link that cannot be opened shows: its text selectable.
  static std::unique_ptr<QMessageBox> BuildWarning(QWidget* owner, const QString& text);
  // Replaces the warning message box (tests).
  void SetWarningHandler(std::function<void(const std::string&)> handler) { warn = std::move(handler); }
  // Replaces the system's pointer grab, which answers whether it was taken (tests).
  void SetPointerGrab(std::function<bool()> grab) { grabPointer = std::move(grab); }

  // How often and how long a refused pointer grab is tried again: a window
  // manager maps the box some time after it is shown, and until then the
  // system refuses the grab.
  static constexpr int kGrabRetryMs = 25;
  static constexpr int kGrabTries = 80;
  const AboutBox& Logic() const { return box; }
  const QString& TooltipText() const { return tooltip; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetUnderlinedFont(bool underline) override;
  void Invalidate(int extraBottom) override;
  void SetTooltipText(const std::string& text) override;
  void StartHoverTimer(int timerId, int periodMs) override;
  void StopHoverTimer(int timerId) override;
  void Beep() override;
  void ShowWarning(const std::string& text) override;
  QRect LinkRect() const;
  // Holds the mouse for the box, so that a click outside reaches it; tried
  // again while the system refuses.
  void TakeMouse();
  bool GrabPointer();

  AboutBox box;
  QImage picture;
  QString linkText;
  QString tooltip;
  bool underlined = false;
  QTimer hoverTimer;
  QPoint lastPos{-1, -1};
  QCursor handCursor;
  QCursor noCursor;
  std::function<void(const std::string&)> warn;
  std::function<bool()> grabPointer;
  QTimer grabRetry;
  int grabTriesLeft = 0;
};

// Shows the About box modally over owner; returns when it has closed.
void ShowAboutBox(QWidget* owner, Shell& shell);

// The About command's dialog for the program's logic.
class QtAboutDialog : public AboutDialog {
 public:
  QtAboutDialog(QWidget* parent, Shell& desktopShell) : owner(parent), shell(desktopShell) {}
  void Show() override { ShowAboutBox(owner.data(), shell); }

 private:
  QPointer<QWidget> owner;
  Shell& shell;
};

}  // namespace tessarine
