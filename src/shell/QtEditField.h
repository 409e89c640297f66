// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLineEdit>
#include <QTimer>

#include "platform/EditControl.h"

namespace tessarine {

class QtWindowClient;

// A dial's number field or the info field: a frameless line edit in the
// panel's colours, 7-point Arial, its own cursor. With an owner (a dial's
// field) typing, focus loss and a left press are reported to the owner and
// routed through the window; the info field reports nothing.
class QtEditField : public QLineEdit, public EditControl {
 public:
  QtEditField(QWidget* parent, QtWindowClient* windowClient, int controlId, ColorRef newTextColor,
              ColorRef newBackColor, Qt::Alignment alignment, EditControlOwner* fieldOwner);

  void SetText(const std::string& text) override;
  std::string GetText() const override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void SetColors(ColorRef newTextColor, ColorRef newBackColor) override;
  void SetRedraw(bool enabled) override;

  int Id() const { return id; }
  ColorRef TextColor() const { return textColor; }
  ColorRef BackColor() const { return backColor; }

  // Pixel size of a point-size font at 96 dots per inch, as the drawn
  // widgets get it.
  static int PixelSizeForTenths(int tenths);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnTextEdited(const QString& text);
  // The caret is drawn here in the text colour; the style's own one would
  // invert what is under it.
  void RestartCaret();

  QTimer caretTimer;
  bool caretOn = true;

  QtWindowClient* client;
  int id;
  ColorRef textColor;
  ColorRef backColor;
  EditControlOwner* owner;
};

}  // namespace tessarine
