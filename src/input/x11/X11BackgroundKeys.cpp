// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/x11/X11BackgroundKeys.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

#include "input/KeyNames.h"
#include "keyboard/KeyPositions.h"

namespace tessarine {

namespace {

// Grabs the chord with each playing key and Backspace on the X root window, so that the keys play
// while another program has the focus. Apply replaces the grabs and records those that failed; the
// grabbed events then come through Qt's native event filter, which turns them into input commands.
// The modifier masks are found once, in the constructor, and used alike for grabbing, ungrabbing
// and comparing events. A chordMask of 0 means that nothing is grabbed and the filter passes
// everything on. While keys are held, a timer asks the server for the real key state, so that a
// release that never arrived still ends its note.
constexpr std::uint8_t kX11Offset = 8;
constexpr std::uint8_t kBadAccess = 10;
constexpr int kReleaseWatchMs = 40;

// Keysyms of the modifier keys whose modifier bit differs between keymaps.
constexpr std::uint32_t kAltL = 0xffe9, kAltR = 0xffea, kMetaL = 0xffe7, kMetaR = 0xffe8;
constexpr std::uint32_t kSuperL = 0xffeb, kSuperR = 0xffec, kNumLock = 0xff7f;

// X keycodes on Linux are the evdev codes plus 8: evdev 16 becomes keycode 24. key indexes the
// table unchecked and must lie in 0..kKeyCount-1.
std::uint8_t KeycodeOf(int key) { return static_cast<std::uint8_t>(kEvdevCodes[static_cast<std::size_t>(key)] + kX11Offset); }
constexpr std::uint8_t kKillKeycode = kEvdevBackspace + kX11Offset;

std::string KeyLabel(std::uint8_t keycode, int key) {
  // Tested first because Apply passes kKeyCount as the key for Backspace, which is not a playing
  // key.
  if (keycode == kKillKeycode) return "Backspace (Kill All Sounds)";
  return KeyCharacterName(key);
}

std::string TriggerLabel(const ModifierChord& chord, std::uint8_t keycode, int key) {
  std::string name = keycode == kKillKeycode ? "Backspace" : KeyCharacterName(key);
  // Only a single ASCII letter is raised, so "q" reads as "Q" after the chord; longer names and
  // other characters stay as they are.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return ChordLabel(chord) + "+" + name;
}

}  // namespace

// Gives null when Qt is not running on X11, as under Wayland, or when its connection has failed.
// Qt's own connection is used so that the grabbed events pass through its event loop and reach the
// filter.
std::unique_ptr<X11BackgroundKeys> X11BackgroundKeys::Open(InputSink& commands) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* appConnection = x11 ? x11->connection() : nullptr;
  if (appConnection == nullptr || xcb_connection_has_error(appConnection)) return nullptr;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(appConnection)).data;
  if (screen == nullptr) return nullptr;
  return std::unique_ptr<X11BackgroundKeys>(new X11BackgroundKeys(commands, appConnection, screen->root));
}

