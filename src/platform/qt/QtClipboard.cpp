// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <future>

#include "platform/qt/X11ClipboardProbe.h"

namespace tessarine {
namespace {

constexpr std::chrono::seconds kAnswerKept{1};
constexpr int kPollMs = 2;

// All four readers come through here. Null stands for no clipboard or an owner that does not
// answer, and they report it as no data. The clipboard keeps ownership of the object returned.
const QMimeData* Content() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || !QtClipboard::OwnerAnswers()) return nullptr;
  return clipboard->mimeData();
}

// Runs the probe on its own thread while this (the GUI) thread keeps its
// event loop going, user input excepted.
X11ClipboardOwner ProbeWhileTicking() {
  // The async policy forces a real thread. A deferred task would never report ready, and the loop
  // below would not end.
  std::future<X11ClipboardOwner> probe =
      std::async(std::launch::async, ProbeX11ClipboardOwner, qEnvironmentVariable("DISPLAY").toStdString(),
                 QtClipboard::kOwnerAnswerLimit);
  // A zero wait only looks at the state, so the GUI thread does not block here.
  auto ready = [&] { return probe.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  if (!ready()) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (ready()) loop.quit();
    });
    poll.start();
    // User input is held back during the wait, so no key or click starts another command in the
    // middle of this one.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return probe.get();
}

}  // namespace

bool QtClipboard::OwnerAnswers() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  // Checked before the kept answer, so taking ownership counts at once even if the last owner was
  // silent.
  if (clipboard->ownsClipboard()) return true;
  static bool asking = false;
  static bool kept = false;
  static bool keptAnswer = false;
  static std::chrono::steady_clock::time_point keptSince;
  const auto now = std::chrono::steady_clock::now();
  if (kept && now - keptSince < kAnswerKept) return keptAnswer;
  // Asked again from inside the wait (a tick, a paint): no waiting twice.
  if (asking) return false;
  asking = true;
  const X11ClipboardOwner owner = ProbeWhileTicking();
  asking = false;
  // Unknown counts as an answer, so a probe that could not tell does not block reading.
  keptAnswer = owner == X11ClipboardOwner::Answered || owner == X11ClipboardOwner::Unknown;
  kept = true;
  // The clock is read again because the probe takes time: after a 400 ms wait, the earlier reading
  // would leave only 600 ms of the kept second.
  keptSince = std::chrono::steady_clock::now();
  return keptAnswer;
}

QString QtClipboard::MimeTypeFor(std::string_view format) {
  return QStringLiteral("application/x-tessarine-") +
         QString::fromLatin1(format.data(), static_cast<int>(format.size()));
}

// All formats and the optional text go into one object, so they replace the old content together.
// A null text offers no text at all.
bool QtClipboard::Set(const std::vector<Item>& items, const std::string* text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  for (const Item& item : items)
    data->setData(MimeTypeFor(item.format),
                  QByteArray(reinterpret_cast<const char*>(item.bytes.data()), static_cast<qsizetype>(item.bytes.size())));
  // Each byte becomes one Latin-1 character, which ReadText turns back into the same byte.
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

// On false, bytes keeps its old content; on success it is replaced, not appended to.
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
