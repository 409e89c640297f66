// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DisplayCheck.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tessarine {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The text is owned, but the character pointers are kept as Qt's context gave them, so they must
// stay valid until the guard replays the messages.
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

// These are globals because a Qt message handler is a plain function with no user data. One pair
// serves one guard at a time.
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

// What the platform plugin said of the display, for the reason.
std::string FirstPlatformWords() {
  // The first match wins; the prefix test also takes subcategories such as qt.qpa.xcb.
  for (const HeldMessage& m : held)
    if (m.category != nullptr && QByteArray(m.category).startsWith("qt.qpa")) return m.text.toStdString();
  return {};
}

// Installed by PlatformStartGuard. Messages below fatal are stored for later; a fatal one ends the
// process here and never returns to Qt.
void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, context.file, context.line, context.function, context.category, text});
    return;
  }
  // Qt aborts after a fatal message: said in our words and ended here, with
  // no core for what is no fault of the program.
  std::string reason = "the display could not be opened";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (Set(display))
    reason += std::string(" (DISPLAY=") + display + ")";
  else if (Set(wayland))
    reason += std::string(" (WAYLAND_DISPLAY=") + wayland + ")";
  // Non-fatal messages held so far can supply the plugin's own explanation.
  const std::string words = FirstPlatformWords();
  if (!words.empty()) reason += ": " + words;
  const std::string message = NoDisplayMessage(reason);
  std::fputs(message.c_str(), stderr);
  // _Exit need not flush streams, and it runs no destructors, so the guard does not replay the
  // held messages.
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::string NoDisplayReason(const char* display, const char* waylandDisplay, const char* qpaPlatform) {
  // Any one of the three being set is enough to go on; whether the display answers shows only when
  // the platform starts.
  if (Set(qpaPlatform) || Set(display) || Set(waylandDisplay)) return {};
  return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

std::string NoDisplayMessage(const std::string& reason) {
  return "tessarine: " + reason +
         "; the window needs one.\n"
         "Without a display these run: tessarine --render SETUP.tsn OUT.wav, --dump SETUP.tsn,\n"
         "--convert IN.tsn OUT.tsn, --list-audio-devices, and the requests to a running copy\n"
         "(--tap KEY, --kill-all, ...; tessarine --help tells them all).\n";
}

std::string NoDisplayReasonNow() {
  return NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
}

PlatformStartGuard::PlatformStartGuard() {
  // Emptied before the handler goes in, so nothing from an earlier guard is replayed.
  held.clear();
  previousHandler = qInstallMessageHandler(HoldOrFail);
}

PlatformStartGuard::~PlatformStartGuard() {
  // The former handler is restored first, so messages raised during the replay go straight to it
  // and are not held.
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> messages;
  // Swapping into a local empties the shared list and leaves the loop a vector that no handler can
  // change.
  messages.swap(held);
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    if (previousHandler != nullptr)
      previousHandler(m.type, context, m.text);
    else
      qt_message_output(m.type, context, m.text);
  }
  previousHandler = nullptr;
}

}  // namespace tessarine