X11BackgroundKeys::X11BackgroundKeys(InputSink& commands, xcb_connection_t* appConnection, std::uint32_t rootWindow)
    : sink(commands), connection(appConnection), root(rootWindow) {
  // Has to come before the first Apply, which builds its masks from the result.
  FindModifierMasks();
  releaseWatch.setInterval(kReleaseWatchMs);
  QObject::connect(&releaseWatch, &QTimer::timeout, [this] { WatchReleases(); });
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11BackgroundKeys::~X11BackgroundKeys() {
  // The application object may already have been destroyed, and then there is no filter list to
  // leave.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
  Ungrab();
}

void X11BackgroundKeys::FindModifierMasks() {
  // Which of Mod1..Mod5 carries Alt, Super and Num Lock depends on the
  // keymap; the usual places when the server does not say.
  altMask = XCB_MOD_MASK_1;
  superMask = XCB_MOD_MASK_4;
  numLockMask = XCB_MOD_MASK_2;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const std::uint8_t first = setup->min_keycode;
  // Counts both ends: keycodes 8 to 255 make 248, which still fits the eight-bit field of the
  // request.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  // Waits for the server's answer. The result is null on failure, and then the default masks above
  // remain.
  xcb_get_keyboard_mapping_reply_t* keymap = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, first, static_cast<std::uint8_t>(count)), nullptr);
  xcb_get_modifier_mapping_reply_t* modmap =
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
  if (keymap != nullptr && modmap != nullptr) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keymap);
    const int perCode = keymap->keysyms_per_keycode;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modmap);
    const int perMod = modmap->keycodes_per_modifier;
    bool altFound = false, superFound = false, numFound = false;
    // The rows of the modifier table are Shift, Lock, Control, Mod1 to Mod5, so row 3 is Mod1 with
    // mask 1 << 3 = 8, and row 6 is Mod4 with 64.
    for (int mod = 3; mod < 8; ++mod) {  // Mod1..Mod5
      const auto mask = static_cast<std::uint16_t>(1u << mod);
      for (int i = 0; i < perMod; ++i) {
        const xcb_keycode_t code = codes[mod * perMod + i];
        // Unused places in a row hold keycode 0; skipping whatever lies outside the keymap also
        // keeps the index into syms in range.
        if (code < first || code - first >= count) continue;
        for (int j = 0; j < perCode; ++j) {
          // The keysyms lie in one flat array: with first 8 and 7 keysyms per code, those of
          // keycode 64 start at 56 * 7 = 392.
          const xcb_keysym_t sym = syms[(code - first) * perCode + j];
          // The first modifier that carries one of these keysyms wins, and Meta counts as Alt. A
          // later modifier with the same keysym does not change the mask.
          if (!altFound && (sym == kAltL || sym == kAltR || sym == kMetaL || sym == kMetaR)) {
            altMask = mask;
            altFound = true;
          }
          if (!superFound && (sym == kSuperL || sym == kSuperR)) {
            superMask = mask;
            superFound = true;
          }
          if (!numFound && sym == kNumLock) {
            numLockMask = mask;
            numFound = true;
          }
        }
      }
    }
  }
  std::free(keymap);
  std::free(modmap);
}

void X11BackgroundKeys::Ungrab() {
  // No chord means no grabs, so this can be called at any time.
  if (chordMask == 0) return;
  // Has to name the same four lock states that Apply grabbed, since each one is a separate grab on
  // the server.
  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask,
                                 static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask)};
  for (std::uint8_t keycode : grabbed)
    for (std::uint16_t lock : locks)
      xcb_ungrab_key(connection, keycode, root, static_cast<std::uint16_t>(chordMask | lock));
  // No reply is awaited here, so without the flush the requests could stay in the client's buffer
  // and the keys stay taken.
  xcb_flush(connection);
  grabbed.clear();
  chordMask = 0;
}

void X11BackgroundKeys::Apply(bool wanted, const ModifierChord& newChord) {
  // Comes first because it needs the old chordMask, which is overwritten below.
  Ungrab();
  problems.clear();
  // Once the grabs are gone, the releases of these keys may go to other windows, so their notes
  // are ended now.
  if (held.any()) {
    held.reset();
    releaseWatch.stop();
    sink.OnInputReleaseAll(InputSource::BackgroundKeys);
  }
  // Plain keys are never taken from other programs.
  if (!wanted || newChord.Empty()) return;
  chord = newChord;
  std::uint16_t mask = 0;
  if (newChord.ctrl) mask |= XCB_MOD_MASK_CONTROL;
  if (newChord.shift) mask |= XCB_MOD_MASK_SHIFT;
  if (newChord.alt) mask |= altMask;
  if (newChord.super) mask |= superMask;
  chordMask = mask;
  // A grab matches the modifier state exactly, so Caps Lock or Num Lock alone would defeat it.
  // Ctrl+Alt with Alt on Mod1 is 4 | 8 = 12, and with Num Lock on Mod2 the grabs are for 12, 14,
  // 28 and 30.
  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask,
                                 static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask)};
  // Runs one past the last key; that extra turn grabs Backspace.
  for (int key = 0; key <= kKeyCount; ++key) {
    const std::uint8_t keycode = key < kKeyCount ? KeycodeOf(key) : kKillKeycode;
    // Every combination is asked for and checked before the next key: the
    // server refuses one another client holds with BadAccess.
    std::vector<xcb_void_cookie_t> cookies;
    // The 0 is owner_events: the event is then reported to the root window even when one of the
    // program's own windows would have received it, which the filter depends on. The asynchronous
    // modes keep keyboard and pointer from freezing during the grab.
    for (std::uint16_t lock : locks)
      cookies.push_back(xcb_grab_key_checked(connection, 0, root, static_cast<std::uint16_t>(mask | lock), keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false;
    bool failed = false;
    for (xcb_void_cookie_t cookie : cookies) {
      // Waits until the server has dealt with the request; null means the grab succeeded. All four
      // cookies are checked even after a failure, so that no error is left to turn up later in the
      // event queue.
      if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        if (error->error_code == kBadAccess) taken = true;
        failed = true;
        std::free(error);
      }
    }
    if (failed) {
      // Half a grab would play only with Num Lock in one state: none at all.
      for (std::uint16_t lock : locks)
        xcb_ungrab_key(connection, keycode, root, static_cast<std::uint16_t>(mask | lock));
      problems.push_back(KeyLabel(keycode, key) + ": " +
                         (taken ? "another program holds " + TriggerLabel(newChord, keycode, key)
                                : "the X server refused " + TriggerLabel(newChord, keycode, key)));
      continue;
    }
    // Only keys with all four grabs are listed, so Ungrab has nothing to undo for the refused
    // ones.
    grabbed.push_back(keycode);
  }
  xcb_flush(connection);
}

