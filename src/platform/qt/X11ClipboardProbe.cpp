// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/X11ClipboardProbe.h"

#if TESS_HAVE_XCB
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace tessarine {

#if TESS_HAVE_XCB

namespace {

// Finds out over a private XCB connection whether the clipboard has an owner that responds. Atom
// turns names into server atoms, giving XCB_ATOM_NONE on failure. The probe then looks up the
// owner, asks it to convert the selection to TARGETS for a temporary window, and waits for the
// notification until the limit runs out. Failures in the setup steps give Unknown, and a build
// without XCB gives nothing else.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

X11ClipboardOwner ProbeX11ClipboardOwner(const std::string& display, std::chrono::milliseconds limit) {
  if (display.empty()) return X11ClipboardOwner::Unknown;
  int screenNumber = 0;
  // xcb_connect returns an object even when connecting fails, so the error is checked separately
  // and the object is still released by xcb_disconnect.
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(display.c_str(), &screenNumber), &xcb_disconnect);
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) return X11ClipboardOwner::Unknown;
  const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
  const xcb_atom_t targets = Atom(c, "TARGETS");
  const xcb_atom_t property = Atom(c, "TESSARINE_CLIPBOARD_PROBE");
  if (clipboard == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
    return X11ClipboardOwner::Unknown;

  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), &std::free);
  if (!owner) return X11ClipboardOwner::Unknown;
  if (owner->owner == XCB_WINDOW_NONE) return X11ClipboardOwner::None;

  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the screen that the display string names, whose root becomes the parent of the
  // window.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return X11ClipboardOwner::Unknown;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
  xcb_flush(c);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  X11ClipboardOwner result = X11ClipboardOwner::Silent;
  for (;;) {
    // The queue is drained before poll, because XCB may already have read the event from the
    // socket, where poll would no longer see it.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      // The top bit marks events sent by another client, as selection answers are, so it is masked
      // off before comparing.
      const bool notified = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                            reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
      std::free(event);
      if (notified) result = X11ClipboardOwner::Answered;
    }
    if (result == X11ClipboardOwner::Answered || xcb_connection_has_error(c)) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    // The remaining time was cut to whole milliseconds, so one is added: 4.6 ms left waits 5. The
    // result of poll is not needed, since the loop checks events and deadline again.
    poll(&fd, 1, static_cast<int>(left.count()) + 1);
  }
  xcb_destroy_window(c, window);
  xcb_flush(c);
  return result;
}

#else

X11ClipboardOwner ProbeX11ClipboardOwner(const std::string&, std::chrono::milliseconds) {
  return X11ClipboardOwner::Unknown;
}

#endif

}  // namespace tessarine
