// SPDX-License-Identifier: GPL-3.0-or-later
// Another X client beside the program, for the background-key tests.
//
//   tess_x11_peer grab MASK KEYCODE READY   holds a passive grab of KEYCODE with
//                                            modifier MASK on the root window
//   tess_x11_peer window LOG READY           maps a window, takes the focus and
//                                            writes "press KEYCODE" to LOG per key
//
// Both write READY once set up and run until killed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Ready(const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (f != nullptr) std::fclose(f);
}

int Grab(xcb_connection_t* c, xcb_window_t root, int mask, int keycode, const char* ready) {
  xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, static_cast<std::uint16_t>(mask),
                                                  static_cast<xcb_keycode_t>(keycode), XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC);
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::fprintf(stderr, "grab refused: error %d\n", error->error_code);
    return 1;
  }
  Ready(ready);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
  return 0;
}

int Window(xcb_connection_t* c, xcb_screen_t* screen, const char* log, const char* ready) {
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 600, 0, 200, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const char title[] = "tess-peer";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
  xcb_map_window(c, window);
  xcb_flush(c);
  bool focused = false;
  std::FILE* out = std::fopen(log, "w");
  if (out == nullptr) return 1;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    const int type = event->response_type & 0x7f;
    if (type == XCB_EXPOSE && !focused) {
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
      xcb_flush(c);
      focused = true;
      Ready(ready);
    } else if (type == XCB_KEY_PRESS) {
      auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
      std::fprintf(out, "press %d\n", key->detail);
      std::fflush(out);
    }
    std::free(event);
  }
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (argc == 5 && std::strcmp(argv[1], "grab") == 0)
    return Grab(c, screen->root, std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "window") == 0) return Window(c, screen, argv[2], argv[3]);
  std::fprintf(stderr, "usage: tess_x11_peer grab MASK KEYCODE READY | window LOG READY\n");
  return 2;
}