int X11BackgroundKeys::KeyOfKeycode(std::uint8_t keycode) const {
  for (int key = 0; key < kKeyCount; ++key)
    if (KeycodeOf(key) == keycode) return key;
  // Backspace ends here as well; the filter recognises it by its keycode.
  return -1;
}

// Returning true keeps the event from Qt, and false lets it go on as usual.
bool X11BackgroundKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (chordMask == 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client, so it is masked off before the type is
  // compared.
  const std::uint8_t type = event->response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  // Press and release events have the same layout, so one type serves for both.
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  // The grab reports to the root window; a key of the program's own
  // windows is the window's business.
  if (key->event != root) return false;
  const int index = KeyOfKeycode(key->detail);
  if (type == XCB_KEY_PRESS) {
    // The lock bits are left out of the comparison. With the chord 12 and Super on Mod4, a state
    // of 28 (Num Lock on) reduces to 12 and plays, while 29 (Shift held too) reduces to 13 and
    // does not.
    const std::uint16_t chordBits = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | altMask | superMask;
    // While a grabbed key is down every key comes here; only those pressed
    // with the chord play.
    if ((key->state & chordBits) != chordMask) return true;
    if (key->detail == kKillKeycode) {
      sink.OnInput(InputSource::BackgroundKeys, InputCommand{InputCommandKind::KillAll, -1, 0});
    } else if (index >= 0) {
      held.set(static_cast<std::size_t>(index));
      releaseWatch.start();
      sink.OnInput(InputSource::BackgroundKeys, InputCommand{InputCommandKind::Press, index, 0});
    }
    return true;
  }
  // The chord is not asked for here, as the modifiers may be let go before the key. Testing held
  // avoids a second Release when WatchReleases has already sent one.
  if (index >= 0 && held.test(static_cast<std::size_t>(index))) {
    held.reset(static_cast<std::size_t>(index));
    if (held.none()) releaseWatch.stop();
    sink.OnInput(InputSource::BackgroundKeys, InputCommand{InputCommandKind::Release, index, 0});
  }
  return true;
}

void X11BackgroundKeys::WatchReleases() {
  xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
  // Nothing is changed without an answer; the timer is still running and asks again.
  if (keymap == nullptr) return;
  for (int key = 0; key < kKeyCount; ++key) {
    if (!held.test(static_cast<std::size_t>(key))) continue;
    const std::uint8_t code = KeycodeOf(key);
    // The reply holds one bit for each keycode, eight to a byte: keycode 38 is bit 6 of byte 4.
    const bool down = (keymap->keys[code / 8] >> (code % 8)) & 1;
    if (down) continue;
    held.reset(static_cast<std::size_t>(key));
    sink.OnInput(InputSource::BackgroundKeys, InputCommand{InputCommandKind::Release, key, 0});
  }
  std::free(keymap);
  // Stops asking the server once no key is held; the next press starts the timer again.
  if (held.none()) releaseWatch.stop();
}

}  // namespace tessarine
