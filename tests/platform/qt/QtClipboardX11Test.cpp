// SPDX-License-Identifier: GPL-3.0-or-later
// On a real X server: another program that holds the clipboard and never
// answers must not stop the program's ticks, and counts as no data.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtTimerFdTicks.h"

namespace tessarine {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "tessarine-clipboard-test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// Another X client that takes the clipboard and then reads nothing more, so
// every request for its content goes unanswered.
class SilentOwner {
 public:
  SilentOwner() : connection(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) return;
    const char name[] = "CLIPBOARD";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr), &std::free);
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0,
                      0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    owns = owner && owner->owner == window;
  }
  bool Owns() const { return owns; }

 private:
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection;
  bool owns = false;
};

class CountingSink : public TickSink {
 public:
  void OnTick() override { ++ticks; }
  int ticks = 0;
};

TEST(QtClipboardX11, ASilentOwnerCountsAsNoDataAndTicksGoOn) {
  ASSERT_EQ(App().platformName(), QStringLiteral("xcb"));
  SilentOwner owner;
  ASSERT_TRUE(owner.Owns());
  QtTimerFdTicks ticks;
  CountingSink sink;
  ASSERT_TRUE(ticks.Start(1, sink));
  ticks.SetTicksNeeded(true);

  // Each way the program asks: the menu's test, the paste itself, the
  // colour paste's text.
  const struct {
    const char* name;
    std::function<bool(QtClipboard&)> ask;
  } asks[] = {
      {"has the key-setup format", [](QtClipboard& c) { return c.HasFormat("TSNKeySetup"); }},
      {"reads the key-setup format",
       [](QtClipboard& c) {
         std::vector<std::uint8_t> bytes;
         return c.ReadFormat("TSNKeySetup", bytes);
       }},
      {"has text", [](QtClipboard& c) { return c.HasText(); }},
  };
  for (const auto& a : asks) {
    SCOPED_TRACE(a.name);
    QtClipboard clipboard;
    const int before = sink.ticks;
    EXPECT_FALSE(a.ask(clipboard));
    // The first question waits for the owner; the ticks ran meanwhile.
    if (&a == &asks[0]) {
      EXPECT_GT(sink.ticks, before);
    }
  }
  ticks.Stop();
}

TEST(QtClipboardX11, OwnClipboardIsReadAtOnce) {
  ASSERT_EQ(App().platformName(), QStringLiteral("xcb"));
  QtClipboard clipboard;
  const std::vector<Clipboard::Item> items = {{"TSNKeySetup", std::vector<std::uint8_t>(44, 7)}};
  const std::string text = "16777215";
  ASSERT_TRUE(clipboard.Set(items, &text));
  ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(clipboard.HasFormat("TSNKeySetup"));
  EXPECT_TRUE(clipboard.ReadFormat("TSNKeySetup", bytes));
  EXPECT_EQ(bytes, items[0].bytes);
  std::string back;
  EXPECT_TRUE(clipboard.ReadText(back));
  EXPECT_EQ(back, text);
}

}  // namespace
}  // namespace tessarine
