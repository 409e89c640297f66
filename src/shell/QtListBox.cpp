// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <algorithm>

#include "panel/SoundListBox.h"
#include "platform/SystemColors.h"
#include "platform/qt/QtCursors.h"
#include "setup/FolderText.h"
#include "shell/QtEditField.h"
#include "shell/QtWindowClient.h"
#include "widgets/MWnd.h"

namespace tessarine {
namespace {

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

constexpr int kListFontTenths = 80;

// Restores a flag on every way out of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& target) : flag(target), old(target) { flag = true; }
  ~FlagScope() { flag = old; }

 private:
  bool& flag;
  bool old;
};

// The list's scroll bar in the list's colours rather than the desktop's: the
// track in the background colour, the thumb and the arrow buttons in the
// text colour with their arrows in the background colour. The style still
// lays it out, so clicks land where it is drawn.
class PanelScrollBar : public QScrollBar {
 public:
  explicit PanelScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}
  void SetColors(const QColor& newFace, const QColor& newBack) {
    face = newFace;
    back = newBack;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.fillRect(rect(), back);
    const auto part = [&](QStyle::SubControl control) {
      return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    if (maximum() > minimum()) painter.fillRect(part(QStyle::SC_ScrollBarSlider), face);
    DrawArrowButton(painter, part(QStyle::SC_ScrollBarSubLine), true);
    DrawArrowButton(painter, part(QStyle::SC_ScrollBarAddLine), false);
  }

 private:
  void DrawArrowButton(QPainter& painter, const QRect& button, bool up) {
    if (button.isEmpty()) return;
    painter.fillRect(button, face);
    // A solid triangle of whole pixels, one row wider per step.
    const int half = std::max(1, std::min(button.width(), button.height()) / 4);
    const int cx = button.center().x();
    const int top = button.center().y() - half / 2;
    for (int row = 0; row < half; ++row) {
      const int width = up ? row : half - 1 - row;
      painter.fillRect(QRect(cx - width, top + row, 2 * width + 1, 1), back);
    }
  }

  QColor face;
  QColor back;
};

}  // namespace

// Paints each entry as the old owner-drawn list did: the whole row filled,
// the numbered label at its top-left corner, clipped to the row.
class QtListBox::EntryDelegate : public QStyledItemDelegate {
 public:
  explicit EntryDelegate(QtListBox& owner) : QStyledItemDelegate(&owner), list(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QRect row = option.rect;
    painter->save();
    painter->setClipRect(row);
    painter->fillRect(row, ToQColor(selected ? list.selectedBackColor : list.backColor));
    painter->setPen(ToQColor(selected ? list.selectedTextColor : list.textColor));
    painter->setFont(list.font());
    painter->drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, list.Label(index.row()));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(list.viewport()->width(), kRowHeight);
  }

 private:
  QtListBox& list;
};

QtListBox::QtListBox(QWidget* parent, QtWindowClient* windowClient, int controlId)
    : QListWidget(parent), client(windowClient), id(controlId) {
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBar(new PanelScrollBar(this));
  setUniformItemSizes(true);
  setItemDelegate(new EntryDelegate(*this));
  setSpacing(0);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(QtEditField::PixelSizeForTenths(kListFontTenths));
  setFont(font);
  viewport()->setCursor(QtCursors::Named("LISTCUR"));
  // The selected entry starts inverted, as on a fresh list.
  SetColors(kSystemHighlightColor, kSystemButtonFaceColor, kSystemButtonFaceColor, kSystemHighlightColor);
  // Reported once the new selection is in place, so the window reads it.
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { OnUserSelectionChanged(); });
}

void QtListBox::ResetContent() {
  FlagScope scope(programChange);
  clear();
}

void QtListBox::InsertEntry(int index, const std::string& text) {
  FlagScope scope(programChange);
  if (index < 0 || index > count()) index = count();
  insertItem(index, QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  // The numbers in front of the entries below it have moved on.
  viewport()->update();
}

std::string QtListBox::Text(int index) const {
  const QListWidgetItem* entry = index >= 0 ? item(index) : nullptr;
  return entry ? entry->text().toLatin1().toStdString() : std::string();
}

QString QtListBox::Label(int row) const {
  // File names are UTF-8 here; a name in another encoding (an old Windows
  // one) shows its bytes as Windows-1252 rather than as broken characters.
  const std::string label = FolderBytesToUtf8(SoundListEntryLabel(row, Text(row)));
  return QString::fromUtf8(label.data(), static_cast<int>(label.size()));
}

void QtListBox::SetSelection(int index) {
  FlagScope scope(programChange);
  if (index < 0 || index >= count()) {
    setCurrentRow(-1);
    clearSelection();
    return;
  }
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  scrollToItem(item(index));
}

int QtListBox::GetSelection() const {
  const QList<QListWidgetItem*> chosen = selectedItems();
  return chosen.isEmpty() ? -1 : row(chosen.front());
}

void QtListBox::SetColors(ColorRef newTextColor, ColorRef newBackColor, ColorRef newSelectedTextColor,
                          ColorRef newSelectedBackColor) {
  textColor = newTextColor;
  backColor = newBackColor;
  selectedTextColor = newSelectedTextColor;
  selectedBackColor = newSelectedBackColor;
  QPalette p = palette();
  p.setColor(QPalette::Base, ToQColor(newBackColor));
  p.setColor(QPalette::Window, ToQColor(newBackColor));
  p.setColor(QPalette::Text, ToQColor(newTextColor));
  setPalette(p);
  static_cast<PanelScrollBar*>(verticalScrollBar())->SetColors(ToQColor(newTextColor), ToQColor(newBackColor));
  viewport()->update();
}

namespace {
// Only the left button picks; another is taken and dropped, so that it does
// not reach the window either.
bool DropUnlessLeft(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) return false;
  event->accept();
  return true;
}
}  // namespace

void QtListBox::mousePressEvent(QMouseEvent* event) {
  if (DropUnlessLeft(event)) return;
  if (client) client->RouteMouse(EventChildClick, 0, 0, 0);
  QListWidget::mousePressEvent(event);
}

void QtListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (DropUnlessLeft(event)) return;
  QListWidget::mouseDoubleClickEvent(event);
}

void QtListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (DropUnlessLeft(event)) return;
  QListWidget::mouseReleaseEvent(event);
}

void QtListBox::mouseMoveEvent(QMouseEvent* event) {
  // A drag selects only while the left button is down.
  if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton)) {
    event->accept();
    return;
  }
  QListWidget::mouseMoveEvent(event);
}

void QtListBox::OnUserSelectionChanged() {
  if (programChange || !client) return;
  client->OnSoundListSelectionChanged();
}

}  // namespace tessarine
