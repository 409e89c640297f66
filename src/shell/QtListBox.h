// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QListWidget>

#include "platform/ListBoxControl.h"

namespace tessarine {

class QtWindowClient;

// The sound list: a frameless list with 12-pixel rows in 8-point Arial, each
// entry drawn as " 01  name" in the list's colours, the selected one in its
// selection colours. The user's selection changes go to the window; a left
// press is routed first as a click into a child. Only the left button
// selects: the other buttons do nothing here.
class QtListBox : public QListWidget, public ListBoxControl {
 public:
  static constexpr int kRowHeight = 12;

  QtListBox(QWidget* parent, QtWindowClient* windowClient, int controlId);

  void ResetContent() override;
  void InsertEntry(int index, const std::string& text) override;
  int Count() const override { return count(); }
  std::string Text(int index) const override;
  void SetSelection(int index) override;
  int GetSelection() const override;
  void SetColors(ColorRef newTextColor, ColorRef newBackColor, ColorRef newSelectedTextColor,
                 ColorRef newSelectedBackColor) override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }
  bool HasFocus() const override { return hasFocus(); }

  // What the list shows for entry row: its number and its name as text.
  QString Label(int row) const;

  int Id() const { return id; }
  ColorRef TextColor() const { return textColor; }
  ColorRef BackColor() const { return backColor; }
  ColorRef SelectedTextColor() const { return selectedTextColor; }
  ColorRef SelectedBackColor() const { return selectedBackColor; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  class EntryDelegate;
  void OnUserSelectionChanged();

  QtWindowClient* client;
  int id;
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  ColorRef selectedTextColor = 0;
  ColorRef selectedBackColor = 0;
  bool programChange = false;
};

}  // namespace tessarine
