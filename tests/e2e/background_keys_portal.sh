#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Play from other windows through the desktop portal, as on Wayland: the real
# xdg-desktop-portal on a session bus of the test's own, in front of a
# backend of the tests' own (tests/e2e/portal/). The program binds one
# shortcut per key and one for Kill All with the chord as preferred trigger;
# Activated presses, Deactivated releases, a shortcut taken back is told. A
# portal without global shortcuts gives the dialog's message.
#
#   background_keys_portal.sh TESSARINE DEMO.tsn   (under dbus-run-session)
set -uo pipefail

tessarine=$1
demo=$2
here=$(cd "$(dirname "$0")" && pwd)
portal=/usr/libexec/xdg-desktop-portal

. "$here/../support/e2e.sh"
need_tools gdbus
# Debian's own interpreter, which has python3-dbus and python3-gi.
py=/usr/bin/python3
[ -x "$portal" ] || { echo "FAIL: $portal is not installed (scripts/install-deps.sh installs it)"; exit 1; }
"$py" -c 'import dbus, gi' 2>/dev/null || { echo "FAIL: python3-dbus and python3-gi are not installed"; exit 1; }
e2e_setup bgkeys-portal
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: run under dbus-run-session"; exit 1; }
export QT_QPA_PLATFORM=offscreen XDG_DESKTOP_PORTAL_DIR=$here/portal
unset DISPLAY

name=invalid.tessarine.tessarine
path=/invalid/tessarine/tessarine
prop() { gdbus call --session --dest $name --object-path $path --method org.freedesktop.DBus.Properties.Get $name.RemoteControl "$1"; }
fake() { gdbus call --session --dest org.freedesktop.impl.portal.desktop.tesstest --object-path /org/freedesktop/portal/desktop --method "org.tessarine.test.FakePortal.$1" "$2" >/dev/null; }
wait_for() {  # wait_for WHAT COMMAND...
  local what=$1; shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  fail "$what"; return 1
}
has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# The backend first, then the portal in front of it, as a session starts them.
"$py" "$here/portal/fake_backend.py" "$work/backend.log" 2>"$work/backend.err" &
pids+=($!)
wait_for "the fake backend did not start" has_owner org.freedesktop.impl.portal.desktop.tesstest || exit 1
XDG_CURRENT_DESKTOP=tesstest "$portal" -r >"$work/portal.log" 2>&1 &
portal_pid=$!
pids+=("$portal_pid")
wait_for "xdg-desktop-portal did not start" has_owner org.freedesktop.portal.Desktop || { cat "$work/portal.log"; exit 1; }

"$tessarine" --background-keys=ctrl+alt+super --audio-output=null "$demo" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
wait_for "the program did not bind its shortcuts" grep -q '"BindShortcuts"' "$work/backend.log" || {
  cat "$work/app.log" "$work/portal.log" "$work/backend.err"; exit 1; }

"$py" - "$work/backend.log" <<'PY' || failures=$((failures + 1))
import json, sys
bound = [json.loads(l) for l in open(sys.argv[1]) if '"BindShortcuts"' in l][-1]["shortcuts"]
want = {"key-13": "CTRL+ALT+LOGO+q", "key-00": "CTRL+ALT+LOGO+grave", "key-23": "CTRL+ALT+LOGO+bracketleft",
        "kill-all": "CTRL+ALT+LOGO+BackSpace"}
problems = [f"{sid}: {bound.get(sid, {}).get('preferred_trigger')!r}, expected {t!r}"
            for sid, t in want.items() if bound.get(sid, {}).get("preferred_trigger") != t]
if len(bound) != 48:
    problems.append(f"{len(bound)} shortcuts, expected 47 keys and Kill All")
for p in problems:
    print("FAIL: " + p)
sys.exit(1 if problems else 0)
PY

sounding() { prop SoundingKeys | grep -q "$1"; }
not_sounding() { ! prop SoundingKeys | grep -q "$1"; }
wait_for "the remote control did not come up" has_owner $name
# Activated presses, Deactivated releases: a gate key sounds between them.
fake Activate key-26
wait_for "Activated did not press key 26" sounding 26
fake Deactivate key-26
wait_for "Deactivated did not release key 26" not_sounding 26
fake Activate key-37
wait_for "Activated did not press key 37" sounding 37
fake Activate kill-all
wait_for "the Kill All shortcut did not stop key 37" not_sounding 37
# A shortcut the desktop takes back is told.
fake Unbind key-13
wait_for "a shortcut taken back was not told: $(prop Unbound)" sh -c "gdbus call --session --dest $name --object-path $path --method org.freedesktop.DBus.Properties.Get $name.RemoteControl Unbound | grep -q 'q: the desktop did not bind it'"
kill "$app"; wait "$app" 2>/dev/null
kill "$portal_pid"; wait "$portal_pid" 2>/dev/null

# A portal without global shortcuts: the dialog's message, pointing to the remote control.
# Its own folder: without a backend for the desktop named, the portal takes
# any it finds for the interface.
XDG_DESKTOP_PORTAL_DIR=$here/portal/none XDG_CURRENT_DESKTOP=tessnone "$portal" -r >"$work/portal2.log" 2>&1 &
pids+=($!)
wait_for "xdg-desktop-portal did not start again" has_owner org.freedesktop.portal.Desktop || exit 1
"$tessarine" --background-keys=ctrl+alt+super --audio-output=null "$demo" >"$work/app2.log" 2>&1 &
app2=$!
pids+=("$app2")
wait_for "the remote control did not come up" has_owner $name
wait_for "no word that the portal has no global shortcuts: $(prop Unbound 2>&1)" sh -c "gdbus call --session --dest $name --object-path $path --method org.freedesktop.DBus.Properties.Get $name.RemoteControl Unbound | grep -q 'offers no global shortcuts.*--tap KEY'"
kill "$app2"; wait "$app2" 2>/dev/null

if [ "$failures" -ne 0 ]; then
  echo "program output:"; cat "$work/app.log" "$work/app2.log" 2>/dev/null
  echo "portal output:"; cat "$work/portal.log"
  exit 1
fi
echo "PASS"
