#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tessarine {
namespace {

const QMimeData* Content() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

QString QtClipboard::MimeTypeFor(std::string_view format) {
  return QStringLiteral("application/x-tessarine-") +
         QString::fromLatin1(format.data(), static_cast<int>(format.size()));
}

bool QtClipboard::Set(const std::vector<Item>& items, const std::string* text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  for (const Item& item : items)
    data->setData(MimeTypeFor(item.format),
                  QByteArray(reinterpret_cast<const char*>(item.bytes.data()), static_cast<qsizetype>(item.bytes.size())));
  if (text) data->setText(QString::fromLatin1(text->data(), static_cast<int>(text->size())));
  clipboard->setMimeData(data);  // takes ownership
  return true;
}

bool QtClipboard::HasFormat(std::string_view format) {
  const QMimeData* data = Content();
  return data && data->hasFormat(MimeTypeFor(format));
}

bool QtClipboard::HasText() {
  const QMimeData* data = Content();
  return data && data->hasText();
}

bool QtClipboard::ReadFormat(std::string_view format, std::vector<std::uint8_t>& bytes) {
  const QMimeData* data = Content();
  const QString type = MimeTypeFor(format);
  if (!data || !data->hasFormat(type)) return false;
  const QByteArray raw = data->data(type);
  bytes.assign(raw.begin(), raw.end());
  return true;
}

bool QtClipboard::ReadText(std::string& text) {
  const QMimeData* data = Content();
  if (!data || !data->hasText()) return false;
  text = data->text().toLatin1().toStdString();
  return true;
}

}  // namespace tessarine
